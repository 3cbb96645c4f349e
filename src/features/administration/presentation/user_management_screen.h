#pragma once

#include "core/providers/provider_container.h"
#include "features/administration/domain/app_user.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class QPushButton;
class UserManagementRepository;
class EtatDeListe;
class QToolButton;
class QVBoxLayout;

// "Administration": the organisation's users, and every change the owner may make to them. The server
// decides who may change what; the screen shows its refusals.
class UserManagementScreen : public QWidget
{
    Q_OBJECT
public:
    UserManagementScreen(ProviderContainer& container, QString organizationId, QWidget* parent = nullptr);

    QCoro::Task<> load();
    const QList<AppUser>& users() const { return m_users; }
    bool isLoading() const { return m_loading; }

signals:
    // A load ended, whatever its outcome.
    void chargementTermine();
    // An action of a card ended, whatever its outcome.
    void actionTerminee();

private:
    QCoro::Task<> loadCurrentUserId();
    bool isSelf(const AppUser& user) const;
    void rebuild();
    QCoro::Task<> onOption(AppUser user, QString option);
    QCoro::Task<> openInviteUser();
    using Appel = std::function<QCoro::Task<>(UserManagementRepository*, QString organizationId)>;
    // Runs one repository call; reloads on success (when asked) and shows the action's failure text.
    QCoro::Task<bool> call(Appel request, QString fallback, bool reload = true, bool stateErrorsOwnMessage = false);
    // A confirmation dialog, then the call only when confirmed.
    QCoro::Task<> confirmThenCall(QCoro::Task<bool> asking, Appel request, QString fallback);
    QCoro::Task<> renommer(AppUser user);
    QCoro::Task<> changerContact(AppUser user);
    QCoro::Task<> changeRole(AppUser user);
    QCoro::Task<> manageShops(AppUser user);
    QCoro::Task<> changerPermissionStock(AppUser user);
    QCoro::Task<> resetPassword(AppUser user);
    QCoro::Task<> deactivate(AppUser user);
    QCoro::Task<> reactivate(AppUser user);
    QCoro::Task<> supprimer(AppUser user);
    void showSnackBar(const QString& message, bool error);

    ProviderContainer& m_container;
    QString m_organizationId;
    QToolButton* m_refresh;
    QPushButton* m_invite;
    EtatDeListe* m_body;
    QList<AppUser> m_users;
    bool m_loading = true;
    std::optional<QString> m_error;
    std::optional<QString> m_currentUserId;
};
