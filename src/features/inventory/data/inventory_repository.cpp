/*
 * Records stock movements on the device, sends them later, and reads stock data with a local copy
 * to fall back on. A recording builds a payload, checks the right when it is a correction, and
 * puts it in the sync queue; flushPending then turns each queued operation into a request through
 * requeteDEnvoi. Reads of the history and of the serial units try the server first and answer from
 * the database when that fails. The queue also corrects what is read: unsent entries keep their
 * units in the local list, and unsent sales take theirs out. Transfers bypass the queue and need a
 * connection.
 */
#include "features/inventory/data/inventory_repository.h"

#include "core/local_db/copie_sans_echec.h"
#include "core/local_db/database_error.h"
#include "core/local_db/lignes_decodees.h"
#include "core/local_db/local_database.h"
#include "core/local_db/local_time_text.h"
#include "core/network/api_client.h"
#include "core/network/api_path.h"
#include "core/network/connectivity_service.h"
#include "core/network/offline_guard.h"
#include "core/network/reponse_serveur.h"
#include "core/sync/identifiant_du_serveur.h"
#include "core/sync/regles_des_operations.h"
#include "core/sync/sync_queue_service.h"
#include "features/catalog/domain/pending_stock.h"
#include "features/inventory/domain/correction_de_stock_refusee.h"
#include "platform/errors/app_errors.h"

#include <QCoroFuture>
#include <QDebug>
#include <QJsonArray>
#include <QPromise>
#include <QUrl>
#include <QUuid>

// Arguments of awaited calls are named locals: GCC 12 destroys the temporaries of a co_await expression
// twice when the awaited task throws.

namespace {

// This one is the key of the list inside the cached snapshot; the two below are table names.
const QString kMovements = QStringLiteral("movements");
const QString kSerialUnits = QStringLiteral("serial_units");
const QString kCountProgress = QStringLiteral("inventory_count_progress");

// The six kinds of movement share this one queue type; the kind inside the payload tells them
// apart.
QString type()
{
    return stockMovementPayload.operationType();
}

// The tail is appended as it stands: it must start with a slash, and any id in it must already
// have gone through apiSegment.
QString shopPath(const QString& shopId, const QString& tail)
{
    return apiPath(u"shops", shopId) + tail;
}

// The endpoint and the body keys of each kind, in the order the sender tests them. The first key is always
// written; `toujours` too, null when missing; the others only with a value.
struct Nature
{
    const char* kind;
    const char* suffixe;
    const char* premiere;
    QList<const char*> optionnelles;
    const char* toujours = nullptr;
};

const QList<Nature>& natures()
{
    // A LOSS of 3 without a reason is thus posted to /stock/losses with quantity 3 and reason
    // null, while an EXIT of 3 without a note has no note key at all. A kind missing from this
    // table can be queued but not sent.
    static const QList<Nature> table {
        { "ENTRY", "/stock/entries", "quantity", { "note", "unitCost", "serialNumbers" } },
        { "EXIT", "/stock/exits", "quantity", { "note" } },
        { "LOSS", "/stock/losses", "quantity", {}, "reason" }, // a loss never sends a note
        { "SERIAL_INVENTORY", "/stock/serial-inventory", "serialNumbers", { "note" } },
        { "ADJUSTMENT", "/stock/adjustments", "countedQuantity", { "note" } },
        { "COMPOSED_ADJUSTMENT", "/stock/complete-units/adjustments", "countedCompleteUnits", { "note" } },
    };
    return table;
}

StockMovementPayload payload(const char* kind, const QString& productId)
{
    StockMovementPayload p;
    // Drawn once, when the movement is recorded, and stored with it: each new attempt to send the
    // operation carries the same identifier.
    p.clientOperationId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    p.kind = QString::fromLatin1(kind);
    p.productId = productId;
    return p;
}

void insererSiDonnee(QJsonObject& object, const char* key, const std::optional<QString>& value)
{
    // Without a value the key is left out of the body rather than written as null.
    if (value)
        object.insert(QLatin1String(key), *value);
}

// A movement of one counted figure, with its note when given.
StockMovementPayload mouvementChiffre(const char* kind, const QString& productId,
    std::optional<double> StockMovementPayload::*champ, double valeur, const std::optional<QString>& note)
{
    StockMovementPayload p = payload(kind, productId);
    // The member pointer chooses which figure is filled; the other figures stay as the payload was
    // created, which is how the sender and the stock effects find the right one.
    p.*champ = valeur;
    p.note = note;
    return p;
}

StockMovementPayload ajustement(const QString& productId, double countedQuantity, const std::optional<QString>& note)
{
    return mouvementChiffre("ADJUSTMENT", productId, &StockMovementPayload::countedQuantity, countedQuantity, note);
}

// The serial numbers that an unsent entry of this product still brings to the shop.
QSet<QString> numerosDesEntreesEnAttente(const QList<PendingOperation>& unsent, const QString& productId)
{
    QSet<QString> serials;
    for (const PendingOperation& op : unsent) {
        // An operation that cannot be read is skipped, so one damaged row does not stop the units
        // of the others from being found.
        const std::optional<StockMovementPayload> p = stockMovementPayload.tryRead(op);
        if (!p || p->kind != QLatin1String("ENTRY") || p->productId != productId)
            continue;
        for (const QString& serial : p->serialNumbers)
            serials.insert(serial);
    }
    return serials;
}

} // namespace

// Without a queue from outside, the repository builds and owns one; otherwise m_ownQueue stays
// null and the given queue must outlive the repository. m_queue binds to one or the other, so the
// class must declare m_ownQueue before it, since members are initialized in order of declaration.
InventoryRepository::InventoryRepository(ApiClient& api, VerificationDuDroitDeCorriger droit, SyncQueueService* queue,
    Clock& clock, DatabaseHelper& database)
    : m_api(api),
      m_droit(std::move(droit)),
      m_ownQueue(queue ? nullptr : std::make_unique<SyncQueueService>(database, clock)),
      m_queue(queue ? *queue : *m_ownQueue),
      m_clock(clock),
      m_database(database),
      m_cache(database, clock),
      m_connectivity(std::make_unique<ConnectivityService>())
{
}

// Defined here, where the types held by unique_ptr are complete, as their destruction requires.
InventoryRepository::~InventoryRepository() = default;

// --- Recording ---

QCoro::Task<> InventoryRepository::exigerLeDroitDeCorriger()
{
    // A repository built with an empty check function applies no right of its own.
    if (!m_droit)
        co_return;
    bool allowed = false;
    try {
        auto checking = m_droit();
        allowed = co_await std::move(checking);
    } catch (...) {
        allowed = false; // a check that fails refuses
    }
    if (!allowed)
        throw CorrectionDeStockRefusee();
}

// Queues without checking any right. recordManualEntry comes straight here; a correction has to go
// through enqueueCorrection.
QCoro::Task<> InventoryRepository::enqueue(QString shopId, StockMovementPayload payload)
{
    auto queuing = m_queue.enqueue(stockMovementPayload, payload, shopId);
    co_await std::move(queuing);
}

QCoro::Task<> InventoryRepository::enqueueCorrection(QString shopId, StockMovementPayload payload)
{
    // The check comes first: a refusal throws CorrectionDeStockRefusee before anything is queued,
    // so the caller has nothing to undo.
    auto checking = exigerLeDroitDeCorriger();
    co_await std::move(checking);
    auto queuing = enqueue(shopId, payload);
    co_await std::move(queuing);
}

QCoro::Task<> InventoryRepository::recordManualEntry(QString shopId, QString productId, double quantity,
    std::optional<QString> note, std::optional<double> unitCost, QStringList serialNumbers)
{
    StockMovementPayload p = mouvementChiffre("ENTRY", productId, &StockMovementPayload::quantity, quantity, note);
    p.unitCost = unitCost;
    p.serialNumbers = serialNumbers;
    // Queued before the units are kept: if queueing throws, no local unit remains without an entry
    // to bring it to the server.
    auto queuing = enqueue(shopId, p);
    co_await std::move(queuing);
    // The entry is queued: a failure to keep its serial numbers must not make the user enter it twice.
    try {
        auto caching = cacheReceivedSerialUnits(shopId, productId, serialNumbers);
        co_await std::move(caching);
    } catch (...) {
        qDebug().noquote() << QStringLiteral("Numéros de série reçus non gardés sur l'appareil : ")
                + texteDeJournal(std::current_exception());
    }
}

QCoro::Task<> InventoryRepository::cacheReceivedSerialUnits(
    QString shopId, QString productId, QStringList serialNumbers)
{
    // An entry of a product without serial numbers ends here, before the database is opened.
    if (serialNumbers.isEmpty())
        co_return;
    // One instant for the whole delivery, so its units share the same reception time.
    const QDateTime now = m_clock.now();
    QList<QVariantMap> rows;
    for (const QString& serial : std::as_const(serialNumbers))
        rows.append(SerialUnit::recuSurCetAppareil(shopId, productId, serial, now).toRow());
    auto opening = m_database.database();
    LocalDatabase* db = co_await std::move(opening);
    // One transaction keeps the units of a delivery together: all are written or none. With
    // Replace, a row that collides with an existing one takes its place instead of making the
    // entry's units fail.
    auto writing = db->transaction([rows](SqlExecutor& sql) {
        for (const QVariantMap& row : rows)
            sql.insert(kSerialUnits, row, ConflictRule::Replace);
    });
    co_await std::move(writing);
}

QCoro::Task<> InventoryRepository::recordManualExit(
    QString shopId, QString productId, double quantity, std::optional<QString> note)
{
    // Taking stock out by hand counts as a correction and needs the right, unlike an entry.
    auto queuing = enqueueCorrection(
        shopId, mouvementChiffre("EXIT", productId, &StockMovementPayload::quantity, quantity, note));
    co_await std::move(queuing);
}

QCoro::Task<> InventoryRepository::recordLoss(QString shopId, QString productId, double quantity, QString reason)
{
    // Built from the bare payload rather than mouvementChiffre, because a loss carries a reason
    // where the others carry a note.
    StockMovementPayload p = payload("LOSS", productId);
    p.quantity = quantity;
    p.reason = reason;
    auto queuing = enqueueCorrection(shopId, p);
    co_await std::move(queuing);
}

// The figure is what was counted, not a difference: with 10 in stock and 7 on the shelf, the
// movement carries 7, not -3.
QCoro::Task<> InventoryRepository::recordAdjustment(
    QString shopId, QString productId, double countedQuantity, std::optional<QString> note)
{
    auto queuing = enqueueCorrection(shopId, ajustement(productId, countedQuantity, note));
    co_await std::move(queuing);
}

QCoro::Task<> InventoryRepository::recordAdjustments(QString shopId, QList<AjustementCompte> counts)
{
    // An empty run succeeds at once, without asking for the right.
    if (counts.isEmpty())
        co_return;
    // Once for the whole run: the right holds for every count or for none.
    auto checking = exigerLeDroitDeCorriger();
    co_await std::move(checking);
    QList<StockMovementPayload> payloads;
    payloads.reserve(counts.size());
    // The payloads are complete before the transaction opens, each with its own clientOperationId,
    // so the transaction only has to write.
    for (const AjustementCompte& count : std::as_const(counts))
        payloads.append(ajustement(count.productId, count.countedQuantity, count.note));
    auto opening = m_database.database();
    LocalDatabase* db = co_await std::move(opening);
    SyncQueueService* queue = &m_queue;
    // This overload of enqueue writes through the transaction's own executor, which ties the
    // counts together: if the third of five cannot be queued, the first two are not kept either,
    // and the run can be recorded again without doubling them.
    auto writing = db->transaction([payloads, shopId, queue](SqlExecutor& sql) {
        for (const StockMovementPayload& p : payloads)
            queue->enqueue(sql, stockMovementPayload, p, shopId);
    });
    co_await std::move(writing);
}

// Counts complete units in their own field, which the sender posts to a separate endpoint;
// countedQuantity stays empty.
QCoro::Task<> InventoryRepository::recordComposedAdjustment(
    QString shopId, QString productId, double countedCompleteUnits, std::optional<QString> note)
{
    auto queuing = enqueueCorrection(shopId,
        mouvementChiffre(
            "COMPOSED_ADJUSTMENT", productId, &StockMovementPayload::countedCompleteUnits, countedCompleteUnits, note));
    co_await std::move(queuing);
}

QCoro::Task<> InventoryRepository::recordSerialInventory(
    QString shopId, QString productId, QStringList serialNumbers, std::optional<QString> note)
{
    // An empty list is a valid count of none: serialNumbers is the first key of this kind, so the
    // sender writes it even then, and the pending stock becomes 0.
    StockMovementPayload p = payload("SERIAL_INVENTORY", productId);
    p.serialNumbers = serialNumbers;
    p.note = note;
    auto queuing = enqueueCorrection(shopId, p);
    co_await std::move(queuing);
}

// --- Sending ---

EnvoiDeMouvement InventoryRepository::requeteDEnvoi(const PendingOperation& operation, const Clock& clock)
{
    const StockMovementPayload movement = stockMovementPayload.read(operation);
    // Stopped before the path is built, where an empty id would leave an empty segment between
    // /products/ and the suffix.
    if (movement.productId.isEmpty())
        throw StateError(QStringLiteral("Mouvement de stock sans produit."));
    // The body's keys are the payload's, as it declares them.
    const QJsonObject p = movement.toJson();
    const QString& productId = movement.productId;
    const QString& kind = movement.kind;
    for (const Nature& nature : natures()) {
        if (kind != QLatin1String(nature.kind))
            continue;
        QJsonObject body;
        const QJsonValue first = p.value(QLatin1String(nature.premiere));
        // Inserting an undefined value into a QJsonObject removes the key, so a missing figure is
        // turned into an explicit null to keep the key in the body.
        body.insert(QLatin1String(nature.premiere), first.isUndefined() ? QJsonValue(QJsonValue::Null) : first);
        if (nature.toujours) {
            const QJsonValue always = p.value(QLatin1String(nature.toujours));
            body.insert(QLatin1String(nature.toujours), always.isUndefined() ? QJsonValue(QJsonValue::Null) : always);
        }
        // A copy, so that adding the identifier common to every kind leaves the static table as it
        // was.
        QList<const char*> copied = nature.optionnelles;
        copied.append("clientOperationId");
        for (const char* key : std::as_const(copied)) {
            const QJsonValue value = p.value(QLatin1String(key));
            // Empty arrays are dropped along with nulls: an ENTRY of 5 without serial numbers
            // sends quantity and clientOperationId, but no serialNumbers key.
            if (!value.isNull() && !value.isUndefined() && !(value.isArray() && value.toArray().isEmpty()))
                body.insert(QLatin1String(key), value);
        }
        // Worked out against the clock at each sending rather than stored, so a later attempt
        // gives its own age.
        body.insert(QStringLiteral("queuedSeconds"), double(operation.queuedSeconds(clock)));
        const QString path = shopPath(
            operation.shopId, QStringLiteral("/products/") + apiSegment(productId) + QLatin1String(nature.suffixe));
        return { path, body };
    }
    // An unknown kind is an error, not a silent success: returning normally would let the queue
    // take the movement as sent.
    throw StateError(QStringLiteral("Nature de mouvement de stock inconnue : ") + kind);
}

QCoro::Task<> InventoryRepository::sendToBackend(PendingOperation operation)
{
    // The server's answer is not read: a post that does not throw is a success, and any exception
    // goes up to the queue that called.
    const EnvoiDeMouvement envoi = requeteDEnvoi(operation, m_clock);
    auto posting = m_api.post(envoi.path, QJsonValue(envoi.body));
    co_await std::move(posting);
}

QCoro::Task<> InventoryRepository::flushPending()
{
    // The function holds this repository, which must therefore live until the pass has ended.
    std::function<QCoro::Task<>()> tour = [this] { return lancerLaPasse(); };
    auto passe = m_passe.lancer(tour);
    co_await std::move(passe);
}

QCoro::Task<> InventoryRepository::lancerLaPasse()
{
    auto online = m_connectivity->hasConnection();
    // Offline, the pass ends without an error and without trying any operation, so the movements
    // wait unchanged.
    if (!co_await std::move(online))
        co_return;
    // Restricted to stock movements: other operations in the same queue are left to their own
    // senders.
    auto flushing = m_queue.flushPending({ type() }, [this](PendingOperation op) { return sendToBackend(op); });
    co_await std::move(flushing);
}

// --- What waits ---

QCoro::Task<QList<PendingOperation>> InventoryRepository::unsentMovements(QString shopId)
{
    // Movements that have failed too often are still in this list; failedMovements picks them out
    // of it.
    auto listing = m_queue.pendingOperations(shopId, QStringList { type() });
    co_return co_await std::move(listing);
}

QCoro::Task<int> InventoryRepository::pendingMovementsCount(QString shopId)
{
    // This listing covers every type of operation of the shop, hence the filter on the type below.
    auto listing = m_queue.activePendingOperations(shopId);
    const QList<PendingOperation> active = co_await std::move(listing);
    co_return int(std::count_if(
        active.cbegin(), active.cend(), [](const PendingOperation& op) { return op.operationType == type(); }));
}

QCoro::Task<QList<PendingOperation>> InventoryRepository::failedMovements(QString shopId)
{
    auto listing = unsentMovements(shopId);
    QList<PendingOperation> failed = co_await std::move(listing);
    // An operation whose attempts just equal essaisAvantEchec already counts as failed; one
    // attempt fewer and it is still waiting.
    failed.removeIf([](const PendingOperation& op) { return op.attemptCount < essaisAvantEchec; });
    co_return failed;
}

QCoro::Task<int> InventoryRepository::failedMovementsCount(QString shopId)
{
    auto listing = failedMovements(shopId);
    co_return int((co_await std::move(listing)).size());
}

QCoro::Task<MouvementsNonEnvoyes> InventoryRepository::mouvementsNonEnvoyes(QString shopId)
{
    auto listing = unsentMovements(shopId);
    co_return MouvementsNonEnvoyes::depuis(co_await std::move(listing));
}

QCoro::Task<> InventoryRepository::discardFailedMovements(QString shopId)
{
    // Starts from the failed movements only, so one that still has attempts left is not given up.
    auto listing = failedMovements(shopId);
    const QList<PendingOperation> failed = co_await std::move(listing);
    QStringList ids;
    for (const PendingOperation& operation : failed)
        ids.append(operation.id);
    // Only what this user may abandon: never the owner's or a manager's correction.
    auto removing = m_queue.abandonnerParLUtilisateur(ids);
    co_await std::move(removing);
}

QCoro::Task<std::optional<SaisieRecente>> InventoryRepository::saisieRecente(
    QString kind, QString productId, QString shopId)
{
    // A kind that is not watched for repeats costs no database read.
    if (!SaisieRecente::concerne(kind))
        co_return std::nullopt;
    // The same instant bounds the query and is given to parmi, so both judge the age of a row from
    // one moment.
    const QDateTime now = m_clock.now();
    auto opening = m_database.database();
    LocalDatabase* db = co_await std::move(opening);
    QueryOptions options;
    // Older rows would be skipped anyway; leaving them out spares sorting the shop's whole history.
    options.where = QStringLiteral("shop_id = ? AND operation_type = ? AND created_at >= ?");
    // created_at is compared as text, so the bound has to be written by localIsoText in the same
    // form as the stored dates, or the comparison would no longer follow time.
    options.whereArgs = { shopId, type(), localIsoText(now.addSecs(-SaisieRecente::fenetreSecondes)) };
    options.orderBy = QStringLiteral("created_at DESC");
    // The limit applies to the shop's movements of every kind and product, because those are only
    // compared afterwards, in parmi.
    options.limit = SaisieRecente::lignesExaminees;
    auto reading = db->query(QStringLiteral("pending_operations"), options);
    const SqlRows rows = co_await std::move(reading);
    QList<PendingOperation> operations;
    for (const SqlRow& row : rows) {
        // Only a StateError skips the row; any other exception still reaches the caller.
        try {
            operations.append(PendingOperation::fromRow(row));
        } catch (const StateError&) {
            // A damaged row is no earlier movement.
        }
    }
    co_return SaisieRecente::parmi(operations, kind, productId, now);
}

QCoro::Task<QSet<QString>> InventoryRepository::knownSerialNumbers(QString shopId)
{
    auto opening = m_database.database();
    LocalDatabase* db = co_await std::move(opening);
    QueryOptions options;
    options.columns = { QStringLiteral("serial_number") };
    // Neither product nor status is filtered: a number held by another product of the shop, or by
    // a unit no longer in stock, is known too.
    options.where = QStringLiteral("shop_id = ?");
    options.whereArgs = { shopId };
    auto reading = db->query(kSerialUnits, options);
    QSet<QString> serials;
    const SqlRows rows = co_await std::move(reading);
    for (const SqlRow& row : rows)
        serials.insert(row.value(QStringLiteral("serial_number")).toString());
    co_return serials;
}

QCoro::Task<> InventoryRepository::transferStock(QString organizationId, QString originShopId, QString originProductId,
    QString destinationShopId, QString destinationProductId, double quantity, std::optional<QString> note,
    QString clientOperationId)
{
    // A transfer is posted at once and is not queued, so it asks for the connection before doing
    // anything else.
    auto guarding = requireConnection(*m_connectivity, QStringLiteral("effectuer un transfert de stock"));
    co_await std::move(guarding);
    // Creations of either product still waiting in the queue go first. The body is built only
    // after this await, since currentId must be asked once the creations have been sent. The shop
    // ids are used as given.
    auto creating = m_queue.sendCreationsFirst(
        { Enregistrement::produit + originProductId, Enregistrement::produit + destinationProductId });
    co_await std::move(creating);
    QJsonObject body {
        { QStringLiteral("originShopId"), originShopId },
        { QStringLiteral("originProductId"), currentId(originProductId) },
        { QStringLiteral("destinationShopId"), destinationShopId },
        { QStringLiteral("destinationProductId"), currentId(destinationProductId) },
        { QStringLiteral("quantity"), quantity },
        { QStringLiteral("clientOperationId"), clientOperationId },
    };
    insererSiDonnee(body, "note", note);
    auto posting
        = m_api.post(apiPath(u"organizations", organizationId) + QStringLiteral("/stock-transfers"), QJsonValue(body));
    co_await std::move(posting);
}

// --- Reads ---

QString InventoryRepository::cleDeLHistorique(const QString& shopId)
{
    // Saving, reading and cachedMovements must all use this key; the shop id in it keeps one
    // shop's history from replacing another's.
    return QStringLiteral("stock_movements:") + shopId;
}

QCoro::Task<CachedResult<QList<StockMovement>>> InventoryRepository::listMovements(QString shopId)
{
    auto online = m_connectivity->hasConnection();
    if (co_await std::move(online)) {
        // Filled only when the read, the decoding and the save have all succeeded. co_await is not
        // allowed in a catch handler, so the handler leaves this empty and the cached copy is read
        // after it.
        std::optional<QList<StockMovement>> fresh;
        QDateTime readAt;
        try {
            auto reading = m_api.get(shopPath(shopId, QStringLiteral("/stock/movements")));
            const ApiResponse answer = co_await std::move(reading);
            // Decoded before it replaces the copy: a malformed answer never destroys the last good one.
            const QList<StockMovement> decoded = StockMovement::listFromJson(tableauDe(answer.data));
            readAt = m_clock.now();
            // The raw answer is saved, without the catalogue's names: they are looked up again at
            // each reading, so the copy follows a product that is renamed.
            auto saving = m_cache.save(cleDeLHistorique(shopId), QJsonObject { { kMovements, answer.data } });
            co_await std::move(saving);
            fresh = decoded;
        } catch (...) {
            // Read as if offline.
        }
        if (fresh) {
            auto naming = avecLesNomsDuCatalogue(shopId, *fresh);
            QList<StockMovement> named = co_await std::move(naming);
            co_return CachedResult<QList<StockMovement>> { std::move(named), readAt, false };
        }
    }
    auto reading = m_cache.read(cleDeLHistorique(shopId));
    const std::optional<CachedSnapshot> snapshot = co_await std::move(reading);
    // Reached offline and also after a failed request. A shop whose saved history is empty has a
    // snapshot and gets an empty list, not this error.
    if (!snapshot)
        throw StateError(
            QStringLiteral("Hors ligne : aucun historique de mouvements de stock en cache pour cette boutique."));
    auto decoding = decoderLaCopie(shopId, *snapshot);
    QList<StockMovement> kept = co_await std::move(decoding);
    // The last flag tells the screen that the list comes from the copy, and syncedAt from when;
    // the server's answer above carries false.
    co_return CachedResult<QList<StockMovement>> { std::move(kept), snapshot->syncedAt, true };
}

// The snapshot is taken by reference, so the caller must keep it alive until this task has ended.
QCoro::Task<QList<StockMovement>> InventoryRepository::decoderLaCopie(QString shopId, const CachedSnapshot& snapshot)
{
    auto naming
        = avecLesNomsDuCatalogue(shopId, StockMovement::listFromJson(tableauDe(snapshot.payload.value(kMovements))));
    co_return co_await std::move(naming);
}

QCoro::Task<std::optional<QList<StockMovement>>> InventoryRepository::cachedMovements(QString shopId)
{
    // The decoder runs after this function has returned: it keeps its own copy of shopId, and the
    // repository must still exist.
    return vueGardeeSansEchec<QList<StockMovement>>(m_cache.read(cleDeLHistorique(shopId)),
        [this, shopId](const CachedSnapshot& snapshot) { return decoderLaCopie(shopId, snapshot); });
}

QCoro::Task<QList<StockMovement>> InventoryRepository::avecLesNomsDuCatalogue(
    QString shopId, QList<StockMovement> movements)
{
    // When each movement already has a name, or there are no movements, the catalogue is not read.
    if (std::all_of(movements.cbegin(), movements.cend(), [](const StockMovement& m) { return m.productName; }))
        co_return movements;
    QHash<QString, QString> names;
    bool usable = true;
    try {
        auto opening = m_database.database();
        LocalDatabase* db = co_await std::move(opening);
        QueryOptions options;
        options.columns = { QStringLiteral("id"), QStringLiteral("name") };
        options.where = QStringLiteral("shop_id = ?");
        options.whereArgs = { shopId };
        auto reading = db->query(QStringLiteral("products"), options);
        const SqlRows rows = co_await std::move(reading);
        for (const SqlRow& row : rows) {
            const QVariant id = row.value(QStringLiteral("id"));
            const QVariant name = row.value(QStringLiteral("name"));
            // A single id or name that is not text, a null included, discards the whole lookup,
            // and the movements are then returned with the names they came with.
            usable = usable && id.typeId() == QMetaType::QString && name.typeId() == QMetaType::QString;
            names.insert(id.toString(), name.toString());
        }
    } catch (...) {
        usable = false;
    }
    if (!usable)
        co_return movements;
    for (StockMovement& m : movements) {
        // A name sent by the server is kept even if the catalogue's differs. A product absent from
        // the catalogue leaves its movement without a name.
        if (!m.productName && names.contains(m.productId))
            m.productName = names.value(m.productId);
    }
    co_return movements;
}

QCoro::Task<QList<Product>> InventoryRepository::listLowStock(QString shopId)
{
    auto online = m_connectivity->hasConnection();
    // These alerts have no local copy, so being offline is an error here, as is a failed request.
    if (!co_await std::move(online))
        throw StateError(QStringLiteral("Hors ligne : impossible de charger les alertes de stock bas."));
    auto reading = m_api.get(shopPath(shopId, QStringLiteral("/products/low-stock")));
    const ApiResponse answer = co_await std::move(reading);
    co_return listeDe<Product>(answer.data, &Product::fromJson);
}

QCoro::Task<QList<SerialUnit>> InventoryRepository::availableSerialUnits(QString shopId, QString productId)
{
    std::optional<QList<SerialUnit>> fresh;
    try {
        auto online = m_connectivity->hasConnection();
        if (co_await std::move(online)) {
            auto reading = m_api.get(shopPath(
                shopId, QStringLiteral("/products/") + apiSegment(productId) + QStringLiteral("/serial-units")));
            const ApiResponse answer = co_await std::move(reading);
            const QList<SerialUnit> units = listeDe<SerialUnit>(answer.data, &SerialUnit::fromJson);
            // The answer is stored before it is returned. If that write fails, fresh stays empty
            // and the local rows answer, just as after a network failure.
            auto replacing = replaceLocalUnits(shopId, productId, units);
            fresh = co_await std::move(replacing);
        }
    } catch (...) {
        fresh.reset(); // the device's copy answers
    }
    QList<SerialUnit> units;
    if (fresh) {
        units = *fresh;
    } else {
        auto local = localSerialUnits(shopId, productId);
        units = co_await std::move(local);
    }
    // A unit sold by a sale still waiting to be sent has left the shop: neither for sale nor expected in a count.
    QSet<QString> sold;
    try {
        // The types asked for here go beyond stock movements, as the sold numbers come from sales.
        // With units A, B and C read and B in an unsent sale of this product, A and C are
        // returned.
        auto listing = m_queue.pendingOperations(shopId, typesDesGestesDeStock());
        sold = numerosVendusEnAttente(co_await std::move(listing), productId);
    } catch (...) {
        // The read of the units never fails: without the queue, the units as read.
    }
    units.removeIf([&sold](const SerialUnit& unit) { return sold.contains(unit.serialNumber); });
    co_return units;
}

QCoro::Task<QList<SerialUnit>> InventoryRepository::replaceLocalUnits(
    QString shopId, QString productId, QList<SerialUnit> units)
{
    // A unit received on this device whose entry has not reached the server yet is not in its list.
    auto listing = unsentMovements(shopId);
    // Read before the transaction, which then works on a fixed set of awaited numbers.
    const QSet<QString> awaited = numerosDesEntreesEnAttente(co_await std::move(listing), productId);
    QList<QVariantMap> rows;
    QSet<QString> fromServer;
    for (const SerialUnit& unit : std::as_const(units)) {
        rows.append(unit.toRow());
        fromServer.insert(unit.serialNumber);
    }
    // The start of the ids given to units received on this device; the shop and the serial number
    // complete it, which is how the transaction tells them from the server's rows.
    const QString localPrefix = SerialUnit::prefixeLocal() + shopId + QLatin1Char('-');
    auto opening = m_database.database();
    LocalDatabase* db = co_await std::move(opening);
    auto writing = db->transaction([=](SqlExecutor& sql) {
        QueryOptions options;
        options.where = QStringLiteral("shop_id = ? AND product_id = ?");
        options.whereArgs = { shopId, productId };
        options.orderBy = QStringLiteral("recorded_at ASC");
        QList<SerialUnit> kept;
        for (const SqlRow& row : sql.query(kSerialUnits, options)) {
            const QString id = row.value(QStringLiteral("id")).toString();
            const QString serial = row.value(QStringLiteral("serial_number")).toString();
            // All three conditions are needed. A local S1 with an unsent entry, absent from the
            // answer, is kept; S2, which the server now lists, is removed and replaced by the
            // server's row; S3, whose entry is no longer waiting, is removed because the server
            // does not list it.
            if (id == localPrefix + serial && awaited.contains(serial) && !fromServer.contains(serial)) {
                kept.append(SerialUnit::fromRow(row));
                continue;
            }
            sql.remove(kSerialUnits, QStringLiteral("id = ?"), { id });
        }
        // Inserted after the removals, in the same transaction, so a reader does not find the
        // product with its old rows gone and the new ones missing.
        for (const QVariantMap& row : rows)
            sql.insert(kSerialUnits, row, ConflictRule::Replace);
        return kept;
    });
    const QList<SerialUnit> kept = co_await std::move(writing);
    // The server's units come first, then the kept ones, oldest first; the serial test above
    // prevents a number from appearing in both parts.
    co_return units + kept;
}

QCoro::Task<QList<SerialUnit>> InventoryRepository::localSerialUnits(QString shopId, QString productId)
{
    // The status filter matters here: the table may also hold units that are no longer in stock,
    // and these must not be offered when the local copy answers.
    return lignesDecodees<SerialUnit>(m_database, kSerialUnits,
        QStringLiteral("shop_id = ? AND product_id = ? AND status = ?"),
        { shopId, productId, QString::fromLatin1(SerialUnit::enStock) }, QStringLiteral("recorded_at ASC"));
}

// --- Counting progress ---

QCoro::Task<> InventoryRepository::recordCountProgress(
    QString shopId, QString category, QString productId, double countedQuantity, double systemQuantity)
{
    auto opening = m_database.database();
    LocalDatabase* db = co_await std::move(opening);
    // Writes the progress only, and no movement: the count itself has to be queued separately. The
    // stock expected at the time is kept beside the figure counted, so the gap can still be shown
    // later, for example 10 expected and 7 counted.
    auto writing = db->insert(kCountProgress,
        {
            { QStringLiteral("shop_id"), shopId },
            { QStringLiteral("category"), category },
            { QStringLiteral("product_id"), productId },
            { QStringLiteral("system_quantity"), systemQuantity },
            { QStringLiteral("counted_quantity"), countedQuantity },
            { QStringLiteral("counted_at"), localIsoText(m_clock.now()) },
        },
        ConflictRule::Replace);
    co_await std::move(writing);
}

QCoro::Task<QList<CountProgressEntry>> InventoryRepository::countProgressForCategory(QString shopId, QString category)
{
    // Rows come back in no set order, since no sort is given here.
    return lignesDecodees<CountProgressEntry>(
        m_database, kCountProgress, QStringLiteral("shop_id = ? AND category = ?"), { shopId, category });
}

QCoro::Task<> InventoryRepository::clearCountProgress(QString shopId, QString category)
{
    auto opening = m_database.database();
    LocalDatabase* db = co_await std::move(opening);
    // Forgets the progress of this category only; adjustments already queued from those counts
    // stay in the queue and are still sent.
    auto removing = db->remove(kCountProgress, QStringLiteral("shop_id = ? AND category = ?"), { shopId, category });
    co_await std::move(removing);
}
