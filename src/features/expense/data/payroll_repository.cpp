/*
 * Reads payroll months and payslips, and carries out the payroll actions. Reads store what the
 * server gave and fall back on those copies, while the methods ending in EnCache look at the
 * device alone and turn any failure into "none". Payslips are kept both as a user's list and one
 * by one, so a payslip seen in the list can later be opened offline. Actions check the connection
 * before sending; the two that get a payslip back store it, which keeps later reads in step with
 * the server's answer.
 */
#include "features/expense/data/payroll_repository.h"

#include "core/network/api_client.h"
#include "core/network/api_path.h"
#include "core/network/reponse_serveur.h"
#include "platform/errors/app_errors.h"

#include <QJsonArray>

namespace {

// Completes a sentence: "payer un salaire" gives "Impossible de payer un salaire sans connexion."
// The literals hold accented letters, hence the UTF-8 conversion.
QString horsLigne(const char* action)
{
    return QStringLiteral("Impossible de ") + QString::fromUtf8(action) + QStringLiteral(" sans connexion.");
}

// Member names inside the stored copies. Reads and writes must use the same one, and changing a
// name makes the copies already on a device impossible to find.
const QString membreMois = QStringLiteral("payroll");
const QString membreFiches = QStringLiteral("payslips");
const QString membreFiche = QStringLiteral("payslip");

} // namespace

const QString PayrollRepository::fichesNonGardees
    = QStringLiteral("Vos fiches ne sont pas gardées sur cet appareil. Connectez-vous une fois pour les charger.");
const QString PayrollRepository::ficheNonGardee
    = QStringLiteral("Cette fiche n’est pas gardée sur cet appareil. Connectez-vous une fois pour la charger.");

PayrollRepository::PayrollRepository(ApiClient& api, SessionStore& session, Clock& clock, DatabaseHelper& database)
    : LecteurDuPersonnel(api, session, clock, database)
{
}

QString PayrollRepository::cleDuMois(const QString& shopId, const QString& mois)
{
    return QStringLiteral("payroll:") + shopId + QLatin1Char(':') + mois;
}

// For shop "s1" and user "u7" the key is "payslips-mine:s1:u7". Without a user there is no key, so
// mesFiches neither stores the list nor finds a kept one.
QCoro::Task<std::optional<QString>> PayrollRepository::cleDeMesFiches(QString shopId)
{
    // One user's own payslips are kept for that user only.
    const std::optional<QString> userId = co_await utilisateurConnecte();
    if (!userId)
        co_return std::nullopt;
    co_return QString(QStringLiteral("payslips-mine:") + shopId + QLatin1Char(':') + *userId);
}

QCoro::Task<> PayrollRepository::garderLaFiche(QString payslipId, QJsonObject fiche)
{
    return garderCopie(QStringLiteral("payslip:") + payslipId, membreFiche, fiche);
}

// Keeps the order of the list. A throw on one record abandons the whole list, and mesFiches relies
// on this to check an answer before storing it.
QList<FicheDePaie> PayrollRepository::fichesDe(const QJsonArray& liste)
{
    QList<FicheDePaie> fiches;
    for (const QJsonValue& v : liste)
        fiches.append(FicheDePaie::fromJson(objetDe(v)));
    return fiches;
}

// Only the owner gets a key, so for anyone else the month is returned when the server answers but
// never stored, and offline the call ends in the moisNonGarde error.
QCoro::Task<MoisDePaie> PayrollRepository::paie(QString organizationId, QString shopId, QString mois)
{
    const std::optional<QString> cle = co_await cleDuProprietaire(cleDuMois(shopId, mois));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("month"), mois);
    query.addQueryItem(QStringLiteral("shopId"), shopId);
    // Passed as a function so that the path is built inside the try of objetLuOuGarde: a failure
    // to build it leads to the kept copy instead of reaching the caller.
    const auto chemin = [organizationId]() -> QString {
        return apiPath(u"organizations", organizationId) + QStringLiteral("/payroll");
    };
    // The record built in this lambda is dropped; it is there to throw on an answer that does not
    // read, before that answer is stored.
    auto reading = objetLuOuGarde(
        cle, membreMois, moisNonGarde, chemin, query, [](const QJsonObject& mois) { MoisDePaie::fromJson(mois); });
    const QJsonObject reponse = co_await std::move(reading);
    // Read again because objetLuOuGarde returns raw JSON, which may come from the kept copy, and
    // that copy did not go through the lambda above.
    co_return MoisDePaie::fromJson(reponse);
}

QCoro::Task<std::optional<MoisDePaie>> PayrollRepository::paieEnCache(QString shopId, QString mois)
{
    try {
        const QString base = cleDuMois(shopId, mois);
        const std::optional<QString> cle = co_await cleDuProprietaire(base);
        const std::optional<QJsonObject> garde = co_await objetGarde(cle, membreMois);
        if (!garde)
            co_return std::nullopt;
        co_return MoisDePaie::fromJson(*garde);
    } catch (...) {
        co_return std::nullopt;
    }
}

// Handles an array, which objetLuOuGarde would turn down as it accepts objects only, so the same
// steps are written out here: try the server, store, else use the copy. A failed store also counts
// as a failed read.
QCoro::Task<QList<FicheDePaie>> PayrollRepository::mesFiches(QString shopId)
{
    const std::optional<QString> cle = co_await cleDeMesFiches(shopId);
    std::optional<QJsonArray> reponse;
    auto online = enLigne();
    if (co_await std::move(online)) {
        try {
            const ApiResponse answer = co_await m_api.get(apiPath(u"shops", shopId) + QStringLiteral("/payslips/mine"));
            const QJsonArray liste = tableauDe(answer.data);
            // Read whole before anything is kept: a payslip that does not read never replaces the good copies.
            fichesDe(liste);
            // Each id becomes part of a storage key below, so all of them are checked before the
            // first write.
            for (const QJsonValue& v : liste) {
                if (!v.toObject().value(QStringLiteral("id")).isString())
                    throw ArgumentError(QStringLiteral("Une fiche sans identifiant."));
            }
            if (cle)
                co_await garderCopie(*cle, membreFiches, liste);
            // Three payslips give one list copy and three single copies, the latter being those
            // that ficheEnCache looks up.
            for (const QJsonValue& v : liste)
                co_await garderLaFiche(v.toObject().value(QStringLiteral("id")).toString(), v.toObject());
            reponse = liste;
        } catch (...) {
            reponse.reset();
        }
    }
    if (!reponse) {
        // An empty list that was kept is still a copy: it gives an empty result, not the error
        // below.
        const std::optional<QJsonValue> garde = co_await copieGardee(cle, membreFiches, QJsonValue::Array);
        if (!garde)
            throw StateError(fichesNonGardees);
        reponse = garde->toArray();
    }
    co_return fichesDe(*reponse);
}

QCoro::Task<std::optional<QList<FicheDePaie>>> PayrollRepository::mesFichesEnCache(QString shopId)
{
    try {
        const std::optional<QString> cle = co_await cleDeMesFiches(shopId);
        const std::optional<QJsonValue> garde = co_await copieGardee(cle, membreFiches, QJsonValue::Array);
        if (!garde)
            co_return std::nullopt;
        co_return fichesDe(garde->toArray());
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<FicheDePaie>> PayrollRepository::ficheEnCache(QString payslipId)
{
    try {
        const std::optional<QJsonValue> garde
            = co_await copieGardee(QStringLiteral("payslip:") + payslipId, membreFiche, QJsonValue::Object);
        if (!garde)
            co_return std::nullopt;
        co_return FicheDePaie::fromJson(garde->toObject());
    } catch (...) {
        co_return std::nullopt;
    }
}

// Unlike the other reads, looks at the device first. A copy marked paid is returned with no
// request at all; one in any other status may have changed, so the server is asked and the copy
// serves only offline or on failure.
QCoro::Task<FicheDePaie> PayrollRepository::fiche(QString shopId, QString payslipId)
{
    const std::optional<FicheDePaie> gardee = co_await ficheEnCache(payslipId);
    if (gardee && gardee->status == StatutFiche::payee)
        co_return *gardee;
    auto online = enLigne();
    if (!co_await std::move(online)) {
        if (gardee)
            co_return *gardee;
        throw StateError(ficheNonGardee);
    }
    std::exception_ptr echec;
    try {
        const ApiResponse answer
            = co_await m_api.get(apiPath(u"shops", shopId) + QStringLiteral("/payslips/") + apiSegment(payslipId));
        const QJsonObject recu = objetDe(answer.data);
        const FicheDePaie lue = FicheDePaie::fromJson(recu);
        co_await garderLaFiche(payslipId, recu);
        co_return lue;
    } catch (...) {
        echec = std::current_exception();
    }
    // An older copy wins over the error. Without one, the caller gets the failure of the read
    // itself, not the ficheNonGardee message, which is for being offline.
    if (gardee)
        co_return *gardee;
    std::rethrow_exception(echec);
}

QCoro::Task<FicheDePaie> PayrollRepository::etablir(QString organizationId, QString employeeId, QString mois)
{
    co_await exigerLaConnexion(horsLigne("arrêter une fiche de paie"));
    const QJsonObject corps { { QStringLiteral("employeeId"), employeeId }, { QStringLiteral("month"), mois } };
    const ApiResponse answer = co_await m_api.post(
        apiPath(u"organizations", organizationId) + QStringLiteral("/payslips"), QJsonValue(corps));
    const QJsonObject recu = objetDe(answer.data);
    const QJsonValue id = recu.value(QStringLiteral("id"));
    // The id comes from the answer, as the caller has none yet, and it is needed to form the
    // storage key.
    if (!id.isString())
        throw ArgumentError(QStringLiteral("Une fiche sans identifiant."));
    const FicheDePaie etablie = FicheDePaie::fromJson(recu);
    co_await garderLaFiche(id.toString(), recu);
    co_return etablie;
}

// The payslip in the answer is stored under the same key as before payment. Once its status reads
// as paid, fiche returns it from the device without asking the server again.
QCoro::Task<FicheDePaie> PayrollRepository::payer(QString shopId, QString payslipId, QString method)
{
    co_await exigerLaConnexion(horsLigne("payer un salaire"));
    const QJsonObject corps { { QStringLiteral("method"), method } };
    const ApiResponse answer = co_await m_api.post(
        apiPath(u"shops", shopId) + QStringLiteral("/payslips/") + apiSegment(payslipId) + QStringLiteral("/pay"),
        QJsonValue(corps));
    const QJsonObject recu = objetDe(answer.data);
    const FicheDePaie payee = FicheDePaie::fromJson(recu);
    co_await garderLaFiche(payslipId, recu);
    co_return payee;
}

QCoro::Task<> PayrollRepository::regler(
    QString employeeId, QString organizationId, std::optional<double> baseSalary, std::optional<double> rate)
{
    co_await exigerLaConnexion(horsLigne("régler une rémunération"));
    // Only the values given are sent. A base salary of 1000 with no rate sends {"baseSalary":
    // 1000}, whereas a rate of 0 is a given value and is sent as 0.
    QJsonObject corps;
    if (baseSalary)
        corps.insert(QStringLiteral("baseSalary"), *baseSalary);
    if (rate)
        corps.insert(QStringLiteral("commissionRate"), *rate);
    co_await m_api.put(apiPath(u"organizations", organizationId) + QStringLiteral("/employees/")
            + apiSegment(employeeId) + QStringLiteral("/compensation"),
        QJsonValue(corps));
}

// Ignores the content of the answer and updates no copy, so a payroll month kept on the device
// stays as it was until paie next reads the server.
QCoro::Task<> PayrollRepository::rattacher(QString shopId, QString expenseId, QString employeeId)
{
    co_await exigerLaConnexion(horsLigne("rattacher une dépense"));
    const QJsonObject corps { { QStringLiteral("expenseId"), expenseId },
        { QStringLiteral("employeeId"), employeeId } };
    co_await m_api.post(
        apiPath(u"shops", shopId) + QStringLiteral("/payroll/attach-salary-expense"), QJsonValue(corps));
}
