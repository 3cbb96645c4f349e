/*
 * Holds the state of the invoice form between its widgets and its coroutines. The selected order
 * and the due date live in optionals beside the fields, and the public setters change them
 * together with what is displayed. The eligible orders are fixed at construction.
 */
#pragma once

#include "core/providers/provider_container.h"
#include "features/shop/domain/shop.h"
#include "features/supplier/domain/supplier.h"
#include "features/supplier/domain/supplier_order.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QWidget>
#include <optional>

class DropdownFormField;
class Form;
class FormActionBar;
class LoadingFilledButton;
class QLabel;
class QToolButton;
class TextFormField;

// Records an invoice of a supplier, tied to one of its sent or received orders; closes with the recorded
// SupplierInvoice.
class NewSupplierInvoiceScreen : public QWidget
{
    Q_OBJECT
public:
    static inline const QDate premiereEcheance { 2020, 1, 1 };
    static inline const QDate derniereEcheance { 2100, 1, 1 };

    NewSupplierInvoiceScreen(ProviderContainer& container, Shop shop, Supplier supplier, QList<SupplierOrder> orders,
        QWidget* parent = nullptr);

    const QList<SupplierOrder>& eligibleOrders() const { return m_eligible; }
    void onOrderSelected(const std::optional<QString>& reference);
    void setDueDate(const std::optional<QDate>& date);

signals:
    // Emitted when an attempt to record ends, whether or not it succeeded.
    void enregistrementTermine();

private:
    QCoro::Task<> pickDueDate();
    QCoro::Task<> submit();
    void renderDueDate();

    ProviderContainer& m_container;
    Shop m_shop;
    Supplier m_supplier;
    QList<SupplierOrder> m_eligible;
    // Reference of the chosen order; submit() refuses to send while it is empty.
    std::optional<QString> m_selected;
    std::optional<QDate> m_dueDate;
    bool m_submitting = false;
    Form* m_form;
    TextFormField* m_amount;
    // Stays null when no order is eligible, because a text then takes the field's place; test it
    // before use.
    DropdownFormField* m_order = nullptr;
    QLabel* m_dueLabel;
    QToolButton* m_clearDue;
    LoadingFilledButton* m_button;
    FormActionBar* m_actions;
};
