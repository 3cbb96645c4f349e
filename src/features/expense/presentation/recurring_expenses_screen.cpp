/*
 * Lists a shop's monthly expenses and lets the user add, edit, pause or delete them. The loading
 * flag, the error and the rules are the whole state, and render() rebuilds the body from them
 * whenever a load starts or ends. Pausing and deleting go through one shared coroutine that runs
 * the write, reports it and reloads; the form is pushed on the navigator and leads to a reload
 * only if it saved. The refresh button and body layout must exist before the first render.
 */
#include "features/expense/presentation/recurring_expenses_screen.h"

#include "core/formatting/date_format.h"
#include "core/formatting/money_format.h"
#include "core/network/offline_guard.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "features/expense/data/expense_providers.h"
#include "features/expense/domain/expense_tables.h"
#include "features/expense/presentation/recurring_expense_form_screen.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/barre_d_attente.h"
#include "shared/widgets/bouton_flottant.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/colonne_de_formulaire.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/styled_label.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Stacks the widgets in the middle of the body: the equal stretches above and below share the free
// height. The layout gives them the returned box as parent, so they are deleted with it.
QWidget* centreRecurringExpenses(const QList<QWidget*>& widgets)
{
    auto* box = new QWidget;
    auto* l = new QVBoxLayout(box);
    l->addStretch();
    for (QWidget* w : widgets)
        l->addWidget(w, 0, Qt::AlignHCenter);
    l->addStretch();
    return box;
}

} // namespace

RecurringExpensesScreen::RecurringExpensesScreen(ProviderContainer& container, Shop shop, QWidget* parent)
    : QWidget(parent), m_container(container), m_shop(std::move(shop))
{
    setObjectName(QStringLiteral("recurring-expenses-screen"));
    auto* layout = colonneDEcran(this);
    auto* bar = new AppBar(QStringLiteral("Dépenses récurrentes"));
    m_refresh = bar->addRefreshAction(QStringLiteral("actualiserRecurrentes"));
    layout->addWidget(bar);
    m_bodyLayout = colonneDuCorps(layout);
    m_fab = new BoutonFlottant(appIcon(AppIcon::add, AppColors::onPrimary), QStringLiteral("Ajouter"), this);
    m_fab->setObjectName(QStringLiteral("ajouterUneRecurrente"));
    connect(m_fab, &QPushButton::clicked, this, [this] { ouvrirFormulaire(std::nullopt); });
    connect(m_refresh, &QToolButton::clicked, this, [this] { charger(); });
    render();
    charger();
}

// Day 5 without a payment method gives "Le 5 de chaque mois · hors tiroir-caisse"; day 1 is
// written "Le 1er".
QString RecurringExpensesScreen::ligneDuJour(const RecurringExpense& rule)
{
    const QString jour
        = rule.dayOfMonth == 1 ? QStringLiteral("Le 1er") : QStringLiteral("Le ") + QString::number(rule.dayOfMonth);
    return jour + QStringLiteral(" de chaque mois · ")
        + (rule.paymentMethod ? libelleModeDePaiementDepense(*rule.paymentMethod)
                              : QStringLiteral("hors tiroir-caisse"));
}

// Renders twice: at once with the waiting bar, then with the outcome. Repository errors are caught
// and become the error view, so callers such as agir() can wait for it without handling them.
QCoro::Task<> RecurringExpensesScreen::charger()
{
    const ScreenGuard guard(this);
    m_loading = true;
    m_error.reset();
    render();
    std::exception_ptr failure;
    QList<RecurringExpense> rules;
    try {
        auto reading = m_container.read(recurringExpenseRepositoryProvider).list(m_shop.id);
        rules = co_await guard(reading);
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    m_loading = false;
    // m_rules keeps its earlier content after a failure, but render() tests the error first, so
    // the old list is not shown as if it were current.
    if (failure)
        m_error = messageOuRepli(failure, QStringLiteral("Impossible de charger les dépenses récurrentes. Réessayez."));
    else
        m_rules = rules;
    render();
    emit chargementTermine();
}

// Runs one write and reports its result. The action is taken by value so that it lives in this
// coroutine's frame: the lambdas passed in are coroutines themselves and read their captures from
// the stored function after they resume. A reference to the caller's temporary could be dangling
// by then.
QCoro::Task<> RecurringExpensesScreen::agir(
    std::function<QCoro::Task<>(RecurringExpenseRepository&)> action, QString success)
{
    const ScreenGuard guard(this);
    std::exception_ptr failure;
    try {
        auto running = action(m_container.read(recurringExpenseRepositoryProvider));
        co_await guard(running);
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    Navigator* navigator = Navigator::of(this);
    // After a failure the list is left as it was, with no reload. Without a navigator there is no
    // message, but the signal is still sent.
    if (failure) {
        if (navigator)
            navigator->showSnackBar(
                { messageOuRepli(failure, QStringLiteral("Opération impossible. Réessayez.")), {}, {}, 4000, true });
        emit actionTerminee();
        co_return;
    }
    if (navigator)
        navigator->showSnackBar({ success, {}, {}, 4000, false });
    // On success actionTerminee waits for the reload, so a listener finds the new list in place.
    // It comes after chargementTermine, and also when the reload itself ended in an error.
    auto reloading = charger();
    co_await guard(reloading);
    emit actionTerminee();
}

// "active" is the state wanted, not the current one. The rule is taken by value because the reload
// replaces the cards, and the menu action that holds the caller's copy is destroyed with its card.
// The same holds for supprimer() and ouvrirFormulaire().
QCoro::Task<> RecurringExpensesScreen::mettreEnPause(RecurringExpense rule, bool active)
{
    const ScreenGuard guard(this);
    const QString shopId = m_shop.id;
    // The lambda captures copies of the two ids and the flag, not the screen, so the write does
    // not depend on any member.
    auto running = agir(
        [shopId, id = rule.id, active](RecurringExpenseRepository& rules) -> QCoro::Task<> {
            auto writing = rules.setActive(shopId, id, active);
            co_await std::move(writing);
        },
        active ? QStringLiteral("Reprise : prochaine dépense le jour prévu.")
               : QStringLiteral("Mise en pause : rien ne sera créé."));
    co_await guard(running);
}

QCoro::Task<> RecurringExpensesScreen::supprimer(RecurringExpense rule)
{
    const ScreenGuard guard(this);
    auto asking = confirmerDansDialogue(this,
        QStringLiteral("Supprimer « ") + libelleCategorieDepense(rule.category) + QStringLiteral(" » ?"),
        QStringLiteral("Plus aucune dépense ne sera créée automatiquement. Celles déjà créées restent dans votre "
                       "historique."),
        QStringLiteral("Annuler"), QStringLiteral("Supprimer"));
    // A refusal ends here: nothing is written, nothing is reloaded and actionTerminee is not sent.
    const bool oui = co_await guard(asking);
    if (!oui)
        co_return;
    const QString shopId = m_shop.id;
    auto running = agir(
        [shopId, id = rule.id](RecurringExpenseRepository& rules) -> QCoro::Task<> {
            auto removing = rules.remove(shopId, id);
            co_await std::move(removing);
        },
        QStringLiteral("Dépense récurrente supprimée."));
    co_await guard(running);
}

// An empty rule opens the form for a new expense, a filled one opens it for editing. Without a
// navigator nothing happens.
QCoro::Task<> RecurringExpensesScreen::ouvrirFormulaire(std::optional<RecurringExpense> rule)
{
    const ScreenGuard guard(this);
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    auto pushing = navigator->push(new RecurringExpenseFormScreen(m_container, m_shop, rule));
    const QVariant saved = co_await guard(pushing);
    // The form closes with true after a save. An empty QVariant reads as false, so a form left
    // without a result costs no reload.
    if (saved.toBool()) {
        auto reloading = charger();
        co_await guard(reloading);
    }
}

// Builds one card from a snapshot of the rule. The tap and menu lambdas each keep their own copy,
// so they stay valid when m_rules is replaced; new values appear only when render() builds new
// cards.
QWidget* RecurringExpensesScreen::carte(const RecurringExpense& rule)
{
    auto* card = new CarteATaper([this, rule] { ouvrirFormulaire(rule); });
    card->setObjectName(QStringLiteral("recurrente-") + rule.id);
    const QColor hint = AppColors::outline;
    auto* row = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    QLabel* titre = styledLabel(libelleCategorieDepense(rule.category) + QStringLiteral(" · ")
            + formatMoneyForDocument(rule.amount, rule.currency),
        TextRole::titleSmall, rule.active ? QColor() : hint);
    // A paused rule is struck through and drawn in the hint colour, while its menu and tap go on
    // working.
    QFont font = titre->font();
    font.setStrikeOut(!rule.active);
    titre->setFont(font);
    texts->addWidget(titre);
    // The subtitle has two or three lines: the day and method, the note if it is not empty, then
    // the next date or the pause notice.
    QStringList lignes { ligneDuJour(rule) };
    if (rule.note && !rule.note->isEmpty())
        lignes << *rule.note;
    lignes << (rule.active ? QStringLiteral("Prochaine dépense le ") + formatDate(rule.nextDueOn.date())
                           : QStringLiteral("En pause : rien n’est créé"));
    QLabel* sous = styledLabel(
        lignes.join(QLatin1Char('\n')), TextRole::bodySmall, rule.active ? AppColors::onSurfaceVariant : hint);
    sous->setObjectName(QStringLiteral("sous-titre-") + rule.id);
    texts->addWidget(sous);
    row->addLayout(texts, 1);
    auto* menu = new QToolButton;
    menu->setObjectName(QStringLiteral("menu-") + rule.id);
    menu->setIcon(appIcon(AppIcon::moreVert, AppColors::onSurface));
    menu->setPopupMode(QToolButton::InstantPopup);
    // setMenu() does not take ownership, so the button is made the parent; the menu then goes away
    // with its card.
    auto* entries = new QMenu(menu);
    entries->addAction(QStringLiteral("Modifier"), this, [this, rule] { ouvrirFormulaire(rule); });
    // Label and argument both come from rule.active: an active rule offers the pause and passes
    // false, a paused one offers to resume and passes true.
    entries->addAction(rule.active ? QStringLiteral("Mettre en pause") : QStringLiteral("Reprendre"), this,
        [this, rule] { mettreEnPause(rule, !rule.active); });
    entries->addAction(QStringLiteral("Supprimer"), this, [this, rule] { supprimer(rule); });
    menu->setMenu(entries);
    row->addWidget(menu, 0, Qt::AlignTop);
    card->body()->addLayout(row);
    return card;
}

// Replaces the whole body by the first state that applies: loading, error, empty, list. The order
// matters, since m_rules can be empty while loading or after an error, and the invitation to add a
// first expense would then be wrong.
void RecurringExpensesScreen::render()
{
    m_refresh->setEnabled(!m_loading);
    if (m_body) {
        m_bodyLayout->removeWidget(m_body);
        // Deletion is put off because the click on the retry button leads here through charger(),
        // while that button, a child of the old body, is still sending its signal.
        m_body->deleteLater();
    }
    if (m_loading) {
        m_body = centreRecurringExpenses({ barreDAttente(160) });
    } else if (m_error) {
        auto* icon = new QLabel;
        icon->setPixmap(appIcon(AppIcon::cloudOff, AppColors::onSurfaceVariant, 48).pixmap(48, 48));
        QLabel* text = styledLabel(*m_error, TextRole::bodyLarge);
        text->setObjectName(QStringLiteral("recurrentes-erreur"));
        text->setAlignment(Qt::AlignCenter);
        auto* retry = new QPushButton(QStringLiteral("Réessayer"));
        retry->setObjectName(QStringLiteral("reessayerRecurrentes"));
        connect(retry, &QPushButton::clicked, this, [this] { charger(); });
        m_body = centreRecurringExpenses({ icon, text, retry });
    } else if (m_rules.isEmpty()) {
        auto* icon = new QLabel;
        icon->setPixmap(appIcon(AppIcon::eventRepeat, AppColors::onSurfaceVariant, 48).pixmap(48, 48));
        QLabel* text
            = styledLabel(QStringLiteral("Le loyer, l’électricité, les salaires… Déclarez-les une fois : la "
                                         "dépense se crée toute seule chaque mois, et vous ne l’oubliez plus."),
                TextRole::bodyLarge, AppColors::onSurfaceVariant);
        text->setAlignment(Qt::AlignCenter);
        m_body = centreRecurringExpenses({ icon, text });
    } else {
        auto* list = new QWidget;
        auto* l = new QVBoxLayout(list);
        l->setContentsMargins(16, 16, 16, 96);
        for (const RecurringExpense& rule : m_rules)
            l->addWidget(carte(rule));
        // Takes the height left over, so that a few cards stay at the top instead of spreading
        // out.
        l->addStretch();
        auto* scroll = ColonneDeFormulaire::defilante(list);
        m_body = scroll;
    }
    m_bodyLayout->addWidget(m_body);
}

#include "moc_recurring_expenses_screen.cpp"
