#pragma once

#include "core/local_db/entity_snapshot_cache.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QUrlQuery>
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
    // `debut` followed by the signed-in user's id: a copy kept for that user only; none without a user.
    QCoro::Task<std::optional<QString>> cleDeLUtilisateur(QString debut);
    // The user's own copy (`debutDeLaSienne` + id) or the owner's copy of everyone's (`cleDeTous`).
    QCoro::Task<std::optional<QString>> cleDeCopie(bool mine, QString cleDeTous, QString debutDeLaSienne);
    QCoro::Task<bool> enLigne();
    // A state error with `message` when offline.
    QCoro::Task<> exigerLaConnexion(QString message);
    // The `membre` kept under `cle` when it is of `kind`; none when there is none or it cannot be read.
    QCoro::Task<std::optional<QJsonValue>> copieGardee(
        std::optional<QString> cle, QString membre, QJsonValue::Type kind);
    // The object `membre` kept under `cle`, else the state error `message`.
    QCoro::Task<std::optional<QJsonObject>> objetGarde(std::optional<QString> cle, QString membre);
    QCoro::Task<QJsonObject> objetGardeOuEchec(std::optional<QString> cle, QString membre, QString message);
    // Reads an answer as its record; throws when it does not read.
    using Lecture = std::function<void(const QJsonObject&)>;
    // Online, the object read from the path `chemin` gives, kept as `membre` under `cle` once `lecture` read it; on
    // any failure of that read (an answer that does not read, an address that cannot be built, included: neither
    // replaces nor hides the kept copy), or offline, the kept one, else the state error `message`.
    QCoro::Task<QJsonObject> objetLuOuGarde(std::optional<QString> cle, QString membre, QString message,
        std::function<QString()> chemin, QUrlQuery query, Lecture lecture);
    // Awaited online before a read of the server.
    virtual QCoro::Task<> avantDeLireLeServeur();
    QCoro::Task<> garderCopie(QString cle, QString membre, QJsonValue valeur);
    // The same for a month, kept under "month", and the "not kept" error of a month.
    QCoro::Task<std::optional<QJsonObject>> moisGarde(std::optional<QString> cle);
    QCoro::Task<QJsonObject> moisGardeOuEchec(std::optional<QString> cle);
    QCoro::Task<QJsonObject> moisLuOuGarde(
        std::optional<QString> cle, std::function<QString()> chemin, QUrlQuery query, Lecture lecture);
    QCoro::Task<> garder(QString cle, QJsonObject mois);
    // The month of the instant `champ` of a record; none when it is missing or unreadable.
    static std::optional<QString> moisDeLInstant(const QJsonObject& fiche, const QString& champ);
    // Keeps a record the server accepted in the list `liste` of the month kept under `cle`, first when new;
    // one already there is replaced, or left as it is when `remplacer` is false. Nothing when no month is kept.
    QCoro::Task<> rangerDansLeMois(std::optional<QString> cle, QString liste, QJsonObject fiche, bool remplacer);

    ApiClient& m_api;
    SessionStore& m_session;
    std::unique_ptr<ConnectivityService> m_connectivity;
    EntitySnapshotCache m_cache;
};
