/*
 * Asks in a dialog for the name, tax number and address to print on an invoice, and hands them
 * back as a ClientFacture. The coroutine builds the dialog, suspends until it is closed, then
 * unpacks the QVariant it was closed with. The name is checked before closing, and clientSaisi
 * tidies the texts on the way out.
 */
#include "features/invoice/presentation/demander_client_facture.h"

#include "design/app_theme.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/styled_label.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

ClientFacture clientSaisi(const QString& name, const QString& niu, const QString& address)
{
    ClientFacture client;
    // Set even when blank, unlike the two fields below; the dialog refuses a blank name before
    // calling here.
    client.name = name.trimmed();
    if (!address.trimmed().isEmpty())
        client.address = address.trimmed();
    QString compact = niu;
    // Inner spaces go as well as outer ones: "m0123 456 a" ends as "M0123456A".
    compact.remove(QRegularExpression(QStringLiteral("\\s")));
    if (!compact.isEmpty())
        client.niu = compact.toUpper();
    return client;
}

QCoro::Task<std::optional<ClientFacture>> demanderClientFacture(QWidget* context)
{
    // Without a context or a navigator there is nowhere to show the dialog; the caller gets the
    // same answer as for a cancellation.
    Navigator* navigator = context ? Navigator::of(context) : nullptr;
    if (!navigator)
        co_return std::nullopt;
    auto* dialog = new AppDialog(QStringLiteral("Au nom de qui ?"));
    dialog->setObjectName(QStringLiteral("client-facture"));
    dialog->setMaximumWidth(560);
    QLabel* why = styledLabel(QStringLiteral("Cette vente n’a pas de client enregistré. Une facture porte le nom de "
                                             "celui à qui elle est remise."),
        TextRole::bodyMedium);
    why->setWordWrap(true);
    dialog->content()->addWidget(why);
    // Each call appends a label and its field to the dialog, so the order of the calls is the
    // order on screen.
    const auto champ = [dialog](const QString& label, const QString& name, const QString& hint, int max) {
        dialog->content()->addWidget(styledLabel(label, TextRole::labelLarge));
        auto* field = new QLineEdit;
        field->setObjectName(name);
        field->setPlaceholderText(hint);
        field->setMaxLength(max);
        dialog->content()->addWidget(field);
        return field;
    };
    QLineEdit* name = champ(QStringLiteral("Nom du client ou de l’entreprise"), QStringLiteral("client-facture-nom"),
        QStringLiteral("Ex. Établissements Ngono SARL"), 120);
    QLabel* nameError = styledLabel(QStringLiteral("Indiquez le nom du client"), TextRole::bodySmall, AppColors::error);
    nameError->setObjectName(QStringLiteral("client-facture-nom-erreur"));
    nameError->hide();
    dialog->content()->addWidget(nameError);
    QLineEdit* niu = champ(
        QStringLiteral("NIU (facultatif)"), QStringLiteral("client-facture-niu"), QStringLiteral("M012345678901A"), 32);
    dialog->content()->addWidget(
        styledLabel(QStringLiteral("Pour une entreprise"), TextRole::bodySmall, AppColors::onSurfaceVariant));
    QLineEdit* address
        = champ(QStringLiteral("Adresse (facultatif)"), QStringLiteral("client-facture-adresse"), QString(), 120);
    QPushButton* cancel = dialog->addButton(QStringLiteral("Annuler"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { Navigator::of(dialog)->close(dialog); });
    QPushButton* ok = dialog->addButton(QStringLiteral("Continuer"), true);
    ok->setObjectName(QStringLiteral("client-facture-continuer"));
    // Shared by the button and the Return key of the address field. A blank name keeps the dialog
    // open and takes the focus back.
    const auto valider = [dialog, name, niu, address, nameError] {
        if (name->text().trimmed().isEmpty()) {
            nameError->show();
            name->setFocus();
            return;
        }
        Navigator::of(dialog)->close(
            dialog, QVariant::fromValue(clientSaisi(name->text(), niu->text(), address->text())));
    };
    QObject::connect(ok, &QPushButton::clicked, dialog, valider);
    QObject::connect(address, &QLineEdit::returnPressed, dialog, valider);
    // Put off to the event loop because the dialog is not shown yet; with the field as context,
    // the call is dropped if the field is deleted first.
    QTimer::singleShot(0, name, [name] { name->setFocus(); });
    auto asking = navigator->showDialog(dialog);
    const QVariant answer = co_await std::move(asking);
    // Annuler closes without a value, which leaves a variant that cannot convert.
    if (!answer.canConvert<ClientFacture>())
        co_return std::nullopt;
    co_return answer.value<ClientFacture>();
}
