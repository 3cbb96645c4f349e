#pragma once

#include "core/providers/provider_container.h"
#include "features/customer/data/customer_repository.h"
#include "features/customer/presentation/customer_optional_fields.h"
#include "features/shop/domain/shop.h"

#include "shared/widgets/formulaire_de_fiche.h"

#include <memory>
#include <optional>

class TextFormField;

// The customer form shared by the creation and the change: name, phone, credit limit and the optional card.
// Checks run only when the main button is pressed. Closes with the saved Customer.
class CustomerFormScreen : public FormulaireDeFiche
{
    Q_OBJECT
public:
    CustomerOptionalFields* optionalFields() const { return m_optional; }

    // The credit limit as typed: none for a blank text, else the number read with a decimal comma; an
    // error for anything that is not a number of 0 or more.
    static std::optional<double> lireLimite(const QString& text, bool* ok);

protected:
    CustomerFormScreen(ProviderContainer& container, Shop shop, std::optional<Customer> existing, QString title,
        QString buttonLabel, QString failureText, QWidget* parent);

    // Stores the form's values; gives the customer to close with.
    virtual QCoro::Task<Customer> save(CustomerRepository& customers, CustomerCreatedPayload fiche) = 0;

    ProviderContainer& m_container;
    Shop m_shop;

private:
    QCoro::Task<QVariant> enregistrer() override;

    std::unique_ptr<CustomerOptionalFieldsController> m_controller;
    TextFormField* m_limit;
    CustomerOptionalFields* m_optional;
};
