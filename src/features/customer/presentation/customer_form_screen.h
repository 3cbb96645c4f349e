#pragma once

#include "core/providers/provider_container.h"
#include "features/customer/data/customer_repository.h"
#include "features/customer/presentation/customer_optional_fields.h"
#include "features/shop/domain/shop.h"

#include <QCoroTask>
#include <QWidget>
#include <memory>
#include <optional>

class Form;
class FormActionBar;
class LoadingFilledButton;
class TextFormField;

// The customer form shared by the creation and the change: name, phone, credit limit and the optional card.
// Checks run only when the main button is pressed. Closes with the saved Customer.
class CustomerFormScreen : public QWidget
{
    Q_OBJECT
public:
    bool isSaving() const { return m_saving; }
    CustomerOptionalFields* optionalFields() const { return m_optional; }

    // The credit limit as typed: none for a blank text, else the number read with a decimal comma; an
    // error for anything that is not a number of 0 or more.
    static std::optional<double> lireLimite(const QString& text, bool* ok);

signals:
    // A save attempt ended, whatever its outcome.
    void enregistrementTermine();

protected:
    CustomerFormScreen(ProviderContainer& container, Shop shop, std::optional<Customer> existing, QString title,
        QString buttonLabel, QString failureText, QWidget* parent);

    // Stores the form's values; gives the customer to close with.
    virtual QCoro::Task<Customer> save(CustomerRepository& customers, FicheClient fiche) = 0;

    ProviderContainer& m_container;
    Shop m_shop;

private:
    QCoro::Task<> submit();

    QString m_failureText;
    std::unique_ptr<CustomerOptionalFieldsController> m_controller;
    Form* m_form;
    TextFormField* m_name;
    TextFormField* m_phone;
    TextFormField* m_limit;
    CustomerOptionalFields* m_optional;
    LoadingFilledButton* m_button;
    FormActionBar* m_actions;
    bool m_saving = false;
};
