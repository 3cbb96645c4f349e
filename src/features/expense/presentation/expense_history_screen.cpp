/*
 * Shows the money-out history of one shop and starts the actions on its entries. The constructor
 * builds the fixed parts (bar, body column, floating button); render() rebuilds the body from the
 * member fields, and load() fills those fields and calls render() as results arrive. Sync ticks,
 * the refresh button, the filter and every change saved from here lead back to load(). Loads may
 * overlap, so m_generation decides which one may still write to the fields.
 */
#include "features/expense/presentation/expense_history_screen.h"

#include "core/formatting/date_format.h"
#include "core/network/http_error.h"
#include "core/providers/core_providers.h"
#include "design/app_icons.h"
#include "design/app_spacing.h"
#include "design/app_theme.h"
#include "features/expense/data/expense_providers.h"
#include "features/expense/presentation/edit_expense_screen.h"
#include "features/expense/presentation/expense_history_card.h"
#include "features/expense/presentation/new_expense_screen.h"
#include "features/expense/presentation/receipt_photo_screen.h"
#include "features/expense/presentation/recurring_expenses_screen.h"
#include "platform/errors/app_errors.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/barre_d_attente.h"
#include "shared/widgets/bouton_flottant.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/date_range_picker.h"
#include "shared/widgets/liste_en_colonnes.h"
#include "shared/widgets/menu_principal.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/stale_data_banner.h"
#include "shared/widgets/styled_label.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString annulationImpossible
    = QStringLiteral("Impossible d'annuler cette dépense. Vérifiez votre connexion et réessayez.");

QString jour(const QDate& day)
{
    return formatDate(day);
}

// The range picker of the filter sheet: a chosen range replaces the sheet's copy.
QCoro::Task<> choisirPlage(QPointer<QWidget> sheet, std::shared_ptr<std::optional<QDate>> du,
    std::shared_ptr<std::optional<QDate>> au, std::function<void()> montrer, Clock* clock)
{
    // Days from 1 January five years back up to today can be chosen: for a day in 2024, from 1
    // January 2019.
    const QDate today = clock->now().date();
    // The picker opens on a range only when both ends are set; with one end or none it gets no
    // initial choice.
    std::optional<PlageDeDates> initiale;
    if (*du && *au)
        initiale = PlageDeDates { **du, **au };
    auto choosing = DateRangePicker::choisir(sheet, QDate(today.year() - 5, 1, 1), today, initiale);
    const std::optional<PlageDeDates> plage = co_await std::move(choosing);
    // The sheet may be closed while the picker is open. `montrer` writes to a button of that
    // sheet, so nothing may run once the sheet is gone; without a chosen range both dates stay as
    // they were.
    if (!sheet || !plage)
        co_return;
    *du = plage->first;
    *au = plage->second;
    montrer();
}

} // namespace

ExpenseHistoryScreen::ExpenseHistoryScreen(ProviderContainer& container, Shop shop, QWidget* parent)
    : QWidget(parent), m_container(container), m_shop(std::move(shop))
{
    setObjectName(QStringLiteral("expense-history-screen"));
    auto* layout = colonneDEcran(this);
    auto* bar = new AppBar(QStringLiteral("Sorties d'argent"));
    QToolButton* recurrentes
        = bar->addAction(appIcon(AppIcon::eventRepeat, AppColors::onSurface), QStringLiteral("Dépenses récurrentes"));
    recurrentes->setObjectName(QStringLiteral("depenses-recurrentes"));
    m_filter = bar->addAction(appIcon(AppIcon::filter, AppColors::onSurface), QStringLiteral("Filtrer"));
    m_filter->setObjectName(QStringLiteral("filtrer"));
    m_sync = bar->addAction(appIcon(AppIcon::refresh, AppColors::onSurface), QStringLiteral("Synchroniser"));
    m_sync->setObjectName(QStringLiteral("synchroniser"));
    layout->addWidget(bar);
    m_bodyLayout = colonneDuCorps(layout);
    layout->addWidget(new MenuPrincipal(m_container, QVariant::fromValue(m_shop), SectionMenu::plus));

    m_fab = new BoutonFlottant(appIcon(AppIcon::add, AppColors::onPrimary), QStringLiteral("Nouvelle dépense"), this);
    m_fab->setObjectName(QStringLiteral("nouvelle-depense"));

    connect(recurrentes, &QToolButton::clicked, this, [this] {
        if (Navigator* navigator = Navigator::of(this))
            navigator->push(new RecurringExpensesScreen(m_container, m_shop));
    });
    connect(m_filter, &QToolButton::clicked, this, [this] { ouvrirFiltre(); });
    connect(m_sync, &QToolButton::clicked, this, [this] { load(); });
    connect(m_fab, &QPushButton::clicked, this, [this] { nouvelleDepense(); });
    // A tick reloads silently, so a sync in the background does not disable the refresh button
    // under the user's finger.
    m_container.listen<int>(syncTickProvider, this, [this](const int&, const int&) { load(true); });

    // m_loading starts true and the list empty, so this first drawing shows the waiting bar until
    // load() has something to show.
    render();
    // From the event loop, so that a first load ending without a wait is still heard by whoever opened the screen.
    QTimer::singleShot(0, this, [this] { load(); });
}

// Goes from the quickest source to the slowest: the cached list, the sending of waiting expenses,
// the server's list, then the count of those still waiting. The results are checked against
// m_generation after the waits that produce them, because another load may have started meanwhile.
QCoro::Task<> ExpenseHistoryScreen::load(bool silencieux)
{
    const ScreenGuard guard(this);
    ExpenseRepository& expenses = m_container.read(expenseRepositoryProvider);
    const QString shopId = m_shop.id;
    // The filter is copied before the first wait: m_from and m_to can change while this load is
    // suspended, and the cache test and the request must use the same dates.
    const std::optional<QDate> from = m_from;
    const std::optional<QDate> to = m_to;
    // Loads are never refused, but only the latest started may change what is shown: an unfiltered load
    // that ends after a filtered one began must not put the full list back.
    const quint64 mine = m_generation.begin();
    const auto latest = [&] { return m_generation.isLatest(mine); };
    // A silent load leaves m_loading alone here but clears it at its end. If it overtakes a
    // visible load, it therefore also ends that load's spinner, since the older one returns early.
    if (!silencieux) {
        m_loading = true;
        m_error.reset();
        render();
    }

    // The cached list is used only without a filter, as its read takes no dates. Showing it clears
    // m_loading, so the refresh button works again while the server is still being asked.
    if (!from && !to) {
        auto reading = expenses.cachedCombinedHistory(shopId);
        const std::optional<QList<CombinedHistoryEntry>> cached = co_await guard(reading);
        if (cached && latest()) {
            m_entries = *cached;
            m_loading = false;
            render();
        }
    }
    // Sent before the history is read, so that the list read next can already hold the expenses
    // that were waiting. A failure here does not stop the load.
    try {
        auto sending = expenses.flushPending();
        co_await guard(sending);
    } catch (const std::exception&) {
        // An unsent expense stays counted below.
    }

    // Both stay empty until the request ends: a success fills `history`, a failure fills `error`,
    // and the fields are touched only after the check that follows.
    std::optional<CachedResult<QList<CombinedHistoryEntry>>> history;
    std::optional<QString> error;
    try {
        auto reading = expenses.combinedHistory(shopId, from, to);
        history = co_await guard(reading);
    } catch (const StateError& e) {
        // A StateError brings its own message for the user; other failures are reported as being
        // offline.
        error = e.message();
    } catch (const std::exception&) {
        error = QStringLiteral("Hors ligne — impossible de charger l'historique.");
    }
    if (!latest())
        co_return;
    // After a failed request the entries, the cache flag and the time keep their former values, so
    // the list stays on screen under the error.
    if (history) {
        m_entries = history->data;
        m_fromCache = history->fromCache;
        m_dataTime = history->syncedAt;
    }
    // Assigned even when empty: a silent load did not reset the message at its start, and its
    // success must remove the earlier one.
    m_error = error;

    // Starts from the last known count, which is kept when the counting fails.
    int pending = m_pending;
    try {
        auto counting = expenses.pendingExpensesCount(shopId);
        pending = co_await guard(counting);
    } catch (const std::exception&) {
    }
    // Counting was one more wait, so a newer load may have begun since the previous check.
    if (!latest())
        co_return;
    m_pending = pending;
    m_loading = false;
    render();
    // Emitted last, once the fields and the body are up to date. An overtaken load has returned
    // before this and emits nothing.
    emit chargementTermine();
}

// The dates are set before load(), which copies them as it starts. The kept scroll position
// belongs to the former list, hence the return to the top.
QCoro::Task<> ExpenseHistoryScreen::appliquerFiltre(std::optional<QDate> from, std::optional<QDate> to)
{
    const ScreenGuard guard(this);
    m_from = from;
    m_to = to;
    m_position.revenirEnHaut();
    auto reloading = load();
    co_await guard(reloading);
}

// Rebuilds the whole body from the fields and keeps no state of its own, so it can be called after
// any change to them. The bar and the floating button stay; only their enabled state and icon are
// updated.
void ExpenseHistoryScreen::render()
{
    m_sync->setEnabled(!m_loading);
    const bool filtre = m_from || m_to;
    m_filter->setIcon(filtre ? appIconFilled(AppIcon::filterFilled, AppColors::onSurface)
                             : appIcon(AppIcon::filter, AppColors::onSurface));
    // deleteLater() waits for the event loop, so a widget whose signal led to this redraw is not
    // destroyed while its handler is still running.
    if (m_body) {
        m_bodyLayout->removeWidget(m_body);
        m_body->deleteLater();
    }
    // The waiting bar appears only when there is nothing to show: a reload with entries present
    // keeps them visible.
    if (m_loading && m_entries.isEmpty()) {
        m_body = auCentre(barreDAttente(160));
    } else {
        auto* header = new QWidget;
        auto* h = new QVBoxLayout(header);
        h->setContentsMargins(16, 8, 16, 8);
        if (m_fromCache && m_dataTime)
            h->addWidget(new StaleDataBanner(*m_dataTime));
        if (m_pending > 0) {
            QLabel* line
                = styledLabel(QString::number(m_pending) + QStringLiteral(" dépense(s) en attente de synchronisation."),
                    TextRole::titleMedium);
            line->setObjectName(QStringLiteral("depenses-en-attente"));
            h->addWidget(line);
        }
        if (m_error) {
            QLabel* error = styledLabel(*m_error, TextRole::bodyMedium, AppColors::error);
            error->setObjectName(QStringLiteral("historique-erreur"));
            h->addWidget(error);
        }
        // The header, with its banner, count and error, goes above the empty message here and into
        // the list's options below, so those lines appear in both cases.
        if (m_entries.isEmpty()) {
            auto* empty = new QWidget;
            auto* l = new QVBoxLayout(empty);
            l->setContentsMargins(0, 0, 0, 0);
            l->addWidget(header);
            l->addStretch();
            l->addWidget(styledLabel(QStringLiteral("Aucune sortie d'argent pour le moment."), TextRole::bodyLarge,
                             AppColors::onSurfaceVariant),
                0, Qt::AlignCenter);
            l->addStretch();
            m_body = empty;
        } else {
            // The builder may be called after this method has returned. It holds its own copy of
            // the list, so that an index still names the same entry after a later load has
            // replaced m_entries.
            const QList<CombinedHistoryEntry> entries = m_entries;
            QPointer<ExpenseHistoryScreen> self(this);
            auto builder = [self, entries](int index) -> QWidget* {
                const CombinedHistoryEntry& entry = entries.at(index);
                CarteDeSortie::Actions actions;
                // The callbacks hold the screen through a QPointer and their entry by value, so a
                // card that outlives the screen does nothing when used.
                actions.ouvrirPhoto = [self, entry] {
                    if (!self)
                        return;
                    if (Navigator* navigator = Navigator::of(self))
                        navigator->push(new ReceiptPhotoScreen(self->m_container, self->m_shop, entry.id));
                };
                actions.modifier = [self, entry] {
                    if (self)
                        self->modifier(entry);
                };
                actions.annuler = [self, entry] {
                    if (self)
                        self->annuler(entry);
                };
                return new CarteDeSortie(entry, actions);
            };
            ListeEnColonnes::Options options;
            options.header = header;
            options.padding = listPaddingUnderFab(this, true);
            options.padding.setLeft(16);
            options.padding.setRight(16);
            options.spacing = 8;
            auto* list = new ListeEnColonnes(int(entries.size()), builder, options);
            list->setObjectName(QStringLiteral("historique-liste"));
            // Redrawn at every sync tick: the list stays where the user scrolled to.
            m_position.suivre(list);
            m_body = list;
        }
    }
    m_bodyLayout->addWidget(m_body);
}

// The sheet works on shared copies of the two dates. m_from and m_to change only through
// appliquerFiltre() after "Appliquer", so closing the sheet in another way leaves the filter as it
// was.
QCoro::Task<> ExpenseHistoryScreen::ouvrirFiltre()
{
    const ScreenGuard guard(this);
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    auto du = std::make_shared<std::optional<QDate>>(m_from);
    auto au = std::make_shared<std::optional<QDate>>(m_to);
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("filtre-historique"));
    auto* l = new QVBoxLayout(sheet);
    l->addWidget(styledLabel(QStringLiteral("Filtrer l'historique"), TextRole::titleMedium));
    auto* dates = new QPushButton(appIcon(AppIcon::calendar, AppColors::primary), QString());
    dates->setObjectName(QStringLiteral("filtre-dates"));
    dates->setProperty("variant", "outlined");
    // Rewrites the button's text from the copies; it must be called after each change to them, as
    // nothing else updates it.
    const auto montrer = [dates, du, au] {
        dates->setText(*du && *au ? QStringLiteral("Du ") + jour(**du) + QStringLiteral(" au ") + jour(**au)
                                  : QStringLiteral("Toutes les dates"));
    };
    montrer();
    l->addWidget(dates);
    auto* row = new QHBoxLayout;
    auto* reset = new QPushButton(QStringLiteral("Réinitialiser"));
    reset->setObjectName(QStringLiteral("filtre-reinitialiser"));
    reset->setProperty("variant", "outlined");
    auto* apply = new QPushButton(QStringLiteral("Appliquer"));
    apply->setObjectName(QStringLiteral("filtre-appliquer"));
    apply->setProperty("filled", true);
    row->addWidget(reset, 1);
    row->addWidget(apply, 1);
    l->addLayout(row);
    Clock* clock = &clockOf(m_container);
    connect(dates, &QPushButton::clicked, sheet,
        [sheet, du, au, montrer, clock] { choisirPlage(sheet, du, au, montrer, clock); });
    // Empties the copies and leaves the sheet open: the full history comes back only once
    // "Appliquer" is pressed, when load() receives no dates.
    connect(reset, &QPushButton::clicked, sheet, [du, au, montrer] {
        du->reset();
        au->reset();
        montrer();
    });
    connect(apply, &QPushButton::clicked, sheet, [sheet] { Navigator::of(sheet)->close(sheet, true); });
    auto showing = navigator->showBottomSheet(sheet);
    const QVariant answer = co_await guard(showing);
    // A sheet closed without "Appliquer" gives an answer that does not read as true.
    if (!answer.toBool())
        co_return;
    auto loading = appliquerFiltre(*du, *au);
    co_await guard(loading);
}

QCoro::Task<> ExpenseHistoryScreen::nouvelleDepense()
{
    const ScreenGuard guard(this);
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    auto pushing = navigator->push(new NewExpenseScreen(m_container, m_shop));
    const QVariant saved = co_await guard(pushing);
    if (saved.toBool()) {
        auto reloading = load();
        co_await guard(reloading);
    }
}

// The entry is taken by value: the coroutine is suspended while the edit screen is open, and a
// redraw may destroy the card and the callback that held the entry.
QCoro::Task<> ExpenseHistoryScreen::modifier(CombinedHistoryEntry entry)
{
    const ScreenGuard guard(this);
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    // The form needs definite values, so a missing category becomes an empty text and a missing
    // amount 0; the payment method and the note are passed on as optional.
    auto* screen = new EditExpenseScreen(m_container, m_shop, entry.id, entry.category.value_or(QString()),
        entry.amount.value_or(0), entry.paymentMethod, entry.note);
    auto pushing = navigator->push(screen);
    const QVariant saved = co_await guard(pushing);
    if (saved.toBool()) {
        auto reloading = load();
        co_await guard(reloading);
    }
}

// Asks for confirmation, cancels through the repository, then reloads on success or shows a
// message on failure. The entry is by value for the same reason as in modifier().
QCoro::Task<> ExpenseHistoryScreen::annuler(CombinedHistoryEntry entry)
{
    const ScreenGuard guard(this);
    // The dialog repeats the amount exactly as the card writes it, with the dash when there is
    // none.
    const QString montant = textesDeSortie(entry).montant;
    auto asking = confirmerDansDialogue(this, QStringLiteral("Annuler cette dépense ?"),
        QStringLiteral("Montant : ") + montant + QLatin1Char('.'), QStringLiteral("Retour"),
        QStringLiteral("Annuler la dépense"));
    const bool oui = co_await guard(asking);
    if (!oui)
        co_return;
    // The failure is kept so that the reload can run outside the try: an error while reloading
    // must not be taken for a failed cancellation.
    std::exception_ptr failure;
    try {
        auto cancelling = m_container.read(expenseRepositoryProvider).cancelExpense(m_shop.id, entry.id);
        co_await guard(cancelling);
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    if (!failure) {
        auto reloading = load();
        co_await guard(reloading);
        co_return;
    }
    QString text = annulationImpossible;
    // Thrown again only to sort it by type. The server's own message replaces the general one when
    // the response body holds a "message" that is a text; in the other cases the general text
    // stands.
    try {
        std::rethrow_exception(failure);
    } catch (const HttpError& e) {
        if (e.hasResponse() && e.body().toObject().value(QStringLiteral("message")).isString())
            text = e.body().toObject().value(QStringLiteral("message")).toString();
    } catch (const std::exception&) {
    }
    if (Navigator* navigator = Navigator::of(this))
        navigator->showSnackBar({ text, {}, {}, 4000, true });
}

#include "moc_expense_history_screen.cpp"
