#pragma once

#include "core/providers/provider_container.h"
#include "features/shop/domain/shop.h"
#include "features/supplier/domain/supplier.h"
#include "features/supplier/domain/supplier_invoice.h"

#include <QCoroTask>
#include <QWidget>

class QToolButton;
class QVBoxLayout;

// One supplier invoice: its state and due date, its amounts and payments; cancelled while it has no payment,
// then deleted by an owner.
class SupplierInvoiceDetailScreen : public QWidget
{
    Q_OBJECT
public:
    SupplierInvoiceDetailScreen(
        ProviderContainer& container, Shop shop, Supplier supplier, SupplierInvoice invoice, QWidget* parent = nullptr);

    const SupplierInvoice& invoice() const { return m_invoice; }

signals:
    void annulationTerminee();

private:
    QCoro::Task<> cancelInvoice();
    void render();
    QWidget* summaryRow(const QString& label, const QString& value, bool bold = false, QColor color = {});

    ProviderContainer& m_container;
    Shop m_shop;
    Supplier m_supplier;
    SupplierInvoice m_invoice;
    bool m_busy = false;
    QVBoxLayout* m_layout;
    QWidget* m_page = nullptr;
};
