/*
 * Registers the customer screens with the main menu, then their synchronisation and the
 * description of their pending operations. Each menu entry is a factory that builds a new screen
 * from the shop and container it is given when called. Linked screens instead receive a map of
 * arguments, so their callers must use the keys read here.
 */
#include "features/customer/presentation/customer_menu_entries.h"

#include "features/customer/data/customer_providers.h"
#include "features/customer/presentation/customer_detail_screen.h"
#include "features/customer/presentation/customer_list_screen.h"
#include "features/customer/presentation/customer_operation_description.h"
#include "features/customer/presentation/due_reminders_screen.h"
#include "features/customer/presentation/receivables_screen.h"
#include "features/shop/domain/shop.h"
#include "shared/widgets/menu_principal.h"

void enregistrerClients(ProviderContainer& container)
{
    RegistreDuMenu& menu = container.read(registreDuMenuProvider);
    menu.enregistrerSection(SectionMenu::clients,
        [](const ContexteDuMenu& c) { return new CustomerListScreen(*c.container, c.shop.value<Shop>()); });
    menu.enregistrerEcran(QStringLiteral("Relances"),
        [](const ContexteDuMenu& c) { return new DueRemindersScreen(*c.container, c.shop.value<Shop>()); });
    menu.enregistrerEcran(QStringLiteral("Argent dehors"),
        [](const ContexteDuMenu& c) { return new ReceivablesScreen(*c.container, c.shop.value<Shop>()); });
    // The same screen as the menu entry above, reached by name with the shop under "shop".
    menu.enregistrerEcranLie(QStringLiteral("argent-dehors"), [](ProviderContainer& c, const QVariantMap& argument) {
        return static_cast<QWidget*>(new ReceivablesScreen(c, argument.value(QStringLiteral("shop")).value<Shop>()));
    });
    // The cash forecast and the advice screens open a customer's file by this name.
    menu.enregistrerEcranLie(
        QStringLiteral("fiche-client"), [](ProviderContainer& c, const QVariantMap& argument) -> QWidget* {
            // QVariant::value gives a default-constructed object when it cannot convert, so
            // without this check a missing or mistyped argument would open a file for an empty
            // customer. The factory returns null instead, which its caller has to expect.
            if (!argument.value(QStringLiteral("shop")).canConvert<Shop>()
                || !argument.value(QStringLiteral("customer")).canConvert<Customer>())
                return nullptr;
            return new CustomerDetailScreen(c, argument.value(QStringLiteral("shop")).value<Shop>(),
                argument.value(QStringLiteral("customer")).value<Customer>());
        });

    enregistrerLaSynchronisationDesClients(container);
    describeCustomerOperations(container.read(descriptionsDOperationsProvider));
}
