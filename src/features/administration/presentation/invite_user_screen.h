#pragma once

#include "core/providers/provider_container.h"
#include "features/administration/domain/app_user.h"
#include "features/shop/domain/shop.h"

#include <QCoroTask>
#include <QList>
#include <QMetaType>
#include <QStringList>
#include <QWidget>

class DropdownFormField;
class Form;
class FormActionBar;
class LoadingFilledButton;
class PasswordField;
class QVBoxLayout;
class TextFormField;

Q_DECLARE_METATYPE(AppUser)

// "Inviter un utilisateur": creates a user of the organisation with a role, shops and a temporary
// password, then offers to send the sign-in details. Closes with the created AppUser.
class InviteUserScreen : public QWidget
{
    Q_OBJECT
public:
    InviteUserScreen(ProviderContainer& container, QString organizationId, QWidget* parent = nullptr);

    bool isLoadingShops() const { return m_loadingShops; }

signals:
    void boutiquesChargees();
    // An invitation attempt ended, whatever its outcome.
    void envoiTermine();

private:
    QCoro::Task<> loadShops();
    QCoro::Task<> submit();
    QCoro::Task<> showInvitationCreated(AppUser user);
    bool parEmail() const;
    bool isOwnerRole() const;
    void refreshShops();
    void refreshButton();

    ProviderContainer& m_container;
    QString m_organizationId;
    Form* m_form;
    TextFormField* m_firstName;
    TextFormField* m_lastName;
    DropdownFormField* m_identifierKind;
    TextFormField* m_email;
    TextFormField* m_phone;
    PasswordField* m_password;
    DropdownFormField* m_role;
    QWidget* m_shopSection;
    QVBoxLayout* m_shopList;
    LoadingFilledButton* m_invite;
    FormActionBar* m_actions;
    QList<Shop> m_shops;
    QStringList m_ticked; // in the order they were ticked
    bool m_loadingShops = true;
    bool m_submitting = false;
};
