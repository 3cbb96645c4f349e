/*
 * Reads leave years and pending requests, keeping copies on the device, and sends the decisions
 * and requests that change them. Year reads go through objetLuOuGarde under a key from cle, while
 * demandes does its own fetch, keep and fallback. Each write first awaits exigerPour, then calls
 * the server. Writes that make a kept copy stale, such as deciding on a request or proposing a
 * leave, forget that copy only once the server has answered.
 */
#include "features/expense/data/leave_repository.h"

#include "core/network/api_client.h"
#include "core/network/api_path.h"
#include "core/network/reponse_serveur.h"
#include "features/expense/domain/attendance.h"
#include "platform/errors/app_errors.h"

#include <QJsonArray>

namespace {

// Names under which copies are stored. Writing and reading must use the same one, or a kept copy
// is no longer found.
const QString membreAnnee = QStringLiteral("leaves");
const QString membreDemandes = QStringLiteral("pending");

} // namespace

const QString LeaveRepository::anneeNonGardee
    = QStringLiteral("Cette année n’est pas gardée sur cet appareil. Connectez-vous une fois pour la charger.");

namespace {

QString organisation(const QString& organizationId)
{
    return apiPath(u"organizations", organizationId);
}

QString boutique(const QString& shopId)
{
    return apiPath(u"shops", shopId);
}

// Shared by poser and proposer, so both send a leave in the same shape. The number of days comes
// from the caller and is not computed from the dates. The note is trimmed, and one made only of
// spaces is left out of the body.
QJsonObject corpsDuConge(const QDate& debut, const QDate& fin, double days, const QString& note)
{
    QJsonObject corps { { QStringLiteral("startDate"), jourDe(debut) }, { QStringLiteral("endDate"), jourDe(fin) },
        { QStringLiteral("days"), days } };
    const QString nette = note.trimmed();
    if (!nette.isEmpty())
        corps.insert(QStringLiteral("note"), nette);
    return corps;
}

QList<DemandeDeConge> decoderDemandes(const QJsonArray& liste)
{
    return listeDe<DemandeDeConge>(QJsonValue(liste), &DemandeDeConge::fromJson);
}

} // namespace

LeaveRepository::LeaveRepository(ApiClient& api, SessionStore& session, Clock& clock, DatabaseHelper& database)
    : LecteurDuPersonnel(api, session, clock, database)
{
}

// For shop S1 in 2024, the shop view uses "leaves:S1:2024" and the own view starts from
// "leaves-mine:S1:2024:". The result can be empty, which oublierMonAnnee checks before using it.
QCoro::Task<std::optional<QString>> LeaveRepository::cle(QString shopId, int year, bool mine)
{
    const QString suite = QLatin1Char(':') + shopId + QLatin1Char(':') + QString::number(year);
    return cleDeCopie(mine, QStringLiteral("leaves") + suite, QStringLiteral("leaves-mine") + suite + QLatin1Char(':'));
}

// The pending list is kept per shop, with no year in its key: one copy covers all the requests
// waiting there.
QString LeaveRepository::cleDemandes(const QString& shopId)
{
    return QStringLiteral("leaves-pending:") + shopId;
}

QCoro::Task<AnneeDeConges> LeaveRepository::annee(QString organizationId, QString shopId, int year, bool mine)
{
    const std::optional<QString> cleCache = co_await cle(shopId, year, mine);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("year"), QString::number(year));
    // The own route has the shop in its path; the organization route receives it as a filter.
    if (!mine)
        query.addQueryItem(QStringLiteral("shopId"), shopId);
    const auto chemin = [mine, shopId, organizationId]() -> QString {
        return mine ? boutique(shopId) + QStringLiteral("/leaves/mine")
                    : organisation(organizationId) + QStringLiteral("/leaves");
    };
    // The lambda's result is dropped: decoding here only gives fromJson the chance to throw. The
    // object is decoded again below for the caller.
    auto reading = objetLuOuGarde(cleCache, membreAnnee, anneeNonGardee, chemin, query,
        [](const QJsonObject& annee) { AnneeDeConges::fromJson(annee); });
    const QJsonObject reponse = co_await std::move(reading);
    co_return AnneeDeConges::fromJson(reponse);
}

// Never asks the server. A missing copy, a failed read and a copy that does not decode all give
// none.
QCoro::Task<std::optional<AnneeDeConges>> LeaveRepository::anneeEnCache(QString shopId, int year, bool mine)
{
    try {
        const std::optional<QString> cleCache = co_await cle(shopId, year, mine);
        const std::optional<QJsonObject> garde = co_await objetGarde(cleCache, membreAnnee);
        if (!garde)
            co_return std::nullopt;
        co_return AnneeDeConges::fromJson(*garde);
    } catch (...) {
        co_return std::nullopt;
    }
}

// Tries the server when online, then the kept list. With neither, the result is an empty list
// rather than an error.
QCoro::Task<QList<DemandeDeConge>> LeaveRepository::demandes(QString organizationId, QString shopId)
{
    const bool connecte = co_await enLigne();
    if (connecte) {
        try {
            QUrlQuery query;
            query.addQueryItem(QStringLiteral("shopId"), shopId);
            const QString path = organisation(organizationId) + QStringLiteral("/leaves/pending");
            const ApiResponse answer = co_await m_api.get(path, query);
            // An answer that is not an array is neither decoded nor kept; control goes on to the
            // kept list below.
            if (answer.data.isArray()) {
                // Decoded before being kept: if decoding throws, the previous copy is still there
                // for the fallback.
                QList<DemandeDeConge> lues = decoderDemandes(answer.data.toArray());
                const QString cleGardee = cleDemandes(shopId);
                co_await garderCopie(cleGardee, membreDemandes, answer.data);
                co_return lues;
            }
        } catch (...) {
        }
    }
    const std::optional<QList<DemandeDeConge>> gardees = co_await demandesEnCache(shopId);
    co_return gardees.value_or(QList<DemandeDeConge>());
}

QCoro::Task<std::optional<QList<DemandeDeConge>>> LeaveRepository::demandesEnCache(QString shopId)
{
    try {
        const QString cleGardee = cleDemandes(shopId);
        // Asks for an array explicitly, the same shape that demandes stores.
        const std::optional<QJsonValue> garde = co_await copieGardee(cleGardee, membreDemandes, QJsonValue::Array);
        if (!garde)
            co_return std::nullopt;
        co_return decoderDemandes(garde->toArray());
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<> LeaveRepository::exigerPour(QString action)
{
    // The action's words are joined as they are, without elision.
    return exigerLaConnexion(QStringLiteral("Impossible de ") + action + QStringLiteral(" sans connexion."));
}

// Drops the signed-in user's own copy of the year, so that a later offline read does not show it
// without the change just sent. Without a key there is nothing to drop.
QCoro::Task<> LeaveRepository::oublierMonAnnee(QString shopId, int year)
{
    const std::optional<QString> cleCache = co_await cle(shopId, year, true);
    if (cleCache)
        co_await m_cache.oublier(*cleCache);
}

// The order matters: connection, server, then copy. If the POST throws, the kept pending list
// stays, still showing the request as undecided.
QCoro::Task<> LeaveRepository::accepter(QString organizationId, QString shopId, QString leaveId)
{
    const QString action = QStringLiteral("accepter la demande");
    co_await exigerPour(action);
    const QString path
        = organisation(organizationId) + QStringLiteral("/leaves/") + apiSegment(leaveId) + QStringLiteral("/approve");
    co_await m_api.post(path);
    const QString cleGardee = cleDemandes(shopId);
    co_await m_cache.oublier(cleGardee);
}

QCoro::Task<> LeaveRepository::refuser(QString organizationId, QString shopId, QString leaveId, QString reason)
{
    const QString action = QStringLiteral("refuser la demande");
    co_await exigerPour(action);
    QJsonObject corps;
    const QString nette = reason.trimmed();
    // A blank reason is left out, and the body is then an empty object.
    if (!nette.isEmpty())
        corps.insert(QStringLiteral("reason"), nette);
    const QString path
        = organisation(organizationId) + QStringLiteral("/leaves/") + apiSegment(leaveId) + QStringLiteral("/reject");
    const QJsonValue envoye(corps);
    co_await m_api.post(path, envoye);
    const QString cleGardee = cleDemandes(shopId);
    co_await m_cache.oublier(cleGardee);
}

// Sets the yearly allowance with a PUT on the employee's path; no kept year is dropped here.
QCoro::Task<> LeaveRepository::reglerLeDroit(QString employeeId, QString organizationId, double days)
{
    const QString action = QStringLiteral("régler le droit à congés");
    co_await exigerPour(action);
    const QString path = organisation(organizationId) + QStringLiteral("/employees/") + apiSegment(employeeId)
        + QStringLiteral("/leave-allowance");
    const QJsonObject corps { { QStringLiteral("annualDays"), days } };
    const QJsonValue envoye(corps);
    co_await m_api.put(path, envoye);
}

// Records a leave directly for the employee through the organization, whereas proposer sends a
// request through the shop.
QCoro::Task<> LeaveRepository::poser(
    QDate debut, QString employeeId, QDate fin, QString note, QString organizationId, double days)
{
    const QString action = QStringLiteral("enregistrer un congé");
    co_await exigerPour(action);
    const QString path = organisation(organizationId) + QStringLiteral("/employees/") + apiSegment(employeeId)
        + QStringLiteral("/leaves");
    const QJsonValue corps(corpsDuConge(debut, fin, days, note));
    co_await m_api.post(path, corps);
}

QCoro::Task<> LeaveRepository::proposer(QDate debut, QDate fin, QString note, QString shopId, double days)
{
    const QString action = QStringLiteral("envoyer la demande de congé");
    co_await exigerPour(action);
    const QString path = boutique(shopId) + QStringLiteral("/leaves/propose");
    const QJsonValue corps(corpsDuConge(debut, fin, days, note));
    co_await m_api.post(path, corps);
    // Reached only after the server has accepted the request; the year forgotten is that of the
    // first day.
    co_await oublierMonAnnee(shopId, debut.year());
}

QCoro::Task<> LeaveRepository::annuler(QString organizationId, QString leaveId)
{
    const QString action = QStringLiteral("annuler un congé");
    co_await exigerPour(action);
    const QString path
        = organisation(organizationId) + QStringLiteral("/leaves/") + apiSegment(leaveId) + QStringLiteral("/cancel");
    co_await m_api.post(path);
}

// The caller supplies the year because the leave's identifier alone does not tell which kept copy
// to drop.
QCoro::Task<> LeaveRepository::retirer(QString shopId, QString leaveId, int year)
{
    const QString action = QStringLiteral("retirer la demande");
    co_await exigerPour(action);
    const QString path
        = boutique(shopId) + QStringLiteral("/leaves/") + apiSegment(leaveId) + QStringLiteral("/withdraw");
    co_await m_api.post(path);
    co_await oublierMonAnnee(shopId, year);
}
