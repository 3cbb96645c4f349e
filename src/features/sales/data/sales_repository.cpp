/*
 * Queues new sales, sends them and reads the shop's sales history. recordSale turns a cart into a
 * payload and stores it; flushPending later posts the queued sales in one pass, and the unsent
 * counts, amounts and customer credit are worked out from that same queue. listSales asks the
 * server first and keeps the unfiltered first page, which serves as its own fallback and as the
 * source of ventesEnCache. Cancelling a sale, recording a return and listing sellers need a
 * connection and are not queued.
 */
#include "features/sales/data/sales_repository.h"

#include "core/formatting/date_format.h"
#include "core/network/api_client.h"
#include "core/network/api_path.h"
#include "core/network/offline_guard.h"
#include "core/network/reponse_serveur.h"
#include "core/sync/sync_queue_service.h"
#include "core/sync/tour_d_envoi.h"
#include "core/validation/champs_json.h"
#include "features/catalog/data/catalog_repository.h"
#include "platform/errors/app_errors.h"

#include <QCoroFuture>
#include <QJsonArray>
#include <QPromise>
#include <QUrlQuery>
#include <QUuid>
#include <algorithm>

namespace {

// Payment method whose amounts pendingCreditFor adds up; the comparison is exact, case included.
const QString credit = QStringLiteral("CREDIT");

SalePayloadItem itemOf(const CartLine& line)
{
    SalePayloadItem item;
    item.productId = line.productId;
    item.variantId = line.variantId;
    item.partId = line.partId;
    item.quantity = line.quantity;
    item.serialNumbers = line.serialNumbers;
    // The cart's price is copied only for a line with a free price; for other lines it is not
    // passed on.
    if (line.freePrice)
        item.unitPrice = line.unitPrice;
    return item;
}

// Operations that are not sales are skipped, and a sale whose amount does not read counts as 0
// instead of spoiling the total: 1000, unreadable and 2500 give 3500.
double paidAmountSalesRepository(const QList<PendingOperation>& operations)
{
    double total = 0;
    for (const PendingOperation& operation : operations) {
        if (salePayload.holds(operation))
            total += SalePayload::amountThatReads(operation.payload).value_or(0);
    }
    return total;
}

// An operation that was not tried yet has no attempt time, so its creation time takes its place in
// comparisons.
QDateTime lastAttemptOf(const PendingOperation& operation)
{
    return operation.lastAttemptAt.value_or(operation.createdAt);
}

// Used for the server's answer and for the kept copy alike, so both are decoded by the same rules.
QList<Sale> salesOf(const QJsonArray& array)
{
    return listeDe<Sale>(QJsonValue(array), &Sale::fromJson);
}

Sale saleOf(const ApiResponse& response)
{
    return Sale::fromJson(objetDe(response.data));
}

} // namespace

// With a null queue the repository creates and owns one; otherwise it borrows the caller's, which
// must outlive it. m_queue may refer to *m_ownQueue, so m_ownQueue must be declared before it in
// the class: members are initialised in declaration order, whatever the order written here.
SalesRepository::SalesRepository(ApiClient& api, SyncQueueService* queue, DatabaseHelper& database, Clock& clock)
    : m_api(api),
      m_ownQueue(queue ? nullptr : std::make_unique<SyncQueueService>(database, clock)),
      m_queue(queue ? *queue : *m_ownQueue),
      m_clock(clock),
      m_cache(database, clock)
{
}

SalesRepository::~SalesRepository() = default;

QString SalesRepository::path(const QString& shopId, const QString& rest)
{
    return apiPath(u"shops", shopId) + rest;
}

SalePayload SalesRepository::saleBody(const NewSale& sale, const QString& clientSaleId)
{
    SalePayload body;
    body.clientSaleId = clientSaleId;
    body.payments = sale.payments;
    // A discount of type "NONE" is treated as no discount. Any other goes through
    // boundedDiscountValue with the subtotal of these same lines before it is queued.
    if (sale.discount && sale.discount->type != QLatin1String("NONE"))
        body.discount = SalePayloadDiscount { sale.discount->type,
            boundedDiscountValue(sale.discount->type, sale.discount->value, cartSubtotal(sale.lines)) };
    for (const CartLine& line : sale.lines)
        body.items.append(itemOf(line));
    body.customerId = sale.customerId;
    if (sale.dueDate)
        body.dueDate = texteDuJour(*sale.dueDate);
    body.clientCashSessionId = sale.clientCashSessionId;
    body.cashReceived = sale.cashReceived;
    return body;
}

// The id is drawn once and stored in the payload, so each attempt to send this sale carries the
// same one. Nothing is sent from here; that is left to flushPending.
QCoro::Task<PendingOperation> SalesRepository::recordSale(NewSale sale)
{
    const SalePayload body = saleBody(sale, QUuid::createUuid().toString(QUuid::WithoutBraces));
    auto queuing = m_queue.enqueue(salePayload, body, sale.shopId);
    co_return co_await std::move(queuing);
}

QCoro::Task<> SalesRepository::sendToBackend(PendingOperation operation)
{
    // Sent as it was queued: the server judges what the device could not read.
    if (!salePayload.holds(operation))
        throw StateError(QStringLiteral("Type d'opération de synchronisation non géré : ") + operation.operationType);
    // A copy: queuedSeconds is worked out afresh at each attempt and added to what is posted,
    // while the stored payload stays as it was queued.
    QJsonObject body = operation.payload;
    body.insert(QStringLiteral("queuedSeconds"), operation.queuedSeconds(m_clock));
    auto posting = m_api.post(path(operation.shopId, QStringLiteral("/sales")), QJsonValue(body));
    co_await std::move(posting);
}

// Nothing is caught here, so whatever the pass lets through reaches the caller, unlike
// flushPending of LayawayRepository.
QCoro::Task<> SalesRepository::flushPending()
{
    std::function<QCoro::Task<>()> tour = [this] { return sendPass(); };
    auto passe = m_passe.lancer(tour);
    co_await std::move(passe);
}

// Asks for this repository's operationType alone; the instalments have their own pass. The lambda
// holds the repository by pointer, so it must live until the pass ends.
QCoro::Task<> SalesRepository::sendPass()
{
    return tourDEnvoi(
        m_connectivity, m_queue, { operationType }, [this](PendingOperation op) { return sendToBackend(op); });
}

QCoro::Task<VentesNonEnvoyees> SalesRepository::unsentSales(QString shopId)
{
    auto reading = m_queue.pendingOperations(shopId, QStringList { operationType });
    const QList<PendingOperation> operations = co_await std::move(reading);
    VentesNonEnvoyees summary;
    summary.nombre = static_cast<int>(operations.size());
    summary.montant = paidAmountSalesRepository(operations);
    // Points into operations, which is const and lives until the coroutine ends, so the pointer
    // stays valid.
    const PendingOperation* latest = nullptr;
    for (const PendingOperation& operation : operations) {
        // Only a lasting refusal is reported: the operation needs an error text and a failure
        // class other than transitoire. With refusals at 10:00 and 10:05 and a transient failure
        // at 10:10, the text from 10:05 is kept.
        if (!operation.lastError || !operation.failureClass || *operation.failureClass == SortDeLOperation::transitoire)
            continue;
        if (!latest || lastAttemptOf(operation) > lastAttemptOf(*latest))
            latest = &operation;
    }
    if (latest)
        summary.dernierRefus = latest->lastError;
    // The second queue query is skipped when nothing is unsent.
    if (summary.nombre > 0) {
        auto checking = m_queue.waitingForGivenUpCreation();
        const QSet<QString> stuck = co_await std::move(checking);
        // The stuck ids are asked for without naming a shop, so only those found among this shop's
        // sales are counted.
        summary.waitingForRefusedRecord = static_cast<int>(std::count_if(operations.cbegin(), operations.cend(),
            [&stuck](const PendingOperation& operation) { return stuck.contains(operation.id); }));
    }
    co_return summary;
}

QCoro::Task<double> SalesRepository::pendingSalesAmount(QString shopId)
{
    auto reading = m_queue.activePendingOperations(shopId);
    QList<PendingOperation> operations = co_await std::move(reading);
    // activePendingOperations is asked by shop only, so other types are removed here.
    operations.removeIf([](const PendingOperation& op) { return op.operationType != operationType; });
    co_return paidAmountSalesRepository(operations);
}

// Counts by type without reading the payload: with one sale of 1000 and one whose amount does not
// read, the count is 2 while pendingSalesAmount gives 1000.
QCoro::Task<int> SalesRepository::pendingSalesCount(QString shopId)
{
    auto reading = m_queue.activePendingOperations(shopId);
    const QList<PendingOperation> operations = co_await std::move(reading);
    co_return static_cast<int>(std::count_if(operations.cbegin(), operations.cend(),
        [](const PendingOperation& op) { return op.operationType == operationType; }));
}

QCoro::Task<double> SalesRepository::pendingCreditFor(QString customerId, QString shopId)
{
    auto reading = m_queue.pendingOperations(shopId, QStringList { operationType });
    const QList<PendingOperation> operations = co_await std::move(reading);
    double total = 0;
    for (const PendingOperation& operation : operations) {
        // Its customer read past whatever else is damaged, then each payment that reads on its own.
        const std::optional<SalePayload> sale = champs_json::readPastDamage(salePayload, operation);
        // customerId is optional in the payload; a sale without a customer compares unequal to any
        // id and is skipped.
        if (!sale || sale->customerId != customerId)
            continue;
        // Only the part on credit counts: a sale paid 2000 in cash and 3000 on credit adds 3000.
        for (const SalePayment& payment : SalePayload::paymentsThatRead(operation.payload))
            if (payment.method == credit)
                total += payment.amount;
    }
    co_return total;
}

QCoro::Task<CachedResult<QList<Sale>>> SalesRepository::listSales(QString shopId, SalesQuery query)
{
    // Decides both whether the answer is saved and whether the kept copy may stand in for it.
    const bool firstPage = query.isFirstPageUnfiltered();
    auto online = m_connectivity.hasConnection();
    if (co_await std::move(online)) {
        try {
            QUrlQuery parameters;
            parameters.addQueryItem(QStringLiteral("page"), QString::number(query.page));
            parameters.addQueryItem(QStringLiteral("size"), QString::number(pageSize));
            if (query.from)
                parameters.addQueryItem(QStringLiteral("from"), texteDuJour(*query.from));
            if (query.to)
                parameters.addQueryItem(QStringLiteral("to"), texteDuJour(*query.to));
            if (query.paymentMethod)
                parameters.addQueryItem(QStringLiteral("paymentMethod"), *query.paymentMethod);
            if (query.createdByUserId)
                parameters.addQueryItem(QStringLiteral("createdByUserId"), *query.createdByUserId);
            auto reading = m_api.get(path(shopId, QStringLiteral("/sales")), parameters);
            const ApiResponse response = co_await std::move(reading);
            // Decoded before it replaces the last good copy.
            const QList<Sale> sales = salesOf(tableauDe(response.data));
            // The shop has a single history key, so saving a filtered or later page would
            // overwrite the first page with a partial list.
            if (firstPage) {
                auto saving
                    = m_cache.save(cacheKey(shopId), QJsonObject { { QStringLiteral("sales"), response.data } });
                co_await std::move(saving);
            }
            co_return CachedResult<QList<Sale>> { sales, m_clock.now(), false };
        } catch (const std::exception& error) {
            // Any std::exception ends up here, be it a server refusal, a decoding failure or a
            // lost connection; the code below then decides on the fallback.
            qDebug().noquote() << QStringLiteral("Historique des ventes depuis le cache : ") + error.what();
        }
    }
    // The copy holds the unfiltered first page and cannot answer another query, so a search fails
    // instead of showing unrelated sales.
    if (!firstPage)
        throw StateError(
            QStringLiteral("Hors ligne : impossible de charger cette recherche dans l'historique des ventes."));
    auto reading = m_cache.read(cacheKey(shopId));
    const std::optional<CachedSnapshot> snapshot = co_await std::move(reading);
    if (!snapshot || !snapshot->payload.value(QStringLiteral("sales")).isArray())
        throw StateError(QStringLiteral("Hors ligne : aucun historique de ventes en cache pour cette boutique."));
    // The time given is that of the copy, not the present, and the last field is true where the
    // server's answer has false, so the caller can tell them apart.
    co_return CachedResult<QList<Sale>> { salesOf(snapshot->payload.value(QStringLiteral("sales")).toArray()),
        snapshot->syncedAt, true };
}

// Does not touch the network. A missing, misshapen or undecodable copy gives no value, whereas a
// kept but empty history gives an empty list.
QCoro::Task<std::optional<QList<Sale>>> SalesRepository::ventesEnCache(QString shopId)
{
    try {
        auto reading = m_cache.read(cacheKey(shopId));
        const std::optional<CachedSnapshot> snapshot = co_await std::move(reading);
        if (!snapshot || !snapshot->payload.value(QStringLiteral("sales")).isArray())
            co_return std::nullopt;
        co_return salesOf(snapshot->payload.value(QStringLiteral("sales")).toArray());
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

QCoro::Task<Sale> SalesRepository::cancelSale(QString saleId, QString shopId)
{
    auto online = m_connectivity.hasConnection();
    if (!co_await std::move(online))
        throw StateError(QStringLiteral("Hors ligne : impossible d'annuler cette vente."));
    auto posting = m_api.post(path(shopId, QStringLiteral("/sales/") + apiSegment(saleId) + QStringLiteral("/cancel")));
    const ApiResponse response = co_await std::move(posting);
    // Signalled after the server has accepted but before its answer is decoded, so a bad answer
    // does not hide the change.
    CatalogRepository::signalerUnChangementDuCatalogue(m_clock);
    co_return saleOf(response);
}

// returnId comes from the caller instead of being drawn here, so a caller trying the same return
// again can send the same id.
QCoro::Task<Sale> SalesRepository::recordReturn(
    QList<ReturnedItem> items, ReturnOutcome outcome, QString returnId, QString saleId, QString shopId)
{
    auto guard = requireConnection(m_connectivity, QStringLiteral("enregistrer ce retour"));
    co_await std::move(guard);
    QJsonArray returned;
    for (const ReturnedItem& item : items)
        returned.append(item.toJson());
    const QJsonObject body { { QStringLiteral("id"), returnId },
        { QStringLiteral("outcome"), returnOutcomeWire(outcome) }, { QStringLiteral("items"), returned } };
    auto posting = m_api.post(
        path(shopId, QStringLiteral("/sales/") + apiSegment(saleId) + QStringLiteral("/returns")), QJsonValue(body));
    const ApiResponse response = co_await std::move(posting);
    CatalogRepository::signalerUnChangementDuCatalogue(m_clock);
    co_return saleOf(response);
}

// No copy is kept of this list, so being offline is an error and not a fallback.
QCoro::Task<QList<Seller>> SalesRepository::listSellers(QString shopId)
{
    auto online = m_connectivity.hasConnection();
    if (!co_await std::move(online))
        throw StateError(QStringLiteral("Hors ligne : impossible de charger la liste des vendeurs."));
    auto reading = m_api.get(path(shopId, QStringLiteral("/sellers")));
    const ApiResponse response = co_await std::move(reading);
    co_return listeDe<Seller>(response.data, &Seller::fromJson);
}
