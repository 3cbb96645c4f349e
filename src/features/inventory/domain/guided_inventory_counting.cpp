/*
 * Saves stock counts from a screen without waiting for the server: a count is queued on the
 * device, then the container sends it in the background. recordCount and recordCompleteUnits pass
 * their repository task through queue() and mark the product in the shared GuidedInventory only
 * once it reports success; keepSerialCount has no movement to queue and keeps only the progress.
 * sendThenCount follows a send with refreshSyncCounts, so the waiting and refused totals track the
 * queue. The object may be destroyed while a coroutine is suspended, so members are used after a
 * wait only once a QPointer has shown it is still alive.
 */
#include "features/inventory/domain/guided_inventory_counting.h"

#include "features/catalog/data/catalog_providers.h"
#include "features/catalog/data/catalog_repository.h"
#include "features/inventory/data/guided_count.h"
#include "features/inventory/data/inventory_providers.h"
#include "features/inventory/data/inventory_repository.h"
#include "platform/errors/app_errors.h"

#include <QPointer>
#include <utility>

GuidedInventoryCounting::GuidedInventoryCounting(
    ProviderContainer& container, QString shopId, GuidedInventory& inventaire, QObject* parent)
    : QObject(parent), m_container(container), m_shopId(std::move(shopId)), m_inventaire(inventaire)
{
}

QCoro::Task<CountOutcome> GuidedInventoryCounting::queue(QCoro::Task<> movement, Product product, double quantity)
{
    QPointer<GuidedInventoryCounting> self(this);
    // Held as local references in the coroutine frame, since m_container cannot be reached through
    // this object once it has been destroyed during the wait below.
    ProviderContainer& container = m_container;
    InventoryRepository& stock = container.read(inventoryRepositoryProvider);
    auto queueing = mettreLeComptageEnFile(stock, std::move(movement), m_shopId, std::move(product), quantity);
    const IssueDuComptage issue = co_await std::move(queueing);
    if (!issue.enFile)
        co_return CountOutcome { false, issue.message };
    // Queued, the count goes to the server whether or not anyone still looks at it.
    container.enArrierePlan(self ? sendThenCount() : stock.flushPending());
    // False here means the model died during the wait although the movement is already queued, so
    // a false outcome alone does not prove that nothing was saved.
    co_return CountOutcome { bool(self), issue.message };
}

QCoro::Task<CountOutcome> GuidedInventoryCounting::recordCount(Product product, double quantity)
{
    QPointer<GuidedInventoryCounting> self(this);
    auto recording = m_container.read(inventoryRepositoryProvider)
                         .recordAdjustment(m_shopId, product.id, quantity, m_inventaire.note());
    // The product is copied into queue() rather than moved, because its id is needed again after
    // the wait.
    auto queueing = queue(std::move(recording), product, quantity);
    const CountOutcome outcome = co_await std::move(queueing);
    // The state is changed only after the movement is queued, so a failed save leaves the product
    // uncounted. The pointer is tested first because m_inventaire is reached through this object.
    if (outcome.recorded && self)
        m_inventaire.counted(product.id, quantity);
    co_return outcome;
}

// Follows the same path as recordCount, but the quantity is in whole kits: it goes through the
// composed adjustment and is marked with countedCompleteUnits, so the two kinds of figure stay
// apart.
QCoro::Task<CountOutcome> GuidedInventoryCounting::recordCompleteUnits(Product product, double units)
{
    QPointer<GuidedInventoryCounting> self(this);
    auto recording = m_container.read(inventoryRepositoryProvider)
                         .recordComposedAdjustment(m_shopId, product.id, units, m_inventaire.note());
    auto queueing = queue(std::move(recording), product, units);
    const CountOutcome outcome = co_await std::move(queueing);
    if (outcome.recorded && self)
        m_inventaire.countedCompleteUnits(product.id, units);
    co_return outcome;
}

QCoro::Task<CountOutcome> GuidedInventoryCounting::keepSerialCount(Product product, double scanned, double expected)
{
    QPointer<GuidedInventoryCounting> self(this);
    ProviderContainer& container = m_container;
    InventoryRepository& stock = container.read(inventoryRepositoryProvider);
    auto keeping = garderLaProgression(stock, m_shopId, product, scanned, expected);
    // A message here reports only that the progress was not kept. It does not stop the send or the
    // marking below, and travels back beside a true outcome.
    const std::optional<QString> lost = co_await std::move(keeping);
    container.enArrierePlan(self ? sendThenCount() : stock.flushPending());
    if (!self)
        co_return CountOutcome { false, lost };
    m_inventaire.counted(product.id, scanned);
    co_return CountOutcome { true, lost };
}

// Turns a failed correction into text, so that no exception reaches the caller. A StateError
// supplies its own message; anything else gets the general sentence. Success is the empty
// optional.
QCoro::Task<std::optional<QString>> GuidedInventoryCounting::correctOnline(QCoro::Task<> correction)
{
    try {
        co_await std::move(correction);
    } catch (const StateError& error) {
        co_return error.message();
    } catch (...) {
        co_return QStringLiteral("Impossible de corriger ce stock. Réessayez.");
    }
    co_return std::nullopt;
}

QCoro::Task<> GuidedInventoryCounting::refreshSyncCounts()
{
    QPointer<GuidedInventoryCounting> self(this);
    InventoryRepository& stock = m_container.read(inventoryRepositoryProvider);
    // The model may be gone at either wait: nothing of it is read after the first.
    const QString shopId = m_shopId;
    // The totals are replaced as a pair: if either read throws, setSyncCounts is not reached and
    // the previous figures stay on display.
    try {
        auto pending = stock.pendingMovementsCount(shopId);
        const int enAttente = co_await std::move(pending);
        auto failed = stock.failedMovementsCount(shopId);
        const int refuses = co_await std::move(failed);
        // Ticks come often (every send, every warm-up step): the page is told only when a count moved.
        if (self && m_inventaire.setSyncCounts(enAttente, refuses))
            emit syncCountsChanged();
    } catch (...) {
    }
}

QCoro::Task<> GuidedInventoryCounting::sendThenCount()
{
    QPointer<GuidedInventoryCounting> self(this);
    // A failed send is swallowed so that the recount still runs, as a send can change the totals
    // even when it ends in an error. The recount stands after the handler because C++ forbids
    // co_await inside a catch block.
    try {
        auto sending = m_container.read(inventoryRepositoryProvider).flushPending();
        co_await std::move(sending);
    } catch (...) {
    }
    if (self) {
        auto counting = refreshSyncCounts();
        co_await std::move(counting);
    }
}

QCoro::Task<> GuidedInventoryCounting::relireDuCache(QString productId)
{
    QPointer<GuidedInventoryCounting> self(this);
    try {
        auto reading = m_container.read(catalogRepositoryProvider).localProducts(m_shopId);
        const QList<Product> products = co_await std::move(reading);
        // Tested before the loop because replace() acts on m_inventaire. If the id is not in the
        // local list, or the read throws, the state keeps the product it had.
        if (!self)
            co_return;
        for (const Product& p : products) {
            if (p.id == productId) {
                m_inventaire.replace(p);
                break;
            }
        }
    } catch (...) {
    }
}

QCoro::Task<QList<CountProgressEntry>> GuidedInventoryCounting::rayonProgress(QString rayon)
{
    try {
        auto reading = m_container.read(inventoryRepositoryProvider).countProgressForCategory(m_shopId, rayon);
        // No QPointer is needed: m_container and m_shopId are used before the wait and nothing of
        // this object after it.
        co_return co_await std::move(reading);
    } catch (...) {
        co_return {};
    }
}
