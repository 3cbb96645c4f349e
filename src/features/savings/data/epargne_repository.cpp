/*
 * Reads, records and cancels the savings of a shop, with a raw JSON snapshot per shop as the state
 * its methods share. A read asks the server first, replaces the snapshot, falls back on it when
 * that fails, and then lays the queued entries over the result. A new entry goes to the queue
 * only; when it is sent, the server's answer is merged into the snapshot. A cancel skips the
 * queue, posts at once and merges its answer the same way. Queued entries are never written into
 * the snapshot: they are added again at each read, so they vanish from the view once they leave
 * the queue.
 */
#include "features/savings/data/epargne_repository.h"

#include "core/local_db/copie_sans_echec.h"
#include "core/network/api_client.h"
#include "core/network/api_path.h"
#include "core/network/connectivity_service.h"
#include "core/network/reponse_serveur.h"
#include "core/sync/sync_queue_service.h"
#include "features/catalog/domain/import_names.h"
#include "features/savings/domain/fusion_epargne.h"
#include "platform/errors/app_errors.h"

#include <QUuid>

// Arguments of awaited calls are named locals: GCC 12 destroys the temporaries of a co_await expression
// twice when the awaited task throws.

namespace {

// The snapshot is an object with this single key. Both saves and brutGarde must use the same one,
// or the copy reads as missing.
const QString kOverview = QStringLiteral("overview");
// Thrown when no copy is kept and the server gave none, offline or after a failed request. An
// answer that could not be decoded throws its own error instead.
const QString pasEncoreGardees = QStringLiteral(
    "Vos cotisations ne sont pas encore gardées sur cet appareil. Connectez-vous une fois pour les charger.");

// A queued entry as the overview shows it until the server has it; none when it carries no identifier.
std::optional<MouvementEpargne> mouvementEnAttente(const PendingOperation& operation, const QString& currency)
{
    // Without an identifier the entry could not be compared with what the server already lists,
    // and might be counted twice.
    const std::optional<SavingsEntryPayload> p = savingsEntryPayload.tryRead(operation);
    if (!p || p->clientEntryId.isEmpty())
        return std::nullopt;
    MouvementEpargne m;
    // superposer compares this id with the identifiers the server lists, so it has to be the one
    // sent with the entry.
    m.id = p->clientEntryId;
    m.sens = sensEpargneDepuisJson(QJsonValue(p->direction));
    m.institution = p->institution;
    m.amount = p->amount;
    // The payload carries no currency, so the entry takes that of the overview it is laid over.
    m.currency = currency;
    m.recordedAt = operation.createdAt.toLocalTime();
    m.note = p->note;
    m.fromTill = p->fromTill;
    m.openingBalance = p->openingBalance;
    m.enAttente = true;
    return m;
}

} // namespace

EpargneRepository::EpargneRepository(ApiClient& api, SyncQueueService& queue, std::function<void()> prevenirLesEcrans,
    Clock& clock, DatabaseHelper& database)
    : DepotHorsLigne(typeDOperation, api, queue, std::move(prevenirLesEcrans), clock, database)
{
}

QString EpargneRepository::cleDuCache(const QString& shopId)
{
    return QStringLiteral("savings:") + shopId;
}

// One address both reads the overview (GET) and records an entry (POST); annuler extends it with
// the movement and "/cancel".
QString EpargneRepository::chemin(const QString& shopId)
{
    return apiPath(u"shops", shopId) + QStringLiteral("/savings");
}

// The first block fills `lue` from the server, the second from the device if that did not work.
// The fallback stands outside the handlers because C++ does not allow co_await inside a catch
// block.
QCoro::Task<VueEpargne> EpargneRepository::vue(QString shopId)
{
    std::optional<VueEpargne> lue;
    std::exception_ptr conversion;
    auto online = m_connectivity->hasConnection();
    if (co_await std::move(online)) {
        co_await m_passe.attendreLaFin(m_clock);
        // Whatever fails here leads to the kept copy, unless `lue` is already set: when only the
        // save fails, the fresh answer is still the one returned.
        try {
            auto reading = m_api.get(chemin(shopId));
            const ApiResponse answer = co_await std::move(reading);
            const QJsonObject overview = objetDe(answer.data);
            // Decoded before it replaces the snapshot: a malformed answer never destroys the last good copy.
            try {
                lue = VueEpargne::fromJson(overview);
            } catch (...) {
                // The outer handler swallows the error, so it is set aside here for the case where
                // no copy can replace the answer.
                conversion = std::current_exception();
                throw;
            }
            // The answer is kept as received, not as decoded: the merges work on this JSON, and
            // keys the decoder does not know survive.
            auto saving = m_cache.save(cleDuCache(shopId), QJsonObject { { kOverview, overview } });
            co_await std::move(saving);
        } catch (...) {
            // Read as if offline.
        }
    }
    if (!lue) {
        auto keeping = brutGarde(shopId);
        const std::optional<QJsonObject> kept = co_await std::move(keeping);
        if (!kept) {
            // The server did answer, so advice to connect once would mislead; the decoding error
            // is passed on instead.
            if (conversion)
                std::rethrow_exception(conversion);
            throw StateError(pasEncoreGardees);
        }
        // A kept copy that cannot be decoded throws to the caller here, whereas vueEnCache returns
        // none.
        lue = VueEpargne::fromJson(*kept);
    }
    auto overlaying = superposer(shopId, *lue);
    co_return co_await std::move(overlaying);
}

QCoro::Task<std::optional<VueEpargne>> EpargneRepository::vueEnCache(QString shopId)
{
    // The lambda can run after this function has returned, so it owns its shopId. It also holds
    // `this`, so the repository must outlive the returned task.
    return vueGardeeSansEchec<VueEpargne>(brutGarde(shopId),
        [this, shopId](const QJsonObject& kept) { return superposer(shopId, VueEpargne::fromJson(kept)); });
}

QCoro::Task<std::optional<QJsonObject>> EpargneRepository::brutGarde(QString shopId)
{
    return objetGarde(cleDuCache(shopId), kOverview);
}

QCoro::Task<VueEpargne> EpargneRepository::superposer(QString shopId, VueEpargne vue)
{
    // An entry can be listed by the server and still be queued, for instance when the answer to
    // its post was lost. If the server lists id "s1" with clientEntryId "c1" and the queue still
    // holds "c1", both identifiers are known and the queued one is skipped, so its amount counts
    // once.
    QSet<QString> known;
    for (const MouvementEpargne& m : vue.recent) {
        known.insert(m.id);
        if (m.clientEntryId)
            known.insert(*m.clientEntryId);
    }
    auto listing = m_queue.activePendingOperations(shopId);
    const QList<PendingOperation> operations = co_await std::move(listing);
    QList<MouvementEpargne> queued;
    for (const PendingOperation& operation : operations) {
        // The queue holds other kinds of operations of the shop too.
        if (!savingsEntryPayload.holds(operation))
            continue;
        const std::optional<MouvementEpargne> m = mouvementEnAttente(operation, vue.currency());
        if (m && !known.contains(m->id))
            queued.append(*m);
    }
    co_return vue.avecEnAttente(queued);
}

QCoro::Task<> EpargneRepository::enregistrer(QString shopId, SensEpargne sens, QString institution, double amount,
    QString note, bool fromTill, bool openingBalance)
{
    // Checked before anything reaches the queue, so a contradictory entry is never stored.
    if (openingBalance && sens != SensEpargne::cotisation)
        throw ArgumentError(QStringLiteral("Une reprise est toujours un montant déjà placé, jamais un retrait."));
    const QString trimmedNote = note.trimmed();
    SavingsEntryPayload payload;
    // Drawn once and stored with the entry, so each new attempt to send it carries the same
    // identifier. Calling this method twice makes two separate movements.
    payload.clientEntryId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    payload.direction = codeDuSens(sens);
    payload.institution = normaliser(institution);
    payload.amount = amount;
    // A note of spaces only is trimmed to nothing and stays absent, which lets corpsDEnvoi drop
    // the key.
    if (!trimmedNote.isEmpty())
        payload.note = trimmedNote;
    // An opening balance was placed before the shop was followed, so it never touches the till,
    // even if the caller passes fromTill as true.
    payload.fromTill = fromTill && !openingBalance;
    payload.openingBalance = openingBalance;
    auto queuing = m_queue.enqueue(savingsEntryPayload, payload, shopId);
    co_await std::move(queuing);
    // Started, not awaited: the entry already shows from the queue.
    envoyerSansAttendre();
}

QJsonObject EpargneRepository::corpsDEnvoi(const PendingOperation& operation, const Clock& clock)
{
    // The payload as declared, the note only when there is one.
    QJsonObject body = savingsEntryPayload.read(operation).toJson();
    if (body.value(QStringLiteral("note")).isNull())
        body.remove(QStringLiteral("note"));
    // Worked out at each send and not stored in the queue, so a later attempt carries the longer
    // wait.
    body.insert(QStringLiteral("queuedSeconds"), double(operation.queuedSeconds(clock)));
    return body;
}

// A failed post throws out of here to the sending pass. memoriser swallows its own errors, so an
// entry the server accepted never looks refused because the local copy could not be updated.
QCoro::Task<> EpargneRepository::envoyer(PendingOperation operation)
{
    auto posting = m_api.post(chemin(operation.shopId), QJsonValue(corpsDEnvoi(operation, m_clock)));
    const ApiResponse answer = co_await std::move(posting);
    auto keeping = memoriser(operation.shopId, answer.data, fusionnerUnMouvementAccepte);
    co_await std::move(keeping);
}

QCoro::Task<> EpargneRepository::annuler(QString shopId, QString movementId)
{
    // Checked first because a cancel is not queued: without a connection nothing would carry it
    // later.
    auto online = m_connectivity->hasConnection();
    if (!co_await std::move(online))
        throw StateError(QStringLiteral("Impossible d’annuler sans connexion."));
    auto posting = m_api.post(chemin(shopId) + QLatin1Char('/') + apiSegment(movementId) + QStringLiteral("/cancel"));
    const ApiResponse answer = co_await std::move(posting);
    auto keeping = memoriser(shopId, answer.data, fusionnerUneAnnulation);
    co_await std::move(keeping);
}

QCoro::Task<> EpargneRepository::memoriser(
    QString shopId, QJsonValue answer, std::function<QJsonObject(const QJsonObject&, const QJsonObject&)> merge)
{
    // An answer that is not an object has no movement to merge; the snapshot stays as it is.
    if (!answer.isObject())
        co_return;
    try {
        auto keeping = brutGarde(shopId);
        const std::optional<QJsonObject> kept = co_await std::move(keeping);
        // A snapshot made from this one movement would pass for the whole overview, so none is
        // created.
        if (!kept)
            co_return;
        const QJsonObject merged = merge(*kept, answer.toObject());
        auto saving = m_cache.save(cleDuCache(shopId), QJsonObject { { kOverview, merged } });
        co_await std::move(saving);
    } catch (...) {
        // The next successful read puts the copy right.
    }
}
