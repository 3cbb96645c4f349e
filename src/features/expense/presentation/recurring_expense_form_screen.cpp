/*
 * Builds the form for a monthly expense and writes it through the repository. The constructor
 * fills the fields from the given rule, or with defaults when there is none, and gives the amount
 * its validator. Saving validates, turns the fields back into plain values, then updates or
 * creates depending on that same rule. A success closes the screen with a result the caller can
 * test; a failure leaves the form open with a message in the action bar.
 */
#include "features/expense/presentation/recurring_expense_form_screen.h"

#include "core/formatting/money_format.h"
#include "core/network/offline_guard.h"
#include "design/app_theme.h"
#include "features/expense/data/expense_providers.h"
#include "features/expense/domain/expense_tables.h"
#include "features/expense/domain/montant_saisi.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/colonne_de_formulaire.h"
#include "shared/widgets/dropdown_form_field.h"
#include "shared/widgets/form.h"
#include "shared/widgets/form_action_bar.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/text_form_field.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Stands for "no payment method" in the drop-down, whose values are strings. enregistrer() turns
// it back into an empty optional, so it must differ from every real method code and must not reach
// the repository.
const QString sansMode = QStringLiteral("__hors_tiroir__");

// A value the drop-down does not offer (an unknown code, a day outside 1 to 31) is kept as it came.
void garder(DropdownFormField* field, QList<DropdownFormField::Choice> choices, const QString& value)
{
    // A stored day of 0, for instance, matches none of "1" to "31", so it is added with "0" as
    // both value and label. The choice is added before the value is selected, and a save that
    // leaves the field alone writes the same value back.
    const bool offered = std::any_of(choices.cbegin(), choices.cend(), [&](const auto& c) { return c.value == value; });
    if (!offered)
        choices.append({ value, value });
    field->setChoices(choices);
    field->setValue(value);
}

} // namespace

RecurringExpenseFormScreen::RecurringExpenseFormScreen(
    ProviderContainer& container, Shop shop, std::optional<RecurringExpense> rule, QWidget* parent)
    : QWidget(parent), m_container(container), m_shop(std::move(shop)), m_rule(std::move(rule))
{
    setObjectName(QStringLiteral("recurring-expense-form-screen"));
    auto* layout = colonneDEcran(this);
    layout->addWidget(new AppBar(
        m_rule ? QStringLiteral("Modifier la dépense récurrente") : QStringLiteral("Nouvelle dépense récurrente")));

    m_form = new Form;
    auto* column = new QVBoxLayout(m_form);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(styledLabel(QStringLiteral("La dépense est créée toute seule à la date choisie, chaque mois. "
                                                 "Vous la retrouvez dans votre historique, marquée « récurrente »."),
        TextRole::bodyMedium, AppColors::onSurfaceVariant));

    m_categorie = new DropdownFormField(QStringLiteral("Catégorie"));
    m_categorie->setObjectName(QStringLiteral("categorieRecurrente"));
    QList<DropdownFormField::Choice> categories;
    for (const CodeEtLibelle& e : categoriesDeDepense())
        categories.append({ e.code, e.libelle });
    // A new rule starts on the first category, so the table must not be empty: first() needs at
    // least one element.
    garder(m_categorie, categories, m_rule ? m_rule->category : categoriesDeDepense().first().code);
    column->addWidget(m_categorie);

    m_montant = new TextFormField(QStringLiteral("Montant"));
    m_montant->setObjectName(QStringLiteral("montantRecurrente"));
    // This filters characters only. Text such as "1.,2" can still be typed, and so can an empty
    // field; whether it is an amount is decided by the validator set below.
    m_montant->edit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,\\s]*")), m_montant));
    m_montant->edit()->setPlaceholderText(deviseEcrite(m_shop.currency));
    if (m_rule)
        m_montant->setText(formatAmountForInput(m_rule->amount));
    // An empty string means the text is accepted. The same reading function is used again when
    // saving, so what passes here is also what gets written.
    m_montant->setValidator([](const QString& text) {
        return lireMontantDeDepense(text) ? QString() : QStringLiteral("Entrez un montant supérieur à zéro.");
    });
    column->addWidget(m_montant);
    column->addWidget(styledLabel(deviseEcrite(m_shop.currency), TextRole::bodySmall, AppColors::onSurfaceVariant));

    m_jour = new DropdownFormField(QStringLiteral("Chaque mois, le"));
    m_jour->setObjectName(QStringLiteral("jourRecurrente"));
    QList<DropdownFormField::Choice> jours;
    // All 31 days are offered whatever the month, and the value stays a bare number even where the
    // label differs: day 1 shows "1er" but holds "1", which enregistrer() can convert with
    // toInt().
    for (int d = 1; d <= 31; ++d)
        jours.append({ QString::number(d), d == 1 ? QStringLiteral("1er") : QString::number(d) });
    garder(m_jour, jours, QString::number(m_rule ? m_rule->dayOfMonth : 1));
    column->addWidget(m_jour);
    column->addWidget(styledLabel(QStringLiteral("Un mois plus court : la dépense est créée le dernier jour du mois. "
                                                 "Si ce jour est aujourd’hui, elle est créée dans l’heure."),
        TextRole::bodySmall, AppColors::onSurfaceVariant));

    m_mode = new DropdownFormField(QStringLiteral("Payé par"));
    m_mode->setObjectName(QStringLiteral("modeRecurrente"));
    QList<DropdownFormField::Choice> modes { { sansMode, QStringLiteral("Hors tiroir-caisse") } };
    // Only the label of CASH is replaced; its code is kept, because the help text below and the
    // saved rule depend on it.
    for (const CodeEtLibelle& e : modesDePaiementDeDepense())
        modes.append(
            { e.code, e.code == QLatin1String("CASH") ? QStringLiteral("Caisse du jour (espèces)") : e.libelle });
    // A new rule and an existing rule without a method both land on the entry outside the till.
    garder(m_mode, modes, m_rule && m_rule->paymentMethod ? *m_rule->paymentMethod : sansMode);
    column->addWidget(m_mode);
    QLabel* aide = styledLabel(QString(), TextRole::bodySmall, AppColors::onSurfaceVariant);
    aide->setObjectName(QStringLiteral("aideModeRecurrente"));
    const auto montrerAide = [this, aide] {
        aide->setText(m_mode->value() == QStringLiteral("CASH")
                ? QStringLiteral("Prise sur la caisse du jour où elle est créée : l’écart de caisse en tiendra "
                                 "compte, même si vous n’avez pas sorti l’argent ce jour-là.")
                : QStringLiteral("Hors tiroir-caisse ou Mobile Money : la caisse n’en est pas touchée."));
    };
    connect(m_mode, &DropdownFormField::changed, aide, montrerAide);
    // The value was set before the signal was connected, so the first text has to be asked for by
    // hand. Otherwise a rule paid in cash would open with an empty help line.
    montrerAide();
    column->addWidget(aide);

    m_note = new TextFormField(QStringLiteral("Note — facultatif"));
    m_note->setObjectName(QStringLiteral("noteRecurrente"));
    m_note->edit()->setPlaceholderText(QStringLiteral("Ex. Loyer du local"));
    m_note->edit()->setMaxLength(200);
    if (m_rule && m_rule->note)
        m_note->setText(*m_rule->note);
    column->addWidget(m_note);
    column->addStretch();

    auto* scroll = ColonneDeFormulaire::defilante(m_form);
    layout->addWidget(scroll, 1);

    m_save = new LoadingFilledButton(QStringLiteral("Enregistrer"), [this] { enregistrer(); });
    m_save->setObjectName(QStringLiteral("enregistrerRecurrente"));
    m_bar = new FormActionBar(m_save);
    layout->addWidget(m_bar);
}

QCoro::Task<> RecurringExpenseFormScreen::enregistrer()
{
    // m_saving is tested first, so a second click during a write neither validates again nor sends
    // the expense twice.
    if (m_saving || !validerEtMontrer(m_form))
        co_return;
    const ScreenGuard guard(this);
    // The fields are copied into locals before the wait, so one consistent set of values is sent.
    // The fallbacks only unwrap the optionals; the amount's validator already refuses text that
    // gives no amount.
    const double amount = lireMontantDeDepense(m_montant->text()).value_or(0);
    const QString category = m_categorie->value().value_or(categoriesDeDepense().first().code);
    const int day = m_jour->value().value_or(QStringLiteral("1")).toInt();
    std::optional<QString> mode = m_mode->value();
    if (mode == sansMode)
        mode.reset();
    m_saving = true;
    m_save->setLoading(true);
    m_bar->setErrorMessage({});
    RecurringExpenseRepository& rules = m_container.read(recurringExpenseRepositoryProvider);
    // The exception is kept rather than handled in the catch, so that success and failure both go
    // through the signal below.
    std::exception_ptr failure;
    try {
        if (m_rule) {
            auto writing = rules.update(m_shop.id, m_rule->id, category, amount, day, mode, m_note->text());
            co_await guard(writing);
        } else {
            auto writing = rules.create(m_shop.id, category, amount, day, mode, m_note->text());
            co_await guard(writing);
        }
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    // Sent for both outcomes, before the screen closes or the error shows, so the signal alone
    // does not tell a listener whether the write succeeded.
    emit enregistrementTermine();
    if (!failure) {
        // The true is what makes the list screen reload. m_saving is left set, so a late click
        // cannot write a second time.
        if (Navigator* navigator = Navigator::of(this))
            navigator->close(this, true);
        co_return;
    }
    // Only a failure gets here: the button works again and the typed values are still in place for
    // another try.
    m_saving = false;
    m_save->setLoading(false);
    m_bar->setErrorMessage(messageOuRepli(failure, QStringLiteral("Enregistrement impossible. Réessayez.")));
}

#include "moc_recurring_expense_form_screen.cpp"
