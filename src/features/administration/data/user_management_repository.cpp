/*
 * Turns the staff operations of an organisation into API requests and decodes the answers into
 * users or log entries. The user list is read through the snapshot cache; the other calls need a
 * connection and go to the server. Every write but deleteUser builds a path and, where needed, a
 * body, then passes through changeUser, directly or by way of putUser. Parameters are taken by
 * value because a coroutine may still be suspended when the caller's own variables are gone.
 */
#include "features/administration/data/user_management_repository.h"

#include "core/local_db/lire_avec_cache.h"
#include "core/network/api_client.h"
#include "core/network/api_path.h"
#include "core/network/offline_guard.h"
#include "core/network/reponse_serveur.h"
#include "core/network/requete_api.h"
#include "core/validation/champs_json.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

QString usersPath(const QString& organizationId)
{
    return apiPath(u"organizations", organizationId) + QStringLiteral("/users");
}

// Both identifiers end up as path parts; the suffixes such as "/role" are added by the callers,
// after this result.
QString userPath(const QString& organizationId, const QString& userId)
{
    return usersPath(organizationId) + QLatin1Char('/') + apiSegment(userId);
}

// All or nothing: one element that AppUser::fromJson refuses makes the whole list fail, rather
// than silently dropping a user.
QList<AppUser> decodeUsers(const QJsonValue& raw)
{
    QList<AppUser> users;
    for (const QJsonValue& element : tableauDe(raw))
        users << AppUser::fromJson(objetDe(element));
    return users;
}

} // namespace

// The API client is held by reference and must outlive the repository. The clock is only passed on
// to the snapshot cache.
UserManagementRepository::UserManagementRepository(ApiClient& api, Clock& clock)
    : m_api(api), m_snapshots(DatabaseHelper::instance(), clock)
{
}

QCoro::Task<QList<AppUser>> UserManagementRepository::listUsers(QString organizationId)
{
    // The lambda owns a copy of the identifier, so the path can be built whenever the fetch runs.
    std::function<QCoro::Task<QJsonValue>()> fetch
        = lectureDuServeur(m_api, [organizationId]() -> QString { return usersPath(organizationId); });
    // One snapshot per organisation: "users:a" and "users:b" do not overwrite each other. Changing
    // the prefix would leave lists already saved under the old key unread.
    const QString key = QStringLiteral("users:") + organizationId;
    const QString offlineMessage
        = QStringLiteral("Hors ligne : la liste des utilisateurs n’a pas encore été chargée sur ce téléphone. "
                         "Ouvrez cet écran une fois avec du réseau.");
    auto reading = lireAvecCache<QList<AppUser>>(
        m_snapshots, key, &m_connectivity, std::move(fetch), decodeUsers, offlineMessage);
    co_return co_await std::move(reading);
}

// Common path of the writes that answer with a user. It does not touch the saved list, so callers
// show the returned AppUser or call listUsers again.
QCoro::Task<AppUser> UserManagementRepository::changeUser(
    QString action, QString method, QString path, std::optional<QJsonValue> body)
{
    auto sending = envoyerEnLigne(m_connectivity, m_api, action, method, path, body);
    const ApiResponse response = co_await std::move(sending);
    // Decoding comes after the server has answered, so an ArgumentError here does not mean that
    // the change was refused.
    co_return AppUser::fromJson(objetDe(response.data));
}

QCoro::Task<AppUser> UserManagementRepository::inviteUser(QString organizationId, UserInvitation invitation)
{
    QJsonObject body;
    // A missing or blank email leaves the key out of the body, and the phone and names follow the
    // same rule: "  " sends nothing, " a " sends "a". This differs from changeContact, where an
    // empty text is sent and has a meaning.
    if (invitation.email && !invitation.email->trimmed().isEmpty())
        body.insert(QStringLiteral("email"), invitation.email->trimmed());
    if (invitation.phone && !invitation.phone->trimmed().isEmpty())
        body.insert(QStringLiteral("phone"), invitation.phone->trimmed());
    body.insert(QStringLiteral("password"), invitation.temporaryPassword);
    body.insert(QStringLiteral("role"), invitation.role);
    // Sent even when empty, as [], unlike the optional texts around it.
    body.insert(QStringLiteral("shopIds"), QJsonArray::fromStringList(invitation.shopIds));
    if (!invitation.firstName.trimmed().isEmpty())
        body.insert(QStringLiteral("firstName"), invitation.firstName.trimmed());
    if (!invitation.lastName.trimmed().isEmpty())
        body.insert(QStringLiteral("lastName"), invitation.lastName.trimmed());
    return changeUser(
        QStringLiteral("inviter un utilisateur"), QStringLiteral("POST"), usersPath(organizationId), body);
}

// `part` is appended as it is, so it must start with a slash: user "7" and "/role" end in
// "/users/7/role".
QCoro::Task<AppUser> UserManagementRepository::putUser(
    QString action, QString organizationId, QString userId, QString part, QJsonObject body)
{
    return changeUser(action, QStringLiteral("PUT"), userPath(organizationId, userId) + part, body);
}

QCoro::Task<AppUser> UserManagementRepository::changeRole(QString organizationId, QString userId, QString role)
{
    return putUser(QStringLiteral("changer le rôle"), organizationId, userId, QStringLiteral("/role"),
        { { QStringLiteral("role"), role } });
}

// No body is given, so changeUser receives its default, nullopt; the path alone says what to do.
QCoro::Task<AppUser> UserManagementRepository::deactivateUser(QString organizationId, QString userId)
{
    return changeUser(QStringLiteral("désactiver cet utilisateur"), QStringLiteral("POST"),
        userPath(organizationId, userId) + QStringLiteral("/deactivate"));
}

QCoro::Task<AppUser> UserManagementRepository::reactivateUser(QString organizationId, QString userId)
{
    return changeUser(QStringLiteral("réactiver ce compte"), QStringLiteral("POST"),
        userPath(organizationId, userId) + QStringLiteral("/reactivate"));
}

// Does not use changeUser, which would try to decode an AppUser from the answer.
QCoro::Task<> UserManagementRepository::deleteUser(QString organizationId, QString userId)
{
    // Awaited before the request is created, so a failed check stops the deletion before anything
    // is sent.
    co_await requireConnection(m_connectivity, QStringLiteral("supprimer ce compte"));
    // The answer is not read.
    auto deleting = m_api.del(userPath(organizationId, userId));
    co_await std::move(deleting);
}

QCoro::Task<AppUser> UserManagementRepository::grantShopAccess(QString organizationId, QString userId, QString shopId)
{
    QJsonObject body;
    body.insert(QStringLiteral("shopId"), shopId);
    return changeUser(QStringLiteral("ajouter cette boutique"), QStringLiteral("POST"),
        userPath(organizationId, userId) + QStringLiteral("/shops"), body);
}

// The shop is named in the path, not in a body as in grantShopAccess, and goes through apiSegment
// like the user's identifier.
QCoro::Task<AppUser> UserManagementRepository::revokeShopAccess(QString organizationId, QString userId, QString shopId)
{
    return changeUser(QStringLiteral("retirer cette boutique"), QStringLiteral("DELETE"),
        userPath(organizationId, userId) + QStringLiteral("/shops/") + apiSegment(shopId));
}

QCoro::Task<AppUser> UserManagementRepository::resetUserPassword(
    QString organizationId, QString userId, QString newPassword)
{
    QJsonObject body;
    body.insert(QStringLiteral("newPassword"), newPassword);
    return changeUser(QStringLiteral("réinitialiser ce mot de passe"), QStringLiteral("POST"),
        userPath(organizationId, userId) + QStringLiteral("/reset-password"), body);
}

QCoro::Task<AppUser> UserManagementRepository::changeStockPermission(
    QString organizationId, QString userId, bool allowed)
{
    // The words depend on the direction of the change, while the request keeps the same path and
    // carries the boolean itself.
    const QString action
        = allowed ? QStringLiteral("autoriser l’inventaire") : QStringLiteral("retirer l’autorisation d’inventaire");
    return putUser(action, organizationId, userId, QStringLiteral("/stock-permission"),
        { { QStringLiteral("allowed"), allowed } });
}

// Replaces both identifiers together. To change only the phone, pass the current email as well,
// because an empty one would remove it.
QCoro::Task<AppUser> UserManagementRepository::changeContact(
    QString organizationId, QString userId, QString email, QString phone)
{
    return putUser(QStringLiteral("changer l'identifiant de connexion"), organizationId, userId,
        QStringLiteral("/contact"),
        { { QStringLiteral("email"), email.trimmed() }, { QStringLiteral("phone"), phone.trimmed() } });
}

QCoro::Task<AppUser> UserManagementRepository::renameUser(
    QString organizationId, QString userId, QString firstName, QString lastName)
{
    return putUser(QStringLiteral("renommer un utilisateur"), organizationId, userId, QStringLiteral("/name"),
        { { QStringLiteral("firstName"), firstName.trimmed() }, { QStringLiteral("lastName"), lastName.trimmed() } });
}

// Not kept for offline reading: without a connection this fails instead of returning an earlier
// page.
QCoro::Task<QList<ActivityLogEntry>> UserManagementRepository::listActivityLog(QString organizationId, int page)
{
    co_await requireConnection(m_connectivity, QStringLiteral("charger le journal d'activité"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("page"), QString::number(page));
    // With 50 entries a page, page 0 asks for entries 1 to 50 and page 2 for 101 to 150. The
    // server receives the size each time, so the constant alone sets it.
    query.addQueryItem(QStringLiteral("size"), QString::number(activityLogPageSize));
    auto reading = m_api.get(apiPath(u"organizations", organizationId) + QStringLiteral("/activity-log"), query);
    const ApiResponse response = co_await std::move(reading);
    QList<ActivityLogEntry> entries;
    for (const QJsonValue& element : tableauDe(response.data))
        entries << ActivityLogEntry::fromJson(objetDe(element));
    co_return entries;
}
