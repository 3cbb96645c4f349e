/*
 * Builds the form that changes an existing expense and sends it. The constructor fills the shared
 * expense fields from the values it is given and keeps the save button in a bar under the
 * scrolling form. The button calls enregistrer, which hands enregistrerLaDepense the request to
 * send; that helper validates, shows the loading state, and closes the screen or shows the error.
 */
#include "features/expense/presentation/edit_expense_screen.h"

#include "core/formatting/money_format.h"
#include "core/network/offline_guard.h"
#include "features/expense/data/expense_providers.h"
#include "features/expense/domain/expense_tables.h"
#include "features/expense/presentation/expense_form_fields.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/colonne_de_formulaire.h"
#include "shared/widgets/form.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/text_form_field.h"

#include <QScrollArea>
#include <QVBoxLayout>

EditExpenseScreen::EditExpenseScreen(ProviderContainer& container, Shop shop, QString expenseId, QString category,
    double amount, std::optional<QString> paymentMethod, std::optional<QString> note, QWidget* parent)
    : QWidget(parent), m_container(container), m_shop(std::move(shop)), m_expenseId(std::move(expenseId))
{
    setObjectName(QStringLiteral("edit-expense-screen"));
    auto* layout = colonneDEcran(this);
    layout->addWidget(new AppBar(QStringLiteral("Modifier la dépense")));

    m_form = new Form;
    auto* column = new QVBoxLayout(m_form);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    // A method the table does not hold starts at the first one, and is sent as shown.
    const QString mode = paymentMethod && estModeDePaiementDepense(*paymentMethod)
        ? *paymentMethod
        : modesDePaiementDeDepense().first().code;
    // The widgets are laid out in m_form through column, while m_champs keeps the handles used to
    // fill them now and read them on save.
    m_champs = std::make_unique<ChampsDeDepense>(column, m_shop.currency, category, mode);
    m_champs->montant->setText(formatAmountForInput(amount));
    // A missing note shows as an empty field, which noteLue turns back into no note on save.
    m_champs->note->setText(note.value_or(QString()));
    column->addStretch();

    auto* scroll = ColonneDeFormulaire::defilante(m_form);
    layout->addWidget(scroll, 1);

    m_save = new LoadingFilledButton(QStringLiteral("Enregistrer"), [this] { enregistrer(); });
    m_save->setObjectName(QStringLiteral("depense-enregistrer"));
    auto* bar = new QWidget;
    auto* barLayout = new QVBoxLayout(bar);
    barLayout->setContentsMargins(16, 8, 16, 16);
    barLayout->addWidget(new ColonneDeFormulaire(m_save));
    layout->addWidget(bar);
}

// Defined here, where ChampsDeDepense is complete, as m_champs needs its full type to delete it.
EditExpenseScreen::~EditExpenseScreen() = default;

QCoro::Task<> EditExpenseScreen::enregistrer()
{
    const ScreenGuard guard(this);
    ExpenseRepository& expenses = m_container.read(expenseRepositoryProvider);
    // The request is passed as a function, not as a started task: the fields are read only after
    // validation has passed, and nothing is sent when it fails.
    auto saving = enregistrerLaDepense(
        this, m_form, m_save,
        [this, &expenses]() -> QCoro::Task<> {
            co_await expenses.updateExpense(m_shop.id, m_expenseId, m_champs->categorieChoisie(), m_champs->montantLu(),
                m_champs->noteLue(), m_champs->modeChoisi());
        },
        {}, [this] { emit enregistrementTermine(); },
        QStringLiteral("Impossible de modifier cette dépense pour le moment."));
    co_await guard(saving);
}

#include "moc_edit_expense_screen.cpp"
