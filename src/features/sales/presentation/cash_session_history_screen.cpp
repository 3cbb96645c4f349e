/*
 * Lists a shop's tills, newest reading first on screen, and opens the report of the one tapped.
 * The constructor builds the fixed frame, then starts load() and learnAuthorNames(), which
 * progress independently between their awaits. load() shows a few locally held tills while the
 * server's first page is fetched, and loadMore() appends later pages. Both compare their request
 * number with m_reading after an await and drop an answer that has been overtaken. They change the
 * member state and then call render(), which rebuilds the body from shownSessions(). Days are sent
 * to the server, while the state filter works only on tills already loaded.
 */
#include "features/sales/presentation/cash_session_history_screen.h"

#include "core/formatting/money_format.h"
#include "core/providers/core_providers.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "features/sales/data/cash_session_providers.h"
#include "features/sales/presentation/cash_session_report.h"
#include "features/sales/presentation/till_author_names.h"
#include "platform/errors/app_errors.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/history_filters.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/tuile_avatar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The order in which the filter sheet offers the states. When reports are unavailable, the sheet
// keeps only the open tills from this list.
const QList<CaisseEtat> etats { CaisseEtat::ouvertes, CaisseEtat::avecEcart, CaisseEtat::compteJuste };

QLabel* centreCashSessionHistory(const QString& text, const QString& objectName = QString())
{
    QLabel* label = styledLabel(text, TextRole::bodyMedium, AppColors::onSurfaceVariant);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// The message is dropped when no navigator is found from the widget, so callers need no check of
// their own.
void snack(QWidget* from, const QString& text)
{
    if (Navigator* navigator = Navigator::of(from))
        navigator->showSnackBar({ text, {}, {}, 4000, false });
}

} // namespace

QString libelleEtat(CaisseEtat etat)
{
    // The open state leaves the switch for the final return, so the function still returns a text
    // if the value matches no case. With no default branch, a compiler can warn when a new state
    // is left out.
    switch (etat) {
    case CaisseEtat::avecEcart:
        return QStringLiteral("Clôturées avec écart");
    case CaisseEtat::compteJuste:
        return QStringLiteral("Clôturées, compte juste");
    case CaisseEtat::ouvertes:
        break;
    }
    return QStringLiteral("Caisses en cours");
}

// The two closed states both need a known discrepancy. A closed till whose discrepancy is absent
// matches none of the three states and is listed only when no state is chosen.
bool garde(CaisseEtat etat, const CashSession& s)
{
    switch (etat) {
    case CaisseEtat::ouvertes:
        return s.isOpen();
    case CaisseEtat::avecEcart:
        return !s.isOpen() && s.discrepancy && estUnEcart(*s.discrepancy);
    case CaisseEtat::compteJuste:
        return !s.isOpen() && s.discrepancy && !estUnEcart(*s.discrepancy);
    }
    return false;
}

CashSessionHistoryScreen::CashSessionHistoryScreen(
    ProviderContainer& container, QString shopId, QString currency, QWidget* parent)
    : QWidget(parent), m_container(container), m_shopId(std::move(shopId)), m_currency(std::move(currency))
{
    setObjectName(QStringLiteral("cash-session-history-screen"));
    auto* layout = colonneDEcran(this);
    auto* bar = new AppBar(QStringLiteral("Historique des caisses"));
    layout->addWidget(bar);
    m_filter = new HistoryFilterButton(false, [this] { openFilterSheet(); });
    m_filter->setObjectName(QStringLiteral("caisses-filtrer"));
    bar->layout()->addWidget(m_filter);
    m_refresh = bar->addAction(appIcon(AppIcon::refresh, AppColors::onSurface), QStringLiteral("Rafraîchir"));
    m_refresh->setObjectName(QStringLiteral("caisses-rafraichir"));
    connect(m_refresh, &QToolButton::clicked, this, [this] { load(); });
    // render() uses m_body, m_filter and m_refresh without checking them, so all three must be set
    // before its first call below.
    m_body = corpsDEcran(layout);
    render();
    load();
    learnAuthorNames();
}

// Learns names in two rounds: the signed-in person's first, then the shop's sellers, so that a
// first name can appear without waiting for the whole staff.
QCoro::Task<> CashSessionHistoryScreen::learnAuthorNames()
{
    const ScreenGuard guard(this);
    for (const bool server : { false, true }) {
        auto reading = server ? shopSellerNames(m_container, m_shopId) : signedInPersonName(m_container);
        const QHash<QString, QString> names = co_await guard(reading);
        // The earlier names are kept so that each till's author line can be compared before and
        // after the merge. For a key present in both, the newly read name replaces the old one.
        const QHash<QString, QString> before = m_names;
        m_names.insert(names);
        // Drawn again only when a till shown reads otherwise: the list stays where it was scrolled to.
        if (std::any_of(m_sessions.cbegin(), m_sessions.cend(),
                [&](const CashSession& s) { return s.auteurs(before) != s.auteurs(m_names); }))
            render();
    }
}

// Applies the days again even though the server already filters by them, because m_sessions holds
// every local till, whatever its date, after a failed reading. With no state chosen, the days
// alone decide.
QList<CashSession> CashSessionHistoryScreen::shownSessions() const
{
    QList<CashSession> shown;
    for (const CashSession& s : m_sessions)
        if (withinDateRange(s.openedAt, m_from, m_to) && (!m_state || garde(*m_state, s)))
            shown.append(s);
    return shown;
}

// Goes through two stages, local tills then the server's first page, and redraws after each.
// Starting it again is allowed at any time: the new request number makes the earlier run stop at
// its next check.
QCoro::Task<> CashSessionHistoryScreen::load()
{
    const ScreenGuard guard(this);
    CashSessionRepository& repo = m_container.read(cashSessionRepositoryProvider);
    // Only the latest reading is shown: one begun under other dates, or a « plus » page under way, ends unseen.
    const quint64 request = m_reading.begin();
    const auto outdated = [&] { return !m_reading.isLatest(request); };
    m_loading = true;
    // A page under way has just been outdated and will return without clearing this flag itself.
    // Left set, it would make loadMore() refuse every later call.
    m_loadingMore = false;
    render();
    QList<CashSession> local;
    // A failed local reading is not fatal: the list stays empty and the server is still asked.
    try {
        auto reading = repo.localSessions(m_shopId);
        local = co_await guard(reading);
    } catch (const std::exception&) {
    }
    if (outdated())
        co_return;
    // A short preview, at most five tills within the chosen days, in the order the repository gave
    // them. With twelve local tills of which eight match, the first five are shown until the
    // server answers.
    QList<CashSession> firstLocal;
    for (const CashSession& s : local)
        if (withinDateRange(s.openedAt, m_from, m_to) && firstLocal.size() < 5)
            firstLocal.append(s);
    m_sessions = firstLocal;
    render();
    try {
        auto reading = repo.fetchSessions(m_shopId, 0, m_from, m_to);
        const QList<CashSession> page = co_await guard(reading);
        if (outdated())
            co_return;
        // The server's page replaces the preview instead of being merged with it, and the page
        // count restarts at 0 for loadMore().
        m_sessions = page;
        m_page = 0;
        // A full page is taken to mean that more may follow. If the history ends exactly on a full
        // page, the next request returns an empty page, and loadMore() then clears the flag.
        m_hasMore = page.size() == CashSessionRepository::pageSize;
        m_unavailable = false;
        m_serverError = false;
    } catch (const std::exception&) {
        if (outdated())
            co_return;
        // The fallback needs local tills to show. It uses the whole local reading, not only the
        // five of the preview.
        if (!local.isEmpty()) {
            bool offline = false;
            // Rethrows the exception being handled to sort it by type: a StateError counts as
            // offline, any other standard exception as a server error. The notice above the list
            // and the cause given in a till's report depend on this.
            try {
                throw;
            } catch (const StateError&) {
                offline = true;
            } catch (const std::exception&) {
            }
            m_sessions = local;
            m_hasMore = false;
            m_unavailable = true;
            m_serverError = !offline;
            // The closed states depend on a discrepancy, which this mode treats as unknown, so
            // such a filter is removed. A filter on open tills still works and is kept.
            if (m_state && *m_state != CaisseEtat::ouvertes)
                m_state.reset();
        }
    }
    m_loading = false;
    render();
    // Reached only by the latest reading; outdated ones have returned earlier and do not emit.
    emit loaded();
}

QCoro::Task<> CashSessionHistoryScreen::loadMore()
{
    // A second call while a page is under way does nothing, so the same page is not requested and
    // appended twice.
    if (!m_hasMore || m_loadingMore)
        co_return;
    const ScreenGuard guard(this);
    // A page of the list as it is now: a reading begun meanwhile (other dates) outdates it.
    const quint64 request = m_reading.current();
    const auto outdated = [&] { return !m_reading.isLatest(request); };
    m_loadingMore = true;
    render();
    // m_page moves forward only once the page has arrived, so a failed attempt asks for the same
    // page again next time.
    const int next = m_page + 1;
    try {
        auto reading = m_container.read(cashSessionRepositoryProvider).fetchSessions(m_shopId, next, m_from, m_to);
        const QList<CashSession> page = co_await guard(reading);
        if (outdated())
            co_return;
        int appended = 0;
        for (const CashSession& s : page) {
            // Pages can overlap when a till is added between two requests: the last till of one
            // page may come back as the first of the next. The check covers tills appended from
            // this same page too.
            const bool held = std::any_of(m_sessions.begin(), m_sessions.end(),
                [&](const CashSession& h) { return h.clientSessionId == s.clientSessionId; });
            if (!held) {
                m_sessions.append(s);
                ++appended;
            }
        }
        m_page = next;
        // A full page that brings nothing new also ends the paging; otherwise the button would
        // remain although the list had stopped growing.
        m_hasMore = page.size() == CashSessionRepository::pageSize && appended > 0;
    } catch (const std::exception&) {
        if (outdated())
            co_return;
        // The tills already listed stay, and m_hasMore is unchanged, so the button comes back for
        // another try.
        snack(this,
            QStringLiteral("Impossible de charger la suite de l'historique des caisses. Vérifiez votre connexion."));
    }
    if (outdated())
        co_return;
    m_loadingMore = false;
    render();
    emit loaded();
}

void CashSessionHistoryScreen::applyFilter(
    std::optional<QDate> from, std::optional<QDate> to, std::optional<CaisseEtat> state)
{
    // Compared before the members are overwritten. New days need a new server reading; a new state
    // is only a different view of the loaded tills, so a redraw is enough.
    const bool daysChanged = from != m_from || to != m_to;
    m_from = from;
    m_to = to;
    m_state = state;
    if (daysChanged)
        load();
    else
        render();
}

// The sheet edits drafts, and the screen's own filter changes only through applyFilter() once the
// sheet answers true. Without a navigator, nothing opens.
QCoro::Task<> CashSessionHistoryScreen::openFilterSheet()
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    const ScreenGuard guard(this);
    // Shared because the date field's callback, the reset action and this coroutine, which is
    // suspended while the sheet is open, all work on the same two drafts.
    auto draftFrom = std::make_shared<std::optional<QDate>>(m_from);
    auto draftTo = std::make_shared<std::optional<QDate>>(m_to);
    std::optional<CaisseEtat> initial = m_state;
    // A closed state is not offered while reports are unavailable, so the sheet opens on all tills
    // instead.
    if (m_unavailable && initial && *initial != CaisseEtat::ouvertes)
        initial.reset();
    auto* dates = new HistoryDateRangeField(
        *draftFrom, *draftTo,
        [draftFrom, draftTo](QDate from, QDate to) {
            *draftFrom = from;
            *draftTo = to;
        },
        clockOf(m_container));
    auto* stateBox = new QWidget;
    auto* stateColumn = new QVBoxLayout(stateBox);
    stateColumn->setContentsMargins(0, 0, 0, 0);
    stateColumn->addWidget(styledLabel(QStringLiteral("État de la caisse"), TextRole::labelMedium));
    auto* combo = new QComboBox;
    combo->setObjectName(QStringLiteral("cashHistoryFilterStateDropdown"));
    // The value -1 stands for no state filter. It cannot clash with a state, since the
    // enumeration's values start at 0.
    combo->addItem(QStringLiteral("Toutes les caisses"), -1);
    for (CaisseEtat etat : etats)
        if (!m_unavailable || etat == CaisseEtat::ouvertes)
            combo->addItem(libelleEtat(etat), int(etat));
    // findData gives -1 for a value that is not in the box, and max turns that into row 0, all
    // tills. An initial filter on open tills has the value 0 and selects row 1.
    combo->setCurrentIndex(std::max(0, combo->findData(initial ? int(*initial) : -1)));
    stateColumn->addWidget(combo);
    if (m_unavailable) {
        QLabel* why = styledLabel(m_serverError ? QStringLiteral("L'écart n'est pas connu pour l'instant, seules les "
                                                                 "caisses en cours peuvent être triées.")
                                                : QStringLiteral("Hors ligne : l'écart n'est pas connu, seules les "
                                                                 "caisses en cours peuvent être triées."),
            TextRole::bodySmall, AppColors::onSurfaceVariant);
        why->setWordWrap(true);
        stateColumn->addWidget(why);
    }
    // Resetting clears the drafts and what the fields show, not the filter in force: leaving the
    // sheet without confirming keeps the old one.
    auto* actions = new HistoryFilterActions([draftFrom, draftTo, combo, dates] {
        draftFrom->reset();
        draftTo->reset();
        combo->setCurrentIndex(0);
        dates->setText(HistoryDateRangeField::texte(std::nullopt, std::nullopt));
    });
    auto* sheet = new HistoryFilterSheet({ dates, stateBox, actions });
    auto asking = navigator->showBottomSheet(sheet);
    const QVariant answer = co_await guard(asking);
    // A sheet closed without an answer gives an empty variant, which reads as false, the same as a
    // refusal.
    if (!answer.toBool())
        co_return;
    const int chosen = combo ? combo->currentData().toInt() : -1;
    // Turns the row's number back into a filter: -1 gives none, 2 gives the closed tills whose
    // count is right.
    applyFilter(*draftFrom, *draftTo, chosen < 0 ? std::nullopt : std::optional<CaisseEtat>(CaisseEtat(chosen)));
}

void CashSessionHistoryScreen::openSession(const CashSession& s)
{
    // While a reading is under way, a till without its expected cash may still be a local preview
    // that the server's page will complete, so opening waits. A till that already has the figure
    // opens at once.
    if (m_loading && !s.expectedCash) {
        snack(this, QStringLiteral("Chargement des rapports… réessayez dans un instant."));
        return;
    }
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        return;
    auto* screen = new QWidget;
    screen->setObjectName(QStringLiteral("cash-session-detail"));
    auto* layout = new QVBoxLayout(screen);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new AppBar(s.isOpen() ? QStringLiteral("Caisse en cours") : QStringLiteral("Caisse clôturée")));
    // The report is marked unavailable exactly when the expected cash is missing, and
    // m_serverError then selects the explanation. The names learnt so far go along, so the authors
    // read as they do in the list.
    layout->addWidget(
        new CashSessionReport(s, m_currency, !s.expectedCash,
            m_serverError ? CauseRapportIndisponible::serveurSansReponse : CauseRapportIndisponible::horsLigne, false,
            false, m_names),
        1);
    navigator->push(screen);
}

QWidget* CashSessionHistoryScreen::tile(const CashSession& s)
{
    const EtatDeCaisse etat = etatDeCaisse(s);
    // The tap handler needs its own copy: the tile outlives this call, and the list the reference
    // comes from may be replaced by a later reading.
    const CashSession copy = s;
    auto* card = new CarteATaper([this, copy] { openSession(copy); });
    card->setObjectName(QStringLiteral("caisse-tuile"));
    auto* row = new QHBoxLayout;
    card->body()->addLayout(row);
    QColor pale = etat.couleur;
    pale.setAlphaF(0.15);
    row->addWidget(new TuileAvatar(
        appIcon(etat.ouverte ? AppIcon::lockOpen : AppIcon::lock, etat.couleur), 40, pale, etat.couleur));
    auto* lines = new QVBoxLayout;
    lines->addWidget(styledLabel(dateDeCaisse(s.openedAt), TextRole::titleSmall));
    lines->addWidget(styledLabel(
        s.closedAt ? QStringLiteral("Clôturée le ") + dateDeCaisse(*s.closedAt) : QStringLiteral("En cours"),
        TextRole::bodySmall, AppColors::onSurfaceVariant));
    if (const std::optional<QString> auteurs = s.auteurs(m_names))
        lines->addWidget(styledLabel(*auteurs, TextRole::bodySmall, AppColors::onSurfaceVariant));
    row->addLayout(lines, 1);
    // The right edge depends on the discrepancy: a known one that is no real gap shows an icon, a
    // real gap shows its signed amount, and a closed till without one shows a chevron. An open
    // till without one shows nothing there.
    if (s.discrepancy) {
        if (!estUnEcart(*s.discrepancy)) {
            auto* check = new QLabel;
            check->setPixmap(appIcon(AppIcon::receipt, QColor(0x3D, 0x7A, 0x5C), 20).pixmap(20, 20));
            row->addWidget(check);
        } else {
            QLabel* gap = styledLabel(
                formatMoneyForDocument(*s.discrepancy, m_currency), TextRole::titleSmall, QColor(0xD3, 0x2F, 0x2F));
            gap->setObjectName(QStringLiteral("caisse-ecart-badge"));
            row->addWidget(gap);
        }
    } else if (!s.isOpen()) {
        auto* chevron = new QLabel;
        chevron->setPixmap(appIcon(AppIcon::chevronRight, AppColors::onSurfaceVariant, 20).pixmap(20, 20));
        row->addWidget(chevron);
    }
    return card;
}

void CashSessionHistoryScreen::render()
{
    if (m_content) {
        m_body->removeWidget(m_content);
        // Deletion is deferred because render() can run from a click on the « plus » button or a
        // tile's screen inside this very content; deleting it at once would destroy the sender
        // during its own signal.
        m_content->deleteLater();
    }
    m_filter->setActif(m_from || m_to || m_state);
    m_refresh->setEnabled(!m_loading);
    const QList<CashSession> shown = shownSessions();
    const bool canLoadMore = m_hasMore && !m_unavailable;
    // The spinner takes the whole body only when no till is held. A refresh over an existing list
    // leaves that list visible.
    if (m_loading && m_sessions.isEmpty()) {
        m_content = new QWidget;
        auto* center = new QVBoxLayout(m_content);
        center->addWidget(new BusyIndicator(32, AppColors::primary), 0, Qt::AlignCenter);
    } else if (!shown.isEmpty() || canLoadMore) {
        // This branch also runs with nothing to show when a further page exists, so that the «
        // plus » button stays reachable under a filter that none of the loaded tills match.
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* list = new QWidget;
        auto* column = new QVBoxLayout(list);
        column->setContentsMargins(16, 12, 16, 12);
        column->setSpacing(8);
        if (m_unavailable) {
            QLabel* why = styledLabel(m_serverError
                    ? QStringLiteral("Le serveur ne répond pas : les écarts et la ventilation par mode de paiement ne "
                                     "peuvent pas être affichés pour l’instant. Touchez « Rafraîchir » pour réessayer.")
                    : QStringLiteral("Hors ligne : les écarts et la ventilation par mode de paiement ne peuvent pas "
                                     "être calculés pour l'instant."),
                TextRole::bodySmall, AppColors::offline);
            why->setObjectName(QStringLiteral("caisses-rapports-indisponibles"));
            why->setWordWrap(true);
            column->addWidget(why);
        }
        for (const CashSession& s : shown) {
            QWidget* t = tile(s);
            column->addWidget(t);
        }
        if (shown.isEmpty())
            column->addWidget(
                centreCashSessionHistory(QStringLiteral("Aucune caisse ne correspond parmi celles déjà chargées.")));
        if (canLoadMore) {
            // Shown for the state filter alone, since the days are already applied by the server
            // to every page.
            if (m_state)
                column->addWidget(centreCashSessionHistory(
                    QStringLiteral("La recherche porte sur les caisses déjà chargées : chargez "
                                   "la suite pour remonter plus loin.")));
            if (m_loadingMore) {
                column->addWidget(new BusyIndicator(24, AppColors::primary), 0, Qt::AlignCenter);
            } else {
                auto* more = new QPushButton(QStringLiteral("Charger plus"));
                more->setObjectName(QStringLiteral("caisses-charger-plus"));
                connect(more, &QPushButton::clicked, this, [this] { loadMore(); });
                column->addWidget(more, 0, Qt::AlignCenter);
            }
        }
        column->addStretch();
        scroll->setWidget(list);
        m_content = scroll;
    } else {
        // Separates a search without results from a shop that has no till yet, now that no further
        // page could change the answer.
        const bool filtered = m_from || m_to || m_state;
        m_content = centreCashSessionHistory(filtered ? QStringLiteral("Aucune caisse ne correspond à votre recherche.")
                                                      : QStringLiteral("Aucune caisse n'a encore été ouverte."));
    }
    m_body->addWidget(m_content);
}

#include "moc_cash_session_history_screen.cpp"
