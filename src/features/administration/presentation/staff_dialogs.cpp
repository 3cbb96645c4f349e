/*
 * Builds the dialogs that ask for a staff member's names and sign-in details, plus a scrolling
 * column that longer dialogs fill. Each asking coroutine creates an AppDialog, wires its buttons
 * and Return keys, opens it through the Navigator found from the context widget, then waits for it
 * to close. The answer comes back as a QVariant: saving closes with a typed struct and cancelling
 * closes with nothing, which the coroutine turns into an empty optional. Acting on the values is
 * left to the caller.
 */
#include "features/administration/presentation/staff_dialogs.h"

#include "core/validation/email_format.h"
#include "core/validation/phone_format.h"
#include "design/app_theme.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/text_form_field.h"
#include "shared/widgets/zone_defilante.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// An absent value is shown as an empty field, so absent and empty look the same when the text is
// read back. The object name goes on the TextFormField, not on the QLineEdit that edit() returns.
TextFormField* champDeDialogue(const QString& label, const QString& name, const std::optional<QString>& value)
{
    auto* field = new TextFormField(label);
    field->setObjectName(name);
    field->setText(value.value_or(QString()));
    return field;
}

// Closing without a value leaves the waiting coroutine a QVariant that holds no struct. The dialog
// is also the context of the connection, so the lambda cannot run after the dialog is destroyed.
void fermerSur(QPushButton* cancel, AppDialog* dialog)
{
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { Navigator::of(dialog)->close(dialog); });
}

} // namespace

QVBoxLayout* contenuDefilant(AppDialog* dialog)
{
    // The returned layout belongs to this widget and lives only as long as it does; callers must
    // not keep it beyond the dialog.
    auto* inner = new QWidget;
    auto* layout = new QVBoxLayout(inner);
    layout->setContentsMargins(0, 0, 0, 0);
    dialog->content()->addWidget(zoneDefilante(inner));
    return layout;
}

QCoro::Task<std::optional<NomSaisi>> demanderNomUtilisateur(QWidget* context, AppUser user)
{
    Navigator* navigator = Navigator::of(context);
    // With no Navigator around the context nothing can be shown, and the caller gets the same
    // empty result as for a cancel.
    if (!navigator)
        co_return std::nullopt;
    const QString identity = user.displayIdentity();
    auto* dialog = new AppDialog(QStringLiteral("Renommer ") + identity);
    dialog->setObjectName(QStringLiteral("renommer-utilisateur-dialog"));
    dialog->setMaximumWidth(560);
    dialog->content()->addWidget(styledLabel(QStringLiteral("Ce nom remplacera « ") + identity
            + QStringLiteral(" » sur toutes les ventes et tous les mouvements de stock de cette personne, y compris "
                             "ceux déjà enregistrés."),
        TextRole::bodySmall, AppColors::onSurfaceVariant));
    TextFormField* prenom
        = champDeDialogue(QStringLiteral("Prénom"), QStringLiteral("renommer-prenom"), user.firstName);
    TextFormField* nom
        = champDeDialogue(QStringLiteral("Nom (facultatif)"), QStringLiteral("renommer-nom"), user.lastName);
    dialog->content()->addWidget(prenom);
    dialog->content()->addWidget(nom);
    QPushButton* cancel = dialog->addButton(QStringLiteral("Annuler"));
    cancel->setObjectName(QStringLiteral("renommer-annuler"));
    QPushButton* save = dialog->addButton(QStringLiteral("Enregistrer"), true);
    save->setObjectName(QStringLiteral("renommer-enregistrer"));
    fermerSur(cancel, dialog);
    // A first name of spaces only is no name: the dialog stays, silent.
    auto valider = [dialog, prenom, nom] {
        // "  Awa " is returned as "Awa". The last name is trimmed too but may be empty, in which
        // case the struct carries an empty string rather than an absent value.
        const QString first = prenom->text().trimmed();
        if (!first.isEmpty())
            Navigator::of(dialog)->close(dialog, QVariant::fromValue(NomSaisi { first, nom->text().trimmed() }));
    };
    QObject::connect(save, &QPushButton::clicked, dialog, valider);
    // Return in the first field only moves on to the second; Return there runs the same check as
    // the save button.
    QObject::connect(prenom->edit(), &QLineEdit::returnPressed, nom, [nom] { nom->edit()->setFocus(); });
    QObject::connect(nom->edit(), &QLineEdit::returnPressed, dialog, valider);
    // The dialog is opened here and awaited after the focus is set. Awaiting at once would put off
    // the focus until the dialog had closed.
    auto asking = navigator->showDialog(dialog);
    prenom->edit()->setFocus();
    const QVariant answer = co_await std::move(asking);
    // A cancel or a dismissal ends here, because a QVariant without a value cannot convert to the
    // struct.
    if (!answer.canConvert<NomSaisi>())
        co_return std::nullopt;
    co_return answer.value<NomSaisi>();
}

QCoro::Task<std::optional<ContactSaisi>> demanderContact(QWidget* context, AppUser user, bool ownAccount)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return std::nullopt;
    auto* dialog = new AppDialog(QStringLiteral("Modifier l’identifiant de connexion"));
    dialog->setObjectName(QStringLiteral("changer-contact-dialog"));
    dialog->setMaximumWidth(560);
    // The texts, fields and error line go into the scrolling column, while the buttons are added
    // to the dialog itself.
    QVBoxLayout* layout = contenuDefilant(dialog);
    layout->addWidget(styledLabel(QStringLiteral("C’est avec cela que ") + user.displayIdentity()
            + QStringLiteral(" se connecte. Après ce changement, l’ancienne valeur ne fonctionnera plus."),
        TextRole::bodySmall, AppColors::onSurfaceVariant));
    if (ownAccount)
        layout->addWidget(styledLabel(QStringLiteral("C’est votre propre compte : vous serez déconnecté et devrez vous "
                                                     "reconnecter avec la nouvelle valeur."),
            TextRole::bodySmall, AppColors::offline));
    TextFormField* email = champDeDialogue(QStringLiteral("E-mail"), QStringLiteral("contactEmailField"), user.email);
    // Input hints only steer an input method such as an on-screen keyboard. They do not check the
    // text, so the validation on saving is still needed.
    email->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    layout->addWidget(email);
    layout->addWidget(styledLabel(
        QStringLiteral("Laissez vide pour n’avoir qu’un téléphone"), TextRole::bodySmall, AppColors::onSurfaceVariant));
    TextFormField* phone
        = champDeDialogue(QStringLiteral("Téléphone"), QStringLiteral("contactPhoneField"), user.phone);
    phone->edit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    layout->addWidget(phone);
    layout->addWidget(styledLabel(
        QStringLiteral("Laissez vide pour n’avoir qu’un e-mail"), TextRole::bodySmall, AppColors::onSurfaceVariant));
    QLabel* error = styledLabel(QString(), TextRole::bodySmall, AppColors::error);
    error->setObjectName(QStringLiteral("contact-erreur"));
    // Stays hidden until a save is refused.
    error->hide();
    layout->addWidget(error);
    QPushButton* cancel = dialog->addButton(QStringLiteral("Annuler"));
    cancel->setObjectName(QStringLiteral("contact-annuler"));
    QPushButton* save = dialog->addButton(QStringLiteral("Enregistrer"), true);
    save->setObjectName(QStringLiteral("contact-enregistrer"));
    fermerSur(cancel, dialog);
    auto valider = [dialog, email, phone, error] {
        // The phone goes as typed (trimmed only): the server reads its separators.
        const QString mail = email->text().trimmed();
        const QString tel = phone->text().trimmed();
        QString problem;
        // The first rule that fails gives the only message shown. A field is checked for format
        // only when it is filled: with an empty e-mail and a typed phone, the e-mail test is
        // skipped and the phone alone decides.
        if (mail.isEmpty() && tel.isEmpty())
            problem = QStringLiteral("Gardez au moins un e-mail ou un téléphone : c’est avec cela que cette personne "
                                     "se connecte.");
        else if (!mail.isEmpty() && !isValidEmail(mail))
            problem = QStringLiteral("Adresse e-mail invalide.");
        else if (!tel.isEmpty() && !isValidAccountPhone(tel))
            problem = QStringLiteral("Numéro de téléphone invalide.");
        if (problem.isEmpty()) {
            Navigator::of(dialog)->close(dialog, QVariant::fromValue(ContactSaisi { mail, tel }));
            return;
        }
        // The dialog stays open with the fields as typed, and each refused attempt replaces the
        // previous message.
        error->setText(problem);
        error->show();
    };
    QObject::connect(save, &QPushButton::clicked, dialog, valider);
    QObject::connect(email->edit(), &QLineEdit::returnPressed, phone, [phone] { phone->edit()->setFocus(); });
    QObject::connect(phone->edit(), &QLineEdit::returnPressed, dialog, valider);
    auto asking = navigator->showDialog(dialog);
    email->edit()->setFocus();
    const QVariant answer = co_await std::move(asking);
    if (!answer.canConvert<ContactSaisi>())
        co_return std::nullopt;
    co_return answer.value<ContactSaisi>();
}
