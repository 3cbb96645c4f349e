#pragma once

#include "core/local_db/entity_snapshot_cache.h"
#include "core/network/connectivity_service.h"
#include "features/administration/domain/activity_log_entry.h"
#include "features/administration/domain/app_user.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class ApiClient;
class Clock;

// What the owner types to invite someone; the repository trims what it sends, never the password.
struct UserInvitation
{
    QString firstName;
    QString lastName;
    std::optional<QString> email;
    std::optional<QString> phone;
    QString temporaryPassword;
    QString role;
    QStringList shopIds; // empty for an owner
};

// The organisation's staff on the API server. Every change needs the server's answer at once, so none
// is queued: each write fails at once when offline. Only the list of users is kept for offline reading.
class UserManagementRepository
{
public:
    explicit UserManagementRepository(ApiClient& api, Clock& clock);

    static constexpr int activityLogPageSize = 50;

    // The users in the server's order; offline or after a failure, those of the last answer.
    QCoro::Task<QList<AppUser>> listUsers(QString organizationId);

    QCoro::Task<AppUser> inviteUser(QString organizationId, UserInvitation invitation);
    QCoro::Task<AppUser> changeRole(QString organizationId, QString userId, QString role);
    QCoro::Task<AppUser> deactivateUser(QString organizationId, QString userId);
    QCoro::Task<AppUser> reactivateUser(QString organizationId, QString userId);
    QCoro::Task<> deleteUser(QString organizationId, QString userId);
    QCoro::Task<AppUser> grantShopAccess(QString organizationId, QString userId, QString shopId);
    QCoro::Task<AppUser> revokeShopAccess(QString organizationId, QString userId, QString shopId);
    QCoro::Task<AppUser> resetUserPassword(QString organizationId, QString userId, QString newPassword);
    QCoro::Task<AppUser> changeStockPermission(QString organizationId, QString userId, bool allowed);
    // Both are always sent: an empty text removes that sign-in identifier.
    QCoro::Task<AppUser> changeContact(QString organizationId, QString userId, QString email, QString phone);
    QCoro::Task<AppUser> renameUser(QString organizationId, QString userId, QString firstName, QString lastName);

    // One page of the activity log, counted from 0.
    QCoro::Task<QList<ActivityLogEntry>> listActivityLog(QString organizationId, int page);

private:
    // The connection check with its action words, the request, then the user of the answer.
    QCoro::Task<AppUser> changeUser(
        QString action, QString method, QString path, std::optional<QJsonValue> body = std::nullopt);
    // A PUT of `body` to the user's `part` ("/role", "/name", …).
    QCoro::Task<AppUser> putUser(
        QString action, QString organizationId, QString userId, QString part, QJsonObject body);

    ApiClient& m_api;
    ConnectivityService m_connectivity;
    EntitySnapshotCache m_snapshots;
};
