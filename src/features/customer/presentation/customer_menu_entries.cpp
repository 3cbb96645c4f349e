#include "features/customer/presentation/customer_menu_entries.h"

#include "core/sync/cache_warmer.h"
#include "core/sync/regles_des_operations.h"
#include "core/sync/sync_steps.h"
#include "features/customer/data/customer_providers.h"
#include "features/customer/presentation/customer_detail_screen.h"
#include "features/customer/presentation/customer_list_screen.h"
#include "features/customer/presentation/due_reminders_screen.h"
#include "features/customer/presentation/receivables_screen.h"
#include "features/shop/presentation/create_shop_screen.h" // Shop in a QVariant
#include "shared/widgets/menu_principal.h"

namespace {

template <typename T> QCoro::Task<> sansResultat(QCoro::Task<T> task)
{
    co_await std::move(task);
}

} // namespace

void enregistrerClients(ProviderContainer& container)
{
    RegistreDuMenu& menu = container.read(registreDuMenuProvider);
    menu.enregistrerSection(SectionMenu::clients,
        [](const ContexteDuMenu& c) { return new CustomerListScreen(*c.container, c.shop.value<Shop>()); });
    menu.enregistrerEcran(QStringLiteral("Relances"),
        [](const ContexteDuMenu& c) { return new DueRemindersScreen(*c.container, c.shop.value<Shop>()); });
    menu.enregistrerEcran(QStringLiteral("Argent dehors"),
        [](const ContexteDuMenu& c) { return new ReceivablesScreen(*c.container, c.shop.value<Shop>()); });
    menu.enregistrerEcranLie(QStringLiteral("argent-dehors"), [](ProviderContainer& c, const QVariantMap& argument) {
        return static_cast<QWidget*>(new ReceivablesScreen(c, argument.value(QStringLiteral("shop")).value<Shop>()));
    });
    // The cash forecast and the advice screens open a customer's file by this name.
    menu.enregistrerEcranLie(
        QStringLiteral("fiche-client"), [](ProviderContainer& c, const QVariantMap& argument) -> QWidget* {
            if (!argument.value(QStringLiteral("shop")).canConvert<Shop>()
                || !argument.value(QStringLiteral("customer")).canConvert<Customer>())
                return nullptr;
            return new CustomerDetailScreen(c, argument.value(QStringLiteral("shop")).value<Shop>(),
                argument.value(QStringLiteral("customer")).value<Customer>());
        });

    // A customer's credit moves in the order it was recorded: created, sold to on credit, repaid, reminded.
    const RegleDOperation surLeClient { [](const PendingOperation& operation) {
        return clesDesChamps(operation.payload, Enregistrement::client, { QStringLiteral("customerId") })
            + clesDesChamps(operation.payload, Enregistrement::vente, { QStringLiteral("saleId") });
    } };
    ReglesDesOperations& regles = ReglesDesOperations::instance();
    regles.declarer(CustomerRepository::creationType,
        { .enregistrements =
                [](const PendingOperation& operation) {
                    return clesDesChamps(operation.payload, Enregistrement::client, { QStringLiteral("id") });
                },
            .creationPendingMessage
            = QStringLiteral("Ce client est enregistré sur ce téléphone, mais il n'est pas encore "
                             "arrivé sur le serveur. Réessayez dans un instant.") });
    regles.declarer(CustomerRepository::repaymentType, surLeClient);
    regles.declarer(CustomerRepository::reminderType, surLeClient);

    SyncSteps& steps = container.read(syncStepsProvider);
    steps.add(QStringLiteral("fiche client"),
        [](ProviderContainer& c) { return c.read(customerRepositoryProvider).flushCreations(); });
    steps.add(QStringLiteral("relance"),
        [](ProviderContainer& c) { return c.read(customerRepositoryProvider).flushPending(); });

    CacheWarmSteps& warm = container.read(cacheWarmStepsProvider);
    warm.add(QStringLiteral("clients"), [](ProviderContainer& c, QString shopId) {
        return sansResultat(c.read(customerRepositoryProvider).refreshFromBackend(shopId));
    });
    warm.add(QStringLiteral("argent dehors"), [](ProviderContainer& c, QString shopId) {
        return sansResultat(c.read(customerRepositoryProvider).getReceivables(shopId));
    });
    warm.add(QStringLiteral("relances"), [](ProviderContainer& c, QString shopId) {
        return sansResultat(c.read(customerRepositoryProvider).listDueReminders(shopId));
    });
}
