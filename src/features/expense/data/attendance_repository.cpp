/*
 * Reads, records and corrects staff attendance for a shop. Clock-ins and clock-outs go through the
 * sync queue and are posted later by envoyer, while corrections and manual additions need a
 * connection and go straight to the server. A month that is read gets the operations still queued
 * laid over it, so a clock-in shows before it is sent. Server answers to writes are filed into the
 * cached month.
 */
#include "features/expense/data/attendance_repository.h"

#include "core/local_db/local_time_text.h"
#include "core/network/api_client.h"
#include "core/network/api_path.h"
#include "core/network/reponse_serveur.h"
#include "core/sync/sync_queue_service.h"
#include "features/expense/domain/expense_payloads.h"
#include "platform/errors/app_errors.h"

#include <QJsonArray>
#include <QUuid>

const QString AttendanceRepository::typeDebut = attendanceStartedPayload.operationType();
const QString AttendanceRepository::typeFin = attendanceEndedPayload.operationType();

namespace {

// 57600 seconds are 16 hours. The test is strict: a clock-in queued at 06:00 is still running at
// 22:00:00 and unfinished one second later.
constexpr qint64 secondesAvantNonTerminee = 57600;

QString chemin(const QString& shopId)
{
    return apiPath(u"shops", shopId) + QStringLiteral("/attendance");
}

// An absent instant becomes an explicit JSON null, so the key stays in the body. Others lose their
// milliseconds and are written in UTC: 08:30 at UTC+1 gives "07:30:00Z".
QJsonValue enUtc(const std::optional<QDateTime>& instant)
{
    if (!instant)
        return QJsonValue(QJsonValue::Null);
    return instant->toUTC().toString(Qt::ISODate);
}

} // namespace

AttendanceRepository::AttendanceRepository(ApiClient& api, SessionStore& session,
    std::function<void()> prevenirLesEcrans, SyncQueueService* queue, Clock& clock, DatabaseHelper& database)
    : DepotDuPersonnel(api, session, std::move(prevenirLesEcrans), queue, clock, database)
{
}

// For shop "s1" and key "m" the prefix is "attendance:s1:m:". Reads and writes both build their
// key here, so a change of format has to stay in this one place.
QCoro::Task<std::optional<QString>> AttendanceRepository::cleDuCache(QString shopId, QString cle)
{
    return cleDeLUtilisateur(QStringLiteral("attendance:") + shopId + QLatin1Char(':') + cle + QLatin1Char(':'));
}

QCoro::Task<MoisDePresence> AttendanceRepository::mois(QString shopId, QString cle)
{
    const std::optional<QString> cleCache = co_await cleDuCache(shopId, cle);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("month"), cle);
    // The callback's parsed month is discarded, so it can only matter by throwing on a body that
    // does not parse.
    auto reading = moisLuOuGarde(
        cleCache, [shopId]() -> QString { return chemin(shopId); }, query,
        [](const QJsonObject& mois) { MoisDePresence::fromJson(mois); });
    const QJsonObject reponse = co_await std::move(reading);
    MoisDePresence lu = MoisDePresence::fromJson(reponse);
    // Queued operations are added after the read, on the parsed copy, so they do not end up in the
    // JSON that was read.
    co_return co_await superposer(shopId, std::move(lu));
}

// Any exception, whether from the cache, the parsing or the overlay, gives nullopt, so callers
// need no error handling of their own.
QCoro::Task<std::optional<MoisDePresence>> AttendanceRepository::moisEnCache(QString shopId, QString cle)
{
    try {
        const std::optional<QString> cleCache = co_await cleDuCache(shopId, cle);
        const QJsonObject garde = co_await moisGardeOuEchec(cleCache);
        MoisDePresence lu = MoisDePresence::fromJson(garde);
        co_return co_await superposer(shopId, std::move(lu));
    } catch (...) {
        co_return std::nullopt;
    }
}

// Replays the queue in the order it is returned. An end only closes a row already in the list, so
// a queued start must come before its own end: start 08:00 then end 17:00 under one id gives one
// finished row.
QCoro::Task<MoisDePresence> AttendanceRepository::superposer(QString shopId, MoisDePresence mois)
{
    const QList<PendingOperation> operations = co_await m_queue.activePendingOperations(shopId);
    const std::optional<QString> userId = co_await utilisateurConnecte();
    const QDateTime maintenant = m_clock.now();
    QList<JourneeDePresence> jours = mois.records;
    for (const PendingOperation& operation : operations) {
        const std::optional<AttendancePayload> started = attendanceStartedPayload.tryRead(operation);
        const std::optional<AttendancePayload> ended = attendanceEndedPayload.tryRead(operation);
        const std::optional<AttendancePayload>& day = started ? started : ended;
        if (!day || day->id.isEmpty())
            continue;
        const QString& id = day->id;
        const QDateTime creation = operation.createdAt.toLocalTime();
        if (started) {
            // Only the signed-in user's own clock-ins are theirs to see.
            const QString auteur = started->userId.value_or(QString());
            // With no signed-in user or no recorded author the clock-in stays hidden. Its later
            // end then finds no row to close.
            if (!userId || auteur.isEmpty() || auteur != *userId)
                continue;
            const bool connu
                = std::any_of(jours.cbegin(), jours.cend(), [&](const JourneeDePresence& j) { return j.id == id; });
            // A known id means the month already holds this day, and adding it again would show it
            // twice. The month is taken from the local creation time, so a clock-in just after
            // midnight on the 1st belongs to the new month.
            if (connu || ::moisDe(creation) != mois.month)
                continue;
            JourneeDePresence jour;
            jour.id = id;
            jour.employeeName = QStringLiteral("Moi");
            jour.startedAt = creation;
            jour.etat = creation.secsTo(maintenant) > secondesAvantNonTerminee ? EtatPresence::nonTerminee
                                                                               : EtatPresence::enCours;
            jour.enAttente = true;
            // Prepending puts the latest queued clock-in on top.
            jours.prepend(jour);
        } else {
            for (JourneeDePresence& jour : jours) {
                // A day that already has an end keeps it; the queued one does not overwrite it.
                if (jour.id == id && !jour.endedAt)
                    jour = jour.terminee(creation);
            }
        }
    }
    // The current day is held apart from the records, so the loop above has not touched it and a
    // queued end must be applied here too.
    if (mois.current) {
        for (const PendingOperation& operation : operations) {
            const std::optional<AttendancePayload> ended = attendanceEndedPayload.tryRead(operation);
            if (ended && !mois.current->endedAt && ended->id == mois.current->id)
                mois.current = mois.current->terminee(operation.createdAt.toLocalTime());
        }
    }
    mois.records = jours;
    co_return mois;
}

// The id is made on the device, so the day can be shown, and its end queued, before the server has
// answered.
QCoro::Task<> AttendanceRepository::commencer(QString shopId)
{
    const std::optional<QString> userId = co_await utilisateurConnecte();
    // The recording user stays with the clock-in (never sent) so that no other user of the device sees it.
    const AttendancePayload payload { QUuid::createUuid().toString(QUuid::WithoutBraces), userId.value_or(QString()) };
    co_await m_queue.enqueue(attendanceStartedPayload, payload, shopId);
    envoyerSansAttendre();
}

QCoro::Task<> AttendanceRepository::terminer(QString shopId, QString id)
{
    const AttendancePayload payload { id, std::nullopt };
    co_await m_queue.enqueue(attendanceEndedPayload, payload, shopId);
    envoyerSansAttendre();
}

// envoyer treats whatever is not a start as an end, so a further type listed here needs its own
// branch there.
QStringList AttendanceRepository::typesEnvoyes() const
{
    return { typeDebut, typeFin };
}

QCoro::Task<> AttendanceRepository::envoyer(PendingOperation operation)
{
    const bool debut = attendanceStartedPayload.holds(operation);
    const QString id = (debut ? attendanceStartedPayload.read(operation) : attendanceEndedPayload.read(operation)).id;
    // Sends how long the operation has waited rather than a clock time: one queued five minutes
    // ago sends 300.
    const qint64 attente = operation.queuedSeconds(m_clock);
    // An end names its day in the path; a start has no path of its own yet and carries its id in
    // the body.
    const QString path = chemin(operation.shopId)
        + (debut ? QStringLiteral("/start") : QString(QLatin1Char('/') + apiSegment(id) + QStringLiteral("/end")));
    QJsonObject corps { { QStringLiteral("queuedSeconds"), attente } };
    if (debut)
        corps.insert(QStringLiteral("id"), id);
    const ApiResponse answer = co_await m_api.post(path, corps);
    co_await memoriserSansEchec(operation.shopId, answer.data);
}

// The server has already accepted the write when this runs. Letting a cache error out would make
// envoyer, corriger or ajouter look failed although the change was made.
QCoro::Task<> AttendanceRepository::memoriserSansEchec(QString shopId, QJsonValue jour)
{
    try {
        if (jour.isObject())
            co_await memoriser(shopId, jour.toObject());
    } catch (...) {
    }
}

QCoro::Task<> AttendanceRepository::memoriser(QString shopId, QJsonObject jour)
{
    // The day's own start picks the cached month, not today's date. Without a readable start
    // nothing is filed.
    const std::optional<QString> mois = moisDeLInstant(jour, QStringLiteral("startedAt"));
    if (!mois)
        co_return;
    const std::optional<QString> cleCache = co_await cleDuCache(shopId, *mois);
    co_await rangerDansLeMois(cleCache, QStringLiteral("records"), jour, true);
}

// Not queued: the connection is required before anything is built. A missing end is sent as null,
// not omitted. id and shopId are both plain strings, so swapping them would still compile.
QCoro::Task<> AttendanceRepository::corriger(
    QDateTime debut, std::optional<QDateTime> fin, QString id, std::optional<QString> note, QString shopId)
{
    const QString horsLigne = QStringLiteral("Impossible de corriger des horaires sans connexion.");
    co_await exigerLaConnexion(horsLigne);
    const QString path = chemin(shopId) + QLatin1Char('/') + apiSegment(id);
    const QJsonObject corps { { QStringLiteral("startedAt"), enUtc(debut) }, { QStringLiteral("endedAt"), enUtc(fin) },
        { QStringLiteral("note"), texteOuNul(noteNettoyee(note)) } };
    const ApiResponse answer = co_await m_api.put(path, corps);
    co_await memoriserSansEchec(shopId, answer.data);
}

QCoro::Task<> AttendanceRepository::ajouter(
    QDateTime debut, QString employeeId, std::optional<QDateTime> fin, std::optional<QString> note, QString shopId)
{
    const QString horsLigne = QStringLiteral("Impossible d’ajouter une présence sans connexion.");
    co_await exigerLaConnexion(horsLigne);
    const QJsonObject corps { { QStringLiteral("employeeId"), employeeId },
        { QStringLiteral("startedAt"), enUtc(debut) }, { QStringLiteral("endedAt"), enUtc(fin) },
        { QStringLiteral("note"), texteOuNul(noteNettoyee(note)) } };
    // Unlike a clock-in, no id is sent; the day filed in the cache is the one the server returns.
    const ApiResponse answer = co_await m_api.post(chemin(shopId), corps);
    co_await memoriserSansEchec(shopId, answer.data);
}
