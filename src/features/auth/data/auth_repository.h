#pragma once

#include "core/local_db/entity_snapshot_cache.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QString>
#include <memory>
#include <optional>

class ApiClient;
class CatalogRepository;
class CustomerRepository;
class PushNotificationService;
class SessionStore;
class ShopRepository;

// The sign-up form: the organisation, its first shop and its owner.
struct RegistrationForm
{
    QString organizationName;
    QString shopName;
    QString currency;
    std::optional<QString> businessSector;
    QString timeZone;
    std::optional<QString> email;
    std::optional<QString> phone;
    QString firstName;
    QString lastName;
    QString password;
};

// Everything the application asks the server about identity: signing up and in, the signed-in user's
// identity, signing out (with the purge of this organisation's device-local data) and the password flows.
// Nothing here is queued: every failure reaches the caller, except where said.
class AuthRepository
{
public:
    // The shop and catalogue repositories are made here when not given; `push` may be absent.
    AuthRepository(ApiClient& api, SessionStore& session, ShopRepository* shops = nullptr,
        CatalogRepository* catalog = nullptr, PushNotificationService* push = nullptr,
        DatabaseHelper& database = DatabaseHelper::instance(), Clock& clock = Clock::system());
    ~AuthRepository();
    AuthRepository(const AuthRepository&) = delete;
    AuthRepository& operator=(const AuthRepository&) = delete;

    QCoro::Task<> login(QString identifier, QString password);
    // Creates the organisation, its first shop and its owner, and signs in; falls back to the older two-call
    // route when the server does not know the single call (404 or 405).
    QCoro::Task<> registerAccount(RegistrationForm form);
    // Re-reads the signed-in user from the server; true when the stored identity changed. Never fails.
    QCoro::Task<bool> refreshIdentity();
    // Unregisters push (bounded), empties the local shops, photos, catalogue read times, invoice snapshots and
    // the copies kept for the signed-in user, then clears the session. Only a failure of the session store
    // reaches the caller.
    QCoro::Task<> logout();
    QCoro::Task<> logoutAllDevices();
    QCoro::Task<> requestPasswordReset(QString identifier);
    QCoro::Task<> resetPasswordWithCode(QString code, QString identifier, QString newPassword);
    QCoro::Task<> changePassword(QString currentPassword, QString newPassword);

private:
    QCoro::Task<> registerEnDeuxAppels(RegistrationForm form);
    // Reads the session keys of a sign-in answer (refusing it whole when malformed), then stores them.
    QCoro::Task<> saveSession(QJsonValue answer);
    QCoro::Task<> purge();

    ApiClient& m_api;
    SessionStore& m_session;
    std::unique_ptr<ShopRepository> m_ownShops;
    std::unique_ptr<CatalogRepository> m_ownCatalog;
    ShopRepository& m_shops;
    CatalogRepository& m_catalog;
    std::unique_ptr<CustomerRepository> m_customers; // only for the purge
    EntitySnapshotCache m_snapshots; // only for the purge
    PushNotificationService* m_push;
};
