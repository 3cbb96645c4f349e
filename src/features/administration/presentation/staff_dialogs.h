#pragma once

#include "features/administration/domain/app_user.h"

#include <QCoroTask>
#include <QMetaType>
#include <QString>
#include <optional>

class AppDialog;
class QVBoxLayout;
class QWidget;

// The names typed in the rename dialog, trimmed; the first name is never empty.
struct NomSaisi
{
    QString prenom;
    QString nom;
};

// The sign-in e-mail and phone typed in the contact dialog, trimmed; never both empty.
struct ContactSaisi
{
    QString email;
    QString phone;
};

Q_DECLARE_METATYPE(NomSaisi)
Q_DECLARE_METATYPE(ContactSaisi)

// Asks for a user's first and last names; nothing when cancelled or dismissed. Calls no server.
QCoro::Task<std::optional<NomSaisi>> demanderNomUtilisateur(QWidget* context, AppUser user);

// Asks for a user's sign-in e-mail and phone, warning when it is one's own account; nothing when cancelled
// or dismissed. Calls no server.
QCoro::Task<std::optional<ContactSaisi>> demanderContact(QWidget* context, AppUser user, bool ownAccount);

// A column of the dialog's content that scrolls when it does not fit; the caller fills it.
QVBoxLayout* contenuDefilant(AppDialog* dialog);
