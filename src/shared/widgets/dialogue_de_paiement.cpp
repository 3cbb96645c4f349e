/*
 * Builds a payment dialog from a description, waits for its answer and returns the method's code
 * with the amount text. The caller's label widgets are placed in the dialog in reading order. The
 * confirm button stores the payment in a local of the coroutine before closing, and the dialog's
 * own answer only tells confirmed from cancelled.
 */
#include "shared/widgets/dialogue_de_paiement.h"

#include "core/validation/nombre_saisi.h"
#include "design/app_theme.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/styled_label.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

// `demande` is taken by value so that it lives in the coroutine while the dialog is open.
// `context` is used only before the wait.
QCoro::Task<std::optional<Paiement>> demanderUnPaiement(QWidget* context, DemandeDePaiement demande)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator) {
        // The labels were made for a dialog that will not show.
        qDeleteAll(demande.enTete);
        delete demande.libelleDuMode;
        delete demande.libelleDuMontant;
        co_return std::nullopt;
    }
    auto* dialog = new AppDialog(demande.titre);
    dialog->setObjectName(demande.cle);
    dialog->setMaximumWidth(560);
    for (QWidget* widget : demande.enTete)
        dialog->content()->addWidget(widget);
    dialog->content()->addWidget(demande.libelleDuMode);
    auto* methods = new QComboBox;
    methods->setObjectName(demande.cleDuMode);
    for (const auto& [code, label] : demande.modes)
        methods->addItem(label, code);
    dialog->content()->addWidget(methods);
    // Run before the amount is added, so what it appends to the content lands between the method
    // and the amount.
    if (demande.apresLesModes)
        demande.apresLesModes(dialog, methods);
    dialog->content()->addWidget(demande.libelleDuMontant);
    auto* amount = new QLineEdit(demande.montant);
    amount->setObjectName(demande.cleDuMontant);
    amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    dialog->content()->addWidget(amount);
    // What was typed and does not read ("15 00" once a digit is gone) is said next to the field; nothing closes.
    QLabel* refusal = styledLabel(QString(), TextRole::bodySmall, AppColors::error);
    refusal->setObjectName(demande.cleDuMontant + QStringLiteral("-erreur"));
    refusal->hide();
    dialog->content()->addWidget(refusal);
    // textEdited fires on the user's typing only, so the refusal stays until the text is really
    // corrected.
    QObject::connect(amount, &QLineEdit::textEdited, refusal, &QLabel::hide);
    QPushButton* no = dialog->addButton(QStringLiteral("Annuler"));
    no->setObjectName(demande.cleAnnuler);
    QPushButton* yes = dialog->addButton(demande.valider, true);
    yes->setObjectName(demande.cleValider);
    std::optional<Paiement> chosen;
    QObject::connect(no, &QPushButton::clicked, dialog, [dialog] { Navigator::of(dialog)->close(dialog, false); });
    // `chosen` is captured by reference: it lives in the coroutine, which is suspended while the
    // dialog waits.
    QObject::connect(yes, &QPushButton::clicked, dialog, [dialog, methods, amount, refusal, &chosen] {
        const std::optional<double> typed = lireNombreSaisi(amount->text());
        // Text that does not read, 0 and -5 are all refused here, before `chosen` is touched.
        if (!typed || *typed <= 0) {
            refusal->setText(unreadableAmountMessage);
            refusal->show();
            amount->setFocus();
            return;
        }
        // The text is kept as typed, not the number read from it, so the caller has to read it
        // again.
        chosen = Paiement { methods->currentData().toString(), amount->text() };
        Navigator::of(dialog)->close(dialog, true);
    });
    // Run from the event loop, once the dialog has been shown; with `amount` as context, the call
    // is dropped if the field is gone.
    if (demande.focusSurLeMontant)
        QTimer::singleShot(0, amount, [amount] { amount->setFocus(); });
    auto asking = navigator->showDialog(dialog);
    const QVariant answer = co_await std::move(asking);
    // A dialog closed without any answer counts as cancelled.
    if (!answer.isValid() || !answer.toBool())
        co_return std::nullopt;
    co_return chosen;
}
