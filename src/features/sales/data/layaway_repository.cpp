/*
 * Reads a shop's layaways and handles their opening, instalments, hand-over and refund. A read
 * takes the server's list, or the kept copy when that fails, and lays the instalments still queued
 * over it. A new instalment is only queued; a sending pass posts it, then writes the layaway the
 * server returns into that same kept copy. Opening, handing over and cancelling go straight to the
 * server and need a connection. The last two also flush the queue first and refuse while an
 * instalment of that layaway is still waiting in it.
 */
#include "features/sales/data/layaway_repository.h"

#include "core/local_db/copie_sans_echec.h"
#include "core/network/api_path.h"
#include "core/network/reponse_serveur.h"
#include "core/sync/identifiant_du_serveur.h"
#include "core/sync/regles_des_operations.h"
#include "core/sync/tour_d_envoi.h"
#include "features/catalog/data/catalog_repository.h"
#include "platform/errors/app_errors.h"

#include <QUuid>

// Arguments of awaited calls are named locals: GCC 12 destroys the temporaries of a co_await expression
// twice when the awaited task throws.

namespace {

const QString kLayaways = QStringLiteral("layaways");

QString newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Every object decodes, or the list is refused whole: nothing half-read enters the device's copy.
QList<Layaway> decoded(const QJsonArray& list)
{
    return listeDe<Layaway>(QJsonValue(list), &Layaway::fromJson);
}

} // namespace

LayawayRepository::LayawayRepository(ApiClient& api, SyncQueueService& queue, DatabaseHelper& database, Clock& clock)
    : m_api(api), m_queue(queue), m_clock(clock), m_cache(database, clock)
{
}

LayawayRepository::~LayawayRepository() = default;

// One copy per shop: shop "7" is kept under "layaways:7". Reading and saving must agree on this
// key.
QString LayawayRepository::cacheKey(const QString& shopId)
{
    return QStringLiteral("layaways:") + shopId;
}

// rest is appended untouched, so it brings its own leading slash, and an id inside it must already
// have gone through apiSegment.
QString LayawayRepository::path(const QString& shopId, const QString& rest)
{
    return apiPath(u"shops", shopId) + QStringLiteral("/layaways") + rest;
}

QCoro::Task<QList<Layaway>> LayawayRepository::listLayaways(QString shopId)
{
    std::optional<QJsonArray> list;
    auto online = m_connectivity.hasConnection();
    if (co_await std::move(online)) {
        try {
            auto reading = m_api.get(path(shopId));
            const ApiResponse answer = co_await std::move(reading);
            const QJsonArray fresh = tableauDe(answer.data);
            // The result is dropped on purpose: decoding here makes a malformed answer throw
            // before the save, so it cannot replace the last good copy.
            decoded(fresh);
            auto saving = m_cache.save(cacheKey(shopId), QJsonObject { { kLayaways, fresh } });
            co_await std::move(saving);
            // Set last, once the answer has decoded and been saved. A throw at any step above
            // leaves list empty, which is what sends the read to the kept copy.
            list = fresh;
        } catch (...) {
            // Read from the device's copy, as offline.
        }
    }
    // The fallback stands outside the try because C++ does not allow co_await inside a catch
    // handler.
    if (!list) {
        auto keeping = keptList(shopId);
        list = co_await std::move(keeping);
        if (!list)
            throw StateError(QStringLiteral(
                "Aucune épargne enregistrée sur cet appareil. Connectez-vous une fois pour les charger."));
    }
    auto overlaying = overlaid(shopId, *list);
    co_return co_await std::move(overlaying);
}

// Not a coroutine itself: it returns the task of vueGardeeSansEchec. The lambda holds shopId by
// value but the repository by pointer, so the repository must outlive that task.
QCoro::Task<std::optional<QList<Layaway>>> LayawayRepository::epargnesEnCache(QString shopId)
{
    return vueGardeeSansEchec<QList<Layaway>>(
        keptList(shopId), [this, shopId](const QJsonArray& list) { return overlaid(shopId, list); });
}

// Gives the raw array, so that memoriserLEpargneAcceptee can edit it and save it again. No value
// means no kept list at all, while an empty array is a kept list without layaways; callers treat
// the two differently.
QCoro::Task<std::optional<QJsonArray>> LayawayRepository::keptList(QString shopId)
{
    auto reading = m_cache.membreGarde(cacheKey(shopId), kLayaways, QJsonValue::Array);
    const std::optional<QJsonValue> kept = co_await std::move(reading);
    if (!kept)
        co_return std::nullopt;
    co_return kept->toArray();
}

// The queue is read once and grouped by layaway, then each layaway picks up its own group. With
// two instalments queued for "a" and a list of "a" and "b", "a" receives both and "b" an empty
// list. An instalment whose layaway is not in the list does not show.
QCoro::Task<QList<Layaway>> LayawayRepository::overlaid(QString shopId, QJsonArray list)
{
    auto queuing = versementsEnAttenteParEpargne(shopId);
    const QHash<QString, QList<LayawayPayment>> queued = co_await std::move(queuing);
    QList<Layaway> result;
    for (const Layaway& layaway : decoded(list))
        result.append(layaway.avecVersementsEnAttente(queued.value(layaway.id)));
    co_return result;
}

QCoro::Task<QHash<QString, QList<LayawayPayment>>> LayawayRepository::versementsEnAttenteParEpargne(QString shopId)
{
    auto listing = m_queue.activePendingOperations(shopId);
    const QList<PendingOperation> operations = co_await std::move(listing);
    QHash<QString, QList<LayawayPayment>> result;
    for (const PendingOperation& operation : operations) {
        // The listing is asked for by shop, not by type, so whatever does not read as an
        // instalment is skipped here.
        const std::optional<LayawayPaymentPayload> queued = layawayPaymentPayload.tryRead(operation);
        if (!queued || queued->layawayId.isEmpty())
            continue;
        LayawayPayment payment;
        payment.id = queued->paymentId;
        payment.method = queued->method;
        payment.amount = queued->amount;
        // The moment of queuing serves as the payment's time, in local time as in recordPayment.
        payment.recordedAt = operation.createdAt.toLocalTime();
        payment.pending = true;
        // The first instalment of a layaway creates its list; later ones are appended, so the
        // order of the queue is kept.
        result[queued->layawayId].append(payment);
    }
    co_return result;
}

// words completes "Impossible de", so callers pass an infinitive phrase: "remettre la marchandise"
// gives "Impossible de remettre la marchandise sans connexion."
QCoro::Task<> LayawayRepository::exigerLaConnexion(QString words)
{
    auto online = m_connectivity.hasConnection();
    if (!co_await std::move(online))
        throw StateError(QStringLiteral("Impossible de ") + words
            + QStringLiteral(" sans connexion. Les versements, eux, s'enregistrent hors ligne."));
}

// flushPending drops its failures, so its return proves nothing. The queue is therefore read again
// afterwards, and an instalment of this layaway still found there stops the caller with an error.
QCoro::Task<> LayawayRepository::exigerQueLesVersementsSontArrives(QString shopId, QString layawayId, QString words)
{
    auto sending = flushPending();
    co_await std::move(sending);
    auto queuing = versementsEnAttenteParEpargne(shopId);
    const QHash<QString, QList<LayawayPayment>> queued = co_await std::move(queuing);
    if (!queued.value(layawayId).isEmpty())
        throw StateError(
            QStringLiteral("Un versement de cette épargne n’est pas encore arrivé au serveur. Réessayez dans un "
                           "instant pour ")
            + words + QStringLiteral(" : sinon l’argent déjà encaissé ne serait pas pris en compte."));
}

QCoro::Task<Layaway> LayawayRepository::openLayaway(
    QString customerId, QList<QPair<QString, double>> items, QString shopId)
{
    auto checking = exigerLaConnexion(QStringLiteral("ouvrir une épargne"));
    co_await std::move(checking);
    // A customer or a product made on this device reaches the server first, perhaps under another id.
    QStringList records { Enregistrement::client + customerId };
    for (const auto& item : std::as_const(items))
        records.append(Enregistrement::produit + item.first);
    // Must finish before the body is built: currentId is asked below for the ids to send, and
    // these may change while the creations are sent.
    auto creating = m_queue.sendCreationsFirst(records);
    co_await std::move(creating);
    QJsonArray itemArray;
    for (const auto& [productId, quantity] : items)
        itemArray.append(QJsonObject {
            { QStringLiteral("productId"), currentId(productId) }, { QStringLiteral("quantity"), quantity } });
    const QJsonObject body { { QStringLiteral("customerId"), currentId(customerId) },
        { QStringLiteral("items"), itemArray } };
    auto posting = m_api.post(path(shopId), QJsonValue(body));
    const ApiResponse answer = co_await std::move(posting);
    // Reached only when the post did not throw, and placed before decoding, so the change is
    // signalled even if the answer then fails to decode.
    CatalogRepository::signalerUnChangementDuCatalogue(m_clock);
    // The new layaway is not added to the kept copy here; the next listLayaways that reaches the
    // server brings it in.
    co_return Layaway::fromJson(objetDe(answer.data));
}

QCoro::Task<LayawayPayment> LayawayRepository::recordPayment(
    QString layawayId, QString method, QString shopId, double amount)
{
    LayawayPayment payment;
    // The same id goes into the queued payload, and versementsEnAttenteParEpargne reads it back,
    // so the payment returned here and the one overlaid on the list carry one id.
    payment.id = newUuid();
    payment.method = method;
    payment.amount = amount;
    payment.pending = true;
    const LayawayPaymentPayload payload { layawayId, payment.id, method, amount };
    // Awaited before the pass starts: if storing fails, the exception reaches the caller and
    // nothing is sent.
    auto queuing = m_queue.enqueue(layawayPaymentPayload, payload, shopId);
    co_await std::move(queuing);
    payment.recordedAt = m_clock.now().toLocalTime();
    // Started, not awaited: the instalment already shows from the queue.
    m_pass.lancerSansAttendre([this] { return rejouer(); });
    co_return payment;
}

QCoro::Task<> LayawayRepository::handOver(std::optional<QString> clientCashSessionId, QString layawayId, QString shopId)
{
    const QString words = QStringLiteral("remettre la marchandise");
    auto checking = exigerLaConnexion(words);
    co_await std::move(checking);
    // Runs after the connection check, since the queued instalments can only leave the device
    // online. Posting before this wait could close the layaway without money already taken.
    auto waiting = exigerQueLesVersementsSontArrives(shopId, layawayId, words);
    co_await std::move(waiting);
    QJsonObject body { { QStringLiteral("clientSaleId"), newUuid() } };
    // Without a till session the key is left out of the body rather than sent as null.
    if (clientCashSessionId)
        body.insert(QStringLiteral("clientCashSessionId"), *clientCashSessionId);
    auto posting = m_api.post(
        path(shopId, QLatin1Char('/') + apiSegment(layawayId) + QStringLiteral("/hand-over")), QJsonValue(body));
    co_await std::move(posting);
    CatalogRepository::signalerUnChangementDuCatalogue(m_clock);
}

// Follows the same order as handOver: connection, then instalments, then the post, here without a
// body. The catalogue change is signalled only once the server has accepted.
QCoro::Task<> LayawayRepository::cancel(QString layawayId, QString shopId)
{
    auto checking = exigerLaConnexion(QStringLiteral("rembourser une épargne"));
    co_await std::move(checking);
    auto waiting = exigerQueLesVersementsSontArrives(shopId, layawayId, QStringLiteral("rembourser"));
    co_await std::move(waiting);
    auto posting = m_api.post(path(shopId, QLatin1Char('/') + apiSegment(layawayId) + QStringLiteral("/cancel")));
    co_await std::move(posting);
    CatalogRepository::signalerUnChangementDuCatalogue(m_clock);
}

QCoro::Task<> LayawayRepository::flushPending()
{
    try {
        auto passing = m_pass.lancer([this] { return rejouer(); });
        co_await std::move(passing);
    } catch (...) {
        // What is still queued is read again by whoever needs it.
    }
}

// A single pass over the queue, limited to operations of paymentType, each handed to send.
// flushPending and recordPayment both start it through m_pass rather than directly, which is what
// keeps two passes from overlapping.
QCoro::Task<> LayawayRepository::rejouer()
{
    return tourDEnvoi(m_connectivity, m_queue, { paymentType }, [this](PendingOperation op) { return send(op); });
}

// A payload that does not read or a post that fails leaves by exception, for tourDEnvoi to deal
// with.
QCoro::Task<> LayawayRepository::send(PendingOperation operation)
{
    const LayawayPaymentPayload payment = layawayPaymentPayload.read(operation);
    auto posting = m_api.post(
        path(operation.shopId, QLatin1Char('/') + apiSegment(payment.layawayId) + QStringLiteral("/payments")),
        QJsonValue(payment.sentBody()));
    const ApiResponse answer = co_await std::move(posting);
    // The server already has the money at this point, so a failure to update the copy must not
    // make the instalment look unsent; the call below therefore swallows its own errors.
    auto keeping = memoriserLEpargneAcceptee(operation.shopId, answer.data);
    co_await std::move(keeping);
}

QCoro::Task<> LayawayRepository::memoriserLEpargneAcceptee(QString shopId, QJsonValue answer)
{
    try {
        if (!answer.isObject() || !answer.toObject().value(QStringLiteral("id")).isString())
            co_return;
        const QJsonObject accepted = answer.toObject();
        Layaway::fromJson(accepted); // only what decodes enters the device's copy
        auto keeping = keptList(shopId);
        std::optional<QJsonArray> list = co_await std::move(keeping);
        // Without a kept list none is started: a list holding just this layaway would later pass
        // offline for the shop's whole list.
        if (!list)
            co_return;
        const QString id = accepted.value(QStringLiteral("id")).toString();
        bool replaced = false;
        // Replaces the layaway in place and stops at the first match: with "a", "b", "c" kept and
        // "b" accepted, the loop ends after index 1 and the order stays as it was.
        for (qsizetype i = 0; i < list->size() && !replaced; ++i) {
            if (list->at(i).toObject().value(QStringLiteral("id")).toString() == id) {
                list->replace(i, accepted);
                replaced = true;
            }
        }
        // A layaway that is missing from the copy, such as one opened since the last full read,
        // goes to the end.
        if (!replaced)
            list->append(accepted);
        auto saving = m_cache.save(cacheKey(shopId), QJsonObject { { kLayaways, *list } });
        co_await std::move(saving);
    } catch (...) {
        // The instalment still counts as sent; the next read puts the copy right.
    }
}
