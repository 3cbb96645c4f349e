/*
 * Gives the staff repositories one way to read the server and to fall back on copies kept on the
 * device. A read first gets a copy key that depends on who is signed in, then tries the server
 * when online, and turns to the copy under that key when the try yields nothing usable. An absent
 * key takes the same path: nothing is stored and no copy is found. The month methods are the
 * object methods with the member fixed to "month".
 */
#include "features/expense/data/lecteur_du_personnel.h"

#include "core/local_db/local_time_text.h"
#include "core/network/api_client.h"
#include "core/network/connectivity_service.h"
#include "core/session/droits.h"
#include "core/session/session_store.h"
#include "features/expense/domain/attendance.h"
#include "platform/errors/app_errors.h"

#include <QJsonArray>
#include <algorithm>

const QString LecteurDuPersonnel::moisNonGarde
    = QStringLiteral("Ce mois n’est pas gardé sur cet appareil. Connectez-vous une fois pour le charger.");

LecteurDuPersonnel::LecteurDuPersonnel(ApiClient& api, SessionStore& session, Clock& clock, DatabaseHelper& database)
    : m_api(api), m_session(session), m_connectivity(std::make_unique<ConnectivityService>()), m_cache(database, clock)
{
}

// Defined here because the header only forward-declares ConnectivityService, and unique_ptr needs
// the complete type to delete it.
LecteurDuPersonnel::~LecteurDuPersonnel() = default;

QCoro::Task<std::optional<QString>> LecteurDuPersonnel::utilisateurConnecte()
{
    auto reading = lireLesDroits(m_session);
    const Droits droits = co_await std::move(reading);
    co_return droits.userId;
}

QCoro::Task<std::optional<QString>> LecteurDuPersonnel::cleDuProprietaire(QString cle)
{
    auto reading = lireLesDroits(m_session);
    const Droits droits = co_await std::move(reading);
    co_return droits.cleDeCopie(cle, Lecteurs::proprietaire);
}

// With `debut` "x:s1:" and user "u7" the key is "x:s1:u7", so two user ids on one device give two
// separate copies.
QCoro::Task<std::optional<QString>> LecteurDuPersonnel::cleDeLUtilisateur(QString debut)
{
    const std::optional<QString> userId = co_await utilisateurConnecte();
    if (!userId)
        co_return std::nullopt;
    co_return QString(debut + *userId);
}

QCoro::Task<std::optional<QString>> LecteurDuPersonnel::cleDeCopie(
    bool mine, QString cleDeTous, QString debutDeLaSienne)
{
    if (!mine)
        return cleDuProprietaire(std::move(cleDeTous));
    return cleDeLUtilisateur(std::move(debutDeLaSienne));
}

QCoro::Task<bool> LecteurDuPersonnel::enLigne()
{
    const bool connecte = co_await m_connectivity->hasConnection();
    co_return connecte;
}

// Awaited before the request of an online action, so that the throw leaves the server uncalled.
QCoro::Task<> LecteurDuPersonnel::exigerLaConnexion(QString message)
{
    const bool connecte = co_await enLigne();
    if (!connecte)
        throw StateError(message);
}

QCoro::Task<std::optional<QJsonValue>> LecteurDuPersonnel::copieGardee(
    std::optional<QString> cle, QString membre, QJsonValue::Type kind)
{
    if (!cle)
        co_return std::nullopt;
    co_return co_await m_cache.membreGarde(*cle, membre, kind);
}

QCoro::Task<std::optional<QJsonObject>> LecteurDuPersonnel::objetGarde(std::optional<QString> cle, QString membre)
{
    const std::optional<QJsonValue> garde = co_await copieGardee(cle, membre, QJsonValue::Object);
    if (!garde)
        co_return std::nullopt;
    co_return garde->toObject();
}

QCoro::Task<QJsonObject> LecteurDuPersonnel::objetGardeOuEchec(
    std::optional<QString> cle, QString membre, QString message)
{
    const std::optional<QJsonObject> garde = co_await objetGarde(cle, membre);
    if (!garde)
        throw StateError(message);
    co_return *garde;
}

// An exception anywhere in the try, from building the path to storing the copy, leaves `reponse`
// empty, and that emptiness is the one signal for the fallback below. The fallback sits after the
// handler because C++ forbids co_await inside a catch block.
QCoro::Task<QJsonObject> LecteurDuPersonnel::objetLuOuGarde(std::optional<QString> cle, QString membre, QString message,
    std::function<QString()> chemin, QUrlQuery query, Lecture lecture)
{
    std::optional<QJsonObject> reponse;
    const bool connecte = co_await enLigne();
    if (connecte) {
        try {
            co_await avantDeLireLeServeur();
            const QString path = chemin();
            auto getting = m_api.get(path, query);
            const ApiResponse answer = co_await std::move(getting);
            // An answer that is not an object throws nothing; it leaves `reponse` empty and so
            // takes the same fallback.
            if (answer.data.isObject()) {
                // Runs before the copy is stored, so an answer that makes it throw leaves the
                // earlier copy in place.
                lecture(answer.data.toObject());
                if (cle)
                    co_await garderCopie(*cle, membre, answer.data);
                reponse = answer.data.toObject();
            }
        } catch (...) {
            // The server's refusal is never shown for a read: the kept copy stands in.
            reponse.reset();
        }
    }
    if (!reponse)
        reponse = co_await objetGardeOuEchec(cle, membre, message);
    co_return *reponse;
}

// Does nothing by default. An override that throws sends the read to the kept copy, since it is
// awaited inside the try.
QCoro::Task<> LecteurDuPersonnel::avantDeLireLeServeur()
{
    co_return;
}

QCoro::Task<> LecteurDuPersonnel::garderCopie(QString cle, QString membre, QJsonValue valeur)
{
    const QJsonObject contenu { { membre, valeur } };
    co_await m_cache.save(cle, contenu);
}

QCoro::Task<std::optional<QJsonObject>> LecteurDuPersonnel::moisGarde(std::optional<QString> cle)
{
    return objetGarde(std::move(cle), QStringLiteral("month"));
}

QCoro::Task<QJsonObject> LecteurDuPersonnel::moisGardeOuEchec(std::optional<QString> cle)
{
    return objetGardeOuEchec(std::move(cle), QStringLiteral("month"), moisNonGarde);
}

QCoro::Task<QJsonObject> LecteurDuPersonnel::moisLuOuGarde(
    std::optional<QString> cle, std::function<QString()> chemin, QUrlQuery query, Lecture lecture)
{
    return objetLuOuGarde(
        std::move(cle), QStringLiteral("month"), moisNonGarde, std::move(chemin), std::move(query), std::move(lecture));
}

QCoro::Task<> LecteurDuPersonnel::garder(QString cle, QJsonObject mois)
{
    return garderCopie(std::move(cle), QStringLiteral("month"), mois);
}

std::optional<QString> LecteurDuPersonnel::moisDeLInstant(const QJsonObject& fiche, const QString& champ)
{
    const QJsonValue texte = fiche.value(champ);
    if (!texte.isString())
        return std::nullopt;
    const std::optional<QDateTime> instant = parseIsoInstant(texte.toString());
    if (!instant)
        return std::nullopt;
    return moisDe(*instant);
}

// Takes the whole kept month, changes one list and stores the month again, so its other members
// survive. With ids b, c kept, a new a gives a, b, c; a known b is replaced at its own position
// when `remplacer` is true, and otherwise nothing is written.
QCoro::Task<> LecteurDuPersonnel::rangerDansLeMois(
    std::optional<QString> cle, QString liste, QJsonObject fiche, bool remplacer)
{
    const std::optional<QJsonObject> garde = co_await moisGarde(cle);
    if (!garde)
        co_return;
    // A missing list reads as an empty array, so the record becomes its first entry.
    QJsonArray fiches = garde->value(liste).toArray();
    const QJsonValue id = fiche.value(QStringLiteral("id"));
    const auto trouvee = std::find_if(fiches.begin(), fiches.end(),
        [&](const QJsonValue& v) { return v.toObject().value(QStringLiteral("id")) == id; });
    if (trouvee == fiches.end())
        fiches.prepend(fiche);
    else if (remplacer)
        *trouvee = fiche;
    else
        co_return;
    QJsonObject mois = *garde;
    mois.insert(liste, fiches);
    // `cle` holds a value here: without one, moisGarde gives none and the method has already
    // returned.
    co_await garder(*cle, mois);
}
