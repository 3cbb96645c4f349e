/*
 * Turns the shared customer form into one that changes an existing customer: the base screen gets
 * the customer and the texts, and save() sends the payload as an update.
 */
#include "features/customer/presentation/edit_customer_screen.h"

#include "shared/widgets/screen_guard.h"

// The customer is copied to the base, not moved, because its id is read afterwards for
// m_customerId.
EditCustomerScreen::EditCustomerScreen(ProviderContainer& container, Shop shop, Customer customer, QWidget* parent)
    : CustomerFormScreen(container, std::move(shop), customer, QStringLiteral("Modifier le client"),
        QStringLiteral("Enregistrer"),
        QStringLiteral("Impossible de modifier le client. Vérifiez votre connexion et réessayez."), parent),
      m_customerId(customer.id)
{
    setObjectName(QStringLiteral("edit-customer-screen"));
}

QCoro::Task<Customer> EditCustomerScreen::save(CustomerRepository& customers, CustomerCreatedPayload fiche)
{
    const ScreenGuard guard(this);
    auto updating = customers.updateCustomer(m_shop.id, m_customerId, std::move(fiche));
    co_return co_await guard(updating);
}

#include "moc_edit_customer_screen.cpp"
