/*
 * Builds the container's SalesRepository and tells the rest of the app what an unsent sale or a
 * held cart implies. Registration declares the stock a queued sale takes, the products that held
 * carts keep from deletion, and the records and amount of a queued sale. These declarations go to
 * shared registries reached through instance(). It then adds two steps to the given container, one
 * sending the queued sales and one reading the history, and both look the repository up when they
 * run.
 */
#include "features/sales/data/sales_providers.h"

#include "core/network/api_client.h"
#include "core/providers/core_providers.h"
#include "core/sync/cache_warmer.h"
#include "core/sync/regles_des_operations.h"
#include "core/sync/sync_queue_service.h"
#include "core/sync/sync_steps.h"
#include "core/validation/champs_json.h"
#include "features/catalog/domain/pending_stock_effects.h"
#include "features/catalog/domain/products_kept_here.h"
#include "features/sales/domain/held_cart.h"

#include <algorithm>

const Provider<SalesRepository> salesRepositoryProvider("salesRepositoryProvider", [](ProviderContainer& c) {
    return std::make_unique<SalesRepository>(
        c.read(apiClientProvider), &c.read(syncQueueServiceProvider), DatabaseHelper::instance(), clockOf(c));
});

namespace {

// Read for its side effect: listSales saves an unfiltered first page in the cache, and the sales
// it returns are dropped here.
QCoro::Task<> premierePageDeLHistorique(ProviderContainer& c, QString shopId)
{
    auto reading = c.read(salesRepositoryProvider).listSales(shopId);
    co_await std::move(reading);
}

} // namespace

void declareSaleStockEffects()
{
    PendingStockEffects::instance().declare(salePayload.operationType(), [](const PendingOperation& operation) {
        StockEffects effects;
        // Gives one entry per item without summing: a product sold on two lines yields two
        // entries.
        for (const SalePayloadItem& item : SalePayload::itemsForStock(operation.payload))
            effects.sold.append({ item.productId, item.variantId, item.partId, item.quantity, item.serialNumbers });
        return effects;
    });
}

void declareHeldCartsKeepProducts()
{
    ProductsKeptHere::instance().declare(
        QStringLiteral("held_carts"),
        [](SqlExecutor& sql, const QString& shopId, const QString& productId) {
            // SQL narrows the carts to the shop; the product is looked for afterwards, in the
            // lines that HeldCart::fromRow rebuilds. One matching line in one cart is enough.
            const SqlRows rows = sql.rawQuery(QStringLiteral("SELECT * FROM held_carts WHERE shop_id = ?"), { shopId });
            return std::any_of(rows.cbegin(), rows.cend(), [&productId](const SqlRow& row) {
                // The try sits inside the test of a single row, so a damaged cart does not stop
                // the others from being checked.
                try {
                    const QList<CartLine> lines = HeldCart::fromRow(row).lines;
                    return std::any_of(lines.cbegin(), lines.cend(),
                        [&productId](const CartLine& line) { return line.productId == productId; });
                } catch (const std::exception&) {
                    return false; // a cart that does not read cannot be taken back: it keeps nothing
                }
            });
        },
        QStringLiteral("Ce produit est dans une vente mise de côté sur ce téléphone. Terminez-la ou supprimez-la, "
                       "puis réessayez."));
}

void enregistrerSynchronisationDesVentes(ProviderContainer& container)
{
    declareSaleStockEffects();
    declareHeldCartsKeepProducts();
    // A sale takes its products' stock, runs on its till and adds to its customer's credit.
    // Its amount is what its payments bring, credit included.
    ReglesDesOperations::instance().declarer(salePayload.operationType(),
        { .enregistrements =
                [](const PendingOperation& operation) {
                    QStringList records;
                    // A sale of products A and B on a till session, with no customer, gives four
                    // records: the sale, A, B and the session. A payload that does not read gives
                    // none.
                    const std::optional<SalePayload> read = champs_json::readPastDamage(salePayload, operation);
                    if (!read)
                        return records;
                    const SalePayload& sale = *read;
                    // Empty ids are left out here and below: a bare prefix would make unrelated
                    // sales appear to share a record.
                    if (!sale.clientSaleId.isEmpty())
                        records.append(Enregistrement::vente + sale.clientSaleId);
                    for (const SalePayloadItem& item : sale.items)
                        if (!item.productId.isEmpty())
                            records.append(Enregistrement::produit + item.productId);
                    if (sale.clientCashSessionId && !sale.clientCashSessionId->isEmpty())
                        records.append(Enregistrement::caisse + *sale.clientCashSessionId);
                    if (sale.customerId && !sale.customerId->isEmpty())
                        records.append(Enregistrement::client + *sale.customerId);
                    return records;
                },
            .amount
            = [](const PendingOperation& operation) { return SalePayload::amountThatReads(operation.payload); } });
    // Nothing is caught here or in SalesRepository::flushPending, so an exception from the pass
    // reaches whoever runs the step, unlike the layaways' step.
    container.read(syncStepsProvider).add(QStringLiteral("vente"), [](ProviderContainer& c) {
        return c.read(salesRepositoryProvider).flushPending();
    });
    container.read(cacheWarmStepsProvider).add(QStringLiteral("historique des ventes"), premierePageDeLHistorique);
}
