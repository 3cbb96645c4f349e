/*
 * Wires the catalogue's repositories to the shared services and plugs the catalogue into
 * synchronisation. The providers hold factories that take the API client, database, clock and
 * queue from the container they are given. enregistrerLeCatalogue() declares the queue's rules
 * first, then adds the sending step and the warm-up step, both of which look the repository up
 * when they run.
 */
#include "features/catalog/data/catalog_providers.h"

#include "core/network/api_client.h"
#include "core/providers/core_providers.h"
#include "core/sync/cache_warmer.h"
#include "core/sync/regles_des_operations.h"
#include "core/sync/sync_steps.h"
#include "features/catalog/domain/catalogue_payloads.h"

const Provider<CatalogRepository> catalogRepositoryProvider("catalogRepositoryProvider", [](ProviderContainer& c) {
    // The session store is passed as a pointer into the container, so it has to live as long as
    // the repository.
    return std::make_unique<CatalogRepository>(
        c.read(apiClientProvider), DatabaseHelper::instance(), clockOf(c), &c.read(sessionStoreProvider));
});

const Provider<CustomUnitRepository> customUnitRepositoryProvider(
    "customUnitRepositoryProvider", [](ProviderContainer& c) {
        return std::make_unique<CustomUnitRepository>(
            c.read(apiClientProvider), EntitySnapshotCache(DatabaseHelper::instance(), clockOf(c)));
    });

const Provider<WeightPricingRepository> weightPricingRepositoryProvider(
    "weightPricingRepositoryProvider", [](ProviderContainer& c) {
        // The snapshot cache gets the same clock as the repository, so the times both of them use
        // come from one source.
        return std::make_unique<WeightPricingRepository>(c.read(apiClientProvider),
            EntitySnapshotCache(DatabaseHelper::instance(), clockOf(c)), clockOf(c), &c.read(syncQueueServiceProvider));
    });

const Provider<PrixAuPoidsReglage> prixAuPoidsReglageProvider("prixAuPoidsReglageProvider", [](ProviderContainer& c) {
    return std::make_unique<PrixAuPoidsReglage>(EntitySnapshotCache(DatabaseHelper::instance(), clockOf(c)));
});

const Provider<PriceAdjustmentRepository> priceAdjustmentRepositoryProvider(
    "priceAdjustmentRepositoryProvider", [](ProviderContainer& c) {
        return std::make_unique<PriceAdjustmentRepository>(
            c.read(apiClientProvider), &c.read(syncQueueServiceProvider));
    });

// Walks the repository's own list of operation types, so a type added there receives a rule here
// without another edit.
void declareCatalogueOperations()
{
    // A product's gestures follow its creation, and each other, in the order they were made.
    for (const QString& type : CatalogRepository::operationTypes()) {
        // The key joins the record kind and the product id, so gestures on one product share a
        // key. An operation whose product cannot be read yields an empty list and is tied to no
        // record.
        RegleDOperation regle { [](const PendingOperation& operation) {
            const std::optional<QString> productId = productOfCatalogueOperation(operation);
            return productId ? QStringList { Enregistrement::produit + *productId } : QStringList {};
        } };
        // Creation alone gets these two fields: the message for a product that has not reached the
        // server, and the test, pending_sync = 1, that recognises a product still known only to
        // this device.
        if (type == CatalogRepository::productCreated) {
            regle.creationPendingMessage = CreationNonArrivee().message();
            regle.madeHere = madeHereIn(Enregistrement::produit, QStringLiteral("products"), QStringLiteral("id"),
                QStringLiteral("pending_sync = 1"));
        }
        ReglesDesOperations::instance().declarer(type, regle);
    }
}

void enregistrerLeCatalogue(ProviderContainer& container)
{
    declareCatalogueOperations();
    // First in every pass: the other queues may name products that only exist once these are sent.
    container.read(syncStepsProvider).add(QStringLiteral("produit"), [](ProviderContainer& c) {
        // The repository is read from the container at each pass rather than captured at
        // registration.
        return c.read(catalogRepositoryProvider).flushCreations();
    });
    // The shop id is taken by value: a coroutine keeps its parameters across suspensions, whereas
    // a reference could outlive the caller's text. The products returned by the refresh are
    // dropped, because warming only needs the tables filled.
    container.read(cacheWarmStepsProvider)
        .add(QStringLiteral("catalogue"), [](ProviderContainer& c, QString shopId) -> QCoro::Task<> {
            auto refreshing = c.read(catalogRepositoryProvider).refreshFromBackend(shopId);
            co_await std::move(refreshing);
        });
}
