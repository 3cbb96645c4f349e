/*
 * Feeds the shared customer form its creation texts and no existing customer, then passes the
 * filled form to the repository, whose new customer becomes the result of save().
 */
#include "features/customer/presentation/new_customer_screen.h"

#include "shared/widgets/screen_guard.h"

NewCustomerScreen::NewCustomerScreen(ProviderContainer& container, Shop shop, QWidget* parent)
    : CustomerFormScreen(container, std::move(shop), std::nullopt, QStringLiteral("Nouveau client"),
        QStringLiteral("Créer"),
        QStringLiteral("Impossible de créer le client. Vérifiez votre connexion et réessayez."), parent)
{
    setObjectName(QStringLiteral("new-customer-screen"));
}

QCoro::Task<Customer> NewCustomerScreen::save(CustomerRepository& customers, CustomerCreatedPayload fiche)
{
    const ScreenGuard guard(this);
    // fiche is moved from here, so nothing after this line may read it.
    auto creating = customers.createCustomer(m_shop.id, std::move(fiche));
    co_return co_await guard(creating);
}

#include "moc_new_customer_screen.cpp"
