#include "features/expense/data/lecteur_du_personnel.h"

#include "core/errors/app_errors.h"
#include "core/network/connectivity_service.h"
#include "core/session/droits.h"
#include "core/session/session_store.h"

const QString LecteurDuPersonnel::moisNonGarde
    = QStringLiteral("Ce mois n’est pas gardé sur cet appareil. Connectez-vous une fois pour le charger.");

LecteurDuPersonnel::LecteurDuPersonnel(ApiClient& api, SessionStore& session, Clock& clock, DatabaseHelper& database)
    : m_api(api), m_session(session), m_connectivity(std::make_unique<ConnectivityService>()), m_cache(database, clock)
{
}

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

QCoro::Task<bool> LecteurDuPersonnel::enLigne()
{
    const bool connecte = co_await m_connectivity->hasConnection();
    co_return connecte;
}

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
    std::optional<CachedSnapshot> snapshot;
    try {
        snapshot = co_await m_cache.read(*cle);
    } catch (...) {
        snapshot.reset();
    }
    const QJsonValue valeur = snapshot ? snapshot->payload.value(membre) : QJsonValue();
    if (valeur.type() != kind)
        co_return std::nullopt;
    co_return valeur;
}

QCoro::Task<QJsonObject> LecteurDuPersonnel::objetGardeOuEchec(
    std::optional<QString> cle, QString membre, QString message)
{
    const std::optional<QJsonValue> garde = co_await copieGardee(cle, membre, QJsonValue::Object);
    if (!garde)
        throw StateError(message);
    co_return garde->toObject();
}

QCoro::Task<> LecteurDuPersonnel::garderCopie(QString cle, QString membre, QJsonValue valeur)
{
    const QJsonObject contenu { { membre, valeur } };
    co_await m_cache.save(cle, contenu);
}

QCoro::Task<std::optional<QJsonObject>> LecteurDuPersonnel::moisGarde(std::optional<QString> cle)
{
    const QString membre = QStringLiteral("month");
    const std::optional<QJsonValue> mois = co_await copieGardee(cle, membre, QJsonValue::Object);
    if (!mois)
        co_return std::nullopt;
    co_return mois->toObject();
}

QCoro::Task<QJsonObject> LecteurDuPersonnel::moisGardeOuEchec(std::optional<QString> cle)
{
    return objetGardeOuEchec(std::move(cle), QStringLiteral("month"), moisNonGarde);
}

QCoro::Task<> LecteurDuPersonnel::garder(QString cle, QJsonObject mois)
{
    return garderCopie(std::move(cle), QStringLiteral("month"), mois);
}
