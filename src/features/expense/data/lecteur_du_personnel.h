#pragma once

#include "core/local_db/entity_snapshot_cache.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <memory>
#include <optional>

class ApiClient;
class ConnectivityService;
class SessionStore;

// What the staff repositories share: the API, the session (for the signed-in user's own copies), the
// connectivity and the copies of months and years kept on the device.
class LecteurDuPersonnel
{
public:
    virtual ~LecteurDuPersonnel();
    LecteurDuPersonnel(const LecteurDuPersonnel&) = delete;
    LecteurDuPersonnel& operator=(const LecteurDuPersonnel&) = delete;

    static const QString moisNonGarde;

protected:
    LecteurDuPersonnel(ApiClient& api, SessionStore& session, Clock& clock, DatabaseHelper& database);

    // The signed-in user's id; none when unreadable or absent.
    QCoro::Task<std::optional<QString>> utilisateurConnecte();
    // The key of the signed-in owner's own copy of a whole staff's figures; none for anyone else.
    QCoro::Task<std::optional<QString>> cleDuProprietaire(QString cle);
    QCoro::Task<bool> enLigne();
    // A state error with `message` when offline.
    QCoro::Task<> exigerLaConnexion(QString message);
    // The `membre` kept under `cle` when it is of `kind`; none when there is none or it cannot be read.
    QCoro::Task<std::optional<QJsonValue>> copieGardee(
        std::optional<QString> cle, QString membre, QJsonValue::Type kind);
    // The object `membre` kept under `cle`, else the state error `message`.
    QCoro::Task<QJsonObject> objetGardeOuEchec(std::optional<QString> cle, QString membre, QString message);
    QCoro::Task<> garderCopie(QString cle, QString membre, QJsonValue valeur);
    // The same for a month, kept under "month", and the "not kept" error of a month.
    QCoro::Task<std::optional<QJsonObject>> moisGarde(std::optional<QString> cle);
    QCoro::Task<QJsonObject> moisGardeOuEchec(std::optional<QString> cle);
    QCoro::Task<> garder(QString cle, QJsonObject mois);

    ApiClient& m_api;
    SessionStore& m_session;
    std::unique_ptr<ConnectivityService> m_connectivity;
    EntitySnapshotCache m_cache;
};
