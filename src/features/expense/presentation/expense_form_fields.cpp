/*
 * Builds the expense fields and runs the save that goes with them. ChampsDeDepense creates the
 * inputs, puts them into the given layout and reads them back as values ready to send.
 * enregistrerLaDepense takes a form through validation, loading state, request and outcome,
 * leaving the request itself to its caller. Validation has to come before montantLu is used, since
 * an unreadable amount is read as 0.
 */
#include "features/expense/presentation/expense_form_fields.h"

#include "core/formatting/money_format.h"
#include "core/network/offline_guard.h"
#include "design/app_theme.h"
#include "features/expense/domain/expense_tables.h"
#include "features/expense/domain/montant_saisi.h"
#include "shared/widgets/dropdown_form_field.h"
#include "shared/widgets/form.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/text_form_field.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace {

QList<DropdownFormField::Choice> choix(const QList<CodeEtLibelle>& table)
{
    QList<DropdownFormField::Choice> choices;
    for (const CodeEtLibelle& e : table)
        choices.append({ e.code, e.libelle });
    return choices;
}

} // namespace

ChampsDeDepense::ChampsDeDepense(
    QVBoxLayout* form, const QString& currency, const QString& category, const QString& paymentMethod)
{
    categorie = new DropdownFormField(QStringLiteral("Catégorie"));
    categorie->setObjectName(QStringLiteral("depense-categorie"));
    categorie->setChoices(choix(categoriesDeDepense()));
    categorie->setValue(category);
    aideCategorie = styledLabel(QStringLiteral("Investissement : n’entre pas dans le bénéfice, car le coût de cette "
                                               "marchandise est compté quand vous la vendez."),
        TextRole::bodySmall, AppColors::onSurfaceVariant);
    aideCategorie->setObjectName(QStringLiteral("depense-aide-categorie"));
    // The help shows only for the one category it explains, worked out from the dropdown's current
    // value.
    const auto montrerAide
        = [this] { aideCategorie->setVisible(categorieChoisie() == QLatin1String("ACHAT_MARCHANDISE")); };
    QObject::connect(categorie, &DropdownFormField::changed, aideCategorie, montrerAide);
    // Called once by hand, as the initial value was set before the signal was connected.
    montrerAide();

    mode = new DropdownFormField(QStringLiteral("Payé en"));
    mode->setObjectName(QStringLiteral("depense-mode"));
    mode->setChoices(choix(modesDePaiementDeDepense()));
    mode->setValue(paymentMethod);

    montant = new TextFormField(QStringLiteral("Montant (") + deviseEcrite(currency) + QLatin1Char(')'));
    montant->setObjectName(QStringLiteral("depense-montant"));
    montant->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // An empty result means the text is accepted. The parser is the one montantLu uses, so a text
    // that passes here is one that montantLu can read.
    montant->setValidator([](const QString& text) {
        return lireMontantDeDepense(text) ? QString() : QStringLiteral("Entrez un montant valide.");
    });

    note = new TextFormField(QStringLiteral("Note — optionnelle"));
    note->setObjectName(QStringLiteral("depense-note"));

    form->addWidget(categorie);
    form->addWidget(aideCategorie);
    form->addWidget(mode);
    form->addWidget(montant);
    form->addWidget(note);
}

QString ChampsDeDepense::categorieChoisie() const
{
    return categorie->value().value_or(categoriesDeDepense().first().code);
}

QString ChampsDeDepense::modeChoisi() const
{
    return mode->value().value_or(modesDePaiementDeDepense().first().code);
}

double ChampsDeDepense::montantLu() const
{
    return lireMontantDeDepense(montant->text()).value_or(0);
}

std::optional<QString> ChampsDeDepense::noteLue() const
{
    // Spaces alone count as no note, and " pain " is sent as "pain".
    const QString trimmed = note->text().trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// The callbacks are taken by value, so they live in this coroutine's frame and survive its awaits
// even after the caller's temporaries are gone.
QCoro::Task<> enregistrerLaDepense(QWidget* ecran, Form* form, LoadingFilledButton* bouton,
    std::function<QCoro::Task<>()> envoyer, std::function<void()> siReussi, std::function<void()> termine,
    QString repli)
{
    // A second click during a save is ignored, and a form that fails validation is not sent.
    if (bouton->isLoading() || !validerEtMontrer(form))
        co_return;
    const ScreenGuard guard(ecran);
    bouton->setLoading(true);
    std::exception_ptr failure;
    try {
        // Not through the guard: `siReussi` runs whether the screen is still open or not.
        auto envoi = envoyer();
        co_await std::move(envoi);
    } catch (...) {
        // Kept rather than handled here, because the button and the caller's termine must be dealt
        // with after both outcomes.
        failure = std::current_exception();
    }
    if (!failure && siReussi)
        siReussi();
    // The screen and the button are touched from here on, so a screen closed during the request
    // ends the work; siReussi has already run by then.
    if (!guard.alive())
        co_return;
    bouton->setLoading(false);
    termine();
    Navigator* navigator = Navigator::of(ecran);
    if (!navigator)
        co_return;
    if (!failure)
        navigator->close(ecran, true);
    else
        navigator->showSnackBar({ messageOuRepli(failure, repli), {}, {}, 4000, true });
}
