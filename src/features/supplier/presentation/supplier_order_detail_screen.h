#pragma once

#include "core/providers/provider_container.h"
#include "features/shop/domain/shop.h"
#include "features/supplier/domain/supplier.h"
#include "features/supplier/domain/supplier_order.h"

#include <QCoroTask>
#include <QWidget>

// One purchase order as a document: header, status, lines and how the ordered total compares with what was
// invoiced; editable while a draft or sent, deletable by an owner once cancelled.
class SupplierOrderDetailScreen : public QWidget
{
    Q_OBJECT
public:
    SupplierOrderDetailScreen(
        ProviderContainer& container, Shop shop, Supplier supplier, SupplierOrder order, QWidget* parent = nullptr);

private:
    QCoro::Task<> openEdit();
    QWidget* reconciliationRow(const QString& label, std::optional<double> amount,
        const std::optional<QString>& currency, const QString& without);

    ProviderContainer& m_container;
    Shop m_shop;
    Supplier m_supplier;
    SupplierOrder m_order;
};
