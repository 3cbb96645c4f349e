/*
 * Builds and refreshes the home page, for one shop when m_screenShop is set and for all shops
 * together otherwise. The dashboard loaders are coroutines that show the device's copy first, then
 * fetch, keep the result in members and end in render(), which rebuilds the body from those
 * members. The rights read by lireLaSession() choose between the figures and the employee's till,
 * so initialize() waits for them before loading. Later reloads come from the frame, the sync tick,
 * a repeated show and a timer. The openers take screens from the menu registry and push them on
 * the Navigator.
 */
#include "features/dashboard/presentation/dashboard_screen.h"

#include "core/formatting/money_format.h"
#include "core/formatting/user_display_name.h"
#include "core/local_db/device_preferences.h"
#include "core/network/offline_guard.h"
#include "core/providers/core_providers.h"
#include "core/session/droits.h"
#include "core/session/session_store.h"
#include "core/sync/cache_warmer.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "features/auth/data/auth_providers.h"
#include "features/auth/data/auth_repository.h"
#include "features/dashboard/data/dashboard_providers.h"
#include "features/dashboard/data/suivi_des_premiers_pas.h"
#include "features/dashboard/domain/premiers_pas.h"
#include "features/dashboard/presentation/carte_premiers_pas.h"
#include "features/dashboard/presentation/carte_sante.h"
#include "features/dashboard/presentation/consolidated_view.h"
#include "features/dashboard/presentation/dashboard_cards.h"
#include "features/dashboard/presentation/dashboard_sections.h"
#include "features/dashboard/presentation/employee_home.h"
#include "features/dashboard/presentation/logo_de_l_accueil.h"
#include "features/dashboard/presentation/sales_trend_section.h"
#include "features/inventory/data/inventory_providers.h"
#include "features/sales/data/cash_session_providers.h"
#include "features/sales/data/cash_session_repository.h"
#include "features/sales/data/sales_providers.h"
#include "features/sales/presentation/unsent_sales_banner.h"
#include "features/shop/data/shop_providers.h"
#include "features/shop/data/shop_repository.h"
#include "features/shop/domain/shop.h"
#include "features/shop/presentation/logo_de_boutique.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/cartes_alignees.h"
#include "shared/widgets/grille_de_cartes.h"
#include "shared/widgets/menu_principal.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/relecture_automatique.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/stale_data_banner.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/verifier_le_droit_de_corriger.h"
#include "shared/widgets/zone_defilante.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QLabel* nommeDashboard(QLabel* l, const QString& name)
{
    l->setObjectName(name);
    return l;
}

// The amount is added only when it is positive and the shop has a currency: 3 sales with amount 0
// give "3 vente(s) en attente de synchronisation."
QString pendingSalesText(int count, double amount, const std::optional<Shop>& shop)
{
    QString text = QString::number(count) + QStringLiteral(" vente(s) en attente de synchronisation");
    if (amount > 0 && shop && !shop->currency.isEmpty())
        text += QStringLiteral(" : ") + formatMoneyWhole(amount, shop->currency);
    return text + u'.';
}

// Sends the queued sales; a failure leaves them queued, and the home goes on with what it has.
QCoro::Task<> envoyerLesVentesDeLAccueil(SalesRepository& sales)
{
    // loadDashboard() awaits this outside its own try blocks, so an exception let through here
    // would end the load before finirChargement() and leave m_loading set.
    try {
        auto sending = sales.flushPending();
        co_await std::move(sending);
    } catch (...) {
    }
}

// The shop's sales waiting to be sent: how many, and their amount.
QCoro::Task<std::pair<int, double>> ventesEnAttenteDeLAccueil(SalesRepository& sales, QString shopId)
{
    // An exception from either read goes on to the caller, which is why loadDashboard() awaits
    // this task inside a try block both times.
    auto counting = sales.pendingSalesCount(shopId);
    const int count = co_await std::move(counting);
    auto summing = sales.pendingSalesAmount(shopId);
    const double amount = co_await std::move(summing);
    co_return std::pair { count, amount };
}

} // namespace

// Wires the frame and draws a first page; the reading starts later from the event loop.
// m_screenShop copies shop before it is moved into the frame. Members are initialised in the order
// of their declaration, so this holds only while m_screenShop is declared ahead of m_cadre.
DashboardScreen::DashboardScreen(ProviderContainer& container, std::optional<Shop> shop, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_screenShop(shop),
      m_cadre(new CadreDAccueil(container, std::move(shop)))
{
    setObjectName(QString::fromLatin1(CadreDAccueil::routeName));
    m_cadre->setObjectName(QStringLiteral("cadre-d-accueil"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_cadre);
    // In spite of its name this is a plain holder. The scrolling area, when there is one, is the
    // body that render() swaps into m_page.
    auto* scroll = new QWidget;
    m_page = new QVBoxLayout(scroll);
    m_page->setContentsMargins(0, 0, 0, 0);
    m_cadre->placerCorps(scroll);
    // A QCoro task starts at once and runs on after its handle is dropped, so these callbacks can
    // launch a coroutine without awaiting it.
    m_cadre->setOnNouvelleVente([this] { openNewSale(); });
    m_cadre->setOnDeconnexion([this] { confirmerDeconnexion(); });
    // The logo and the first steps belong to a one-shop home. The all-shops view creates neither,
    // hence the tests of m_logo and m_premiersPas before they are used elsewhere.
    if (m_screenShop) {
        if (auto* ancien = m_cadre->barre()->findChild<LogoDeBoutique*>())
            ancien->hide();
        // The logo receives a function rather than a Shop, so it can ask for the shop as it stands
        // at the moment of the call. A changed shop goes to the frame, whose boutiqueChangee
        // signal is tied to rafraichir() below.
        m_logo = new LogoDeLAccueil(
            container, [this] { return this->shop(); }, [this](const Shop& changed) { m_cadre->setShop(changed); });
        m_cadre->barre()->setLeading(m_logo);
        connect(m_cadre, &CadreDAccueil::boutiqueChangee, m_logo, &LogoDeLAccueil::rafraichir);
        m_premiersPas = new SuiviDesPremiersPas(container, m_screenShop->id, this);
        connect(m_premiersPas, &SuiviDesPremiersPas::change, this, &DashboardScreen::render);
    }
    m_tendance = new TendanceDeLAccueil(container, this);
    connect(m_tendance, &TendanceDeLAccueil::change, this, &DashboardScreen::render);
    connect(m_cadre, &CadreDAccueil::actualisationDemandee, this, &DashboardScreen::refresh);
    // The figures are read again as the home shows again (showEvent).
    connect(m_cadre, &CadreDAccueil::retourSurAccueil, this, [this] { refreshIdentity(); });
    // A notification that carries the same value is dropped, so a reload is forced only when the
    // tick has really moved.
    container.listen<int>(syncTickProvider, this, [this](const int& before, const int& after) {
        if (before == after)
            return;
        if (m_screenShop)
            loadDashboard(true);
        else
            loadConsolidatedDashboard(true);
    });
    // The condition needs m_droits because employeeView() cannot tell an employee before the
    // rights are read, and a timed reload would then take the wrong branch.
    m_relecture = new RelectureAutomatique([this] { rafraichirSiRegarde(); },
        [this] { return m_droits.has_value() && Navigator::estRegarde(this); }, clockOf(container), 120000, this);
    m_relecture->demarrer();
    render();
    // The zero timer runs once control is back in the event loop, so the creator of the screen can
    // connect to its signals before any load ends. With this as context, the call is dropped if
    // the screen is destroyed first.
    QTimer::singleShot(0, this, [this] {
        loadTopProductsPreference();
        if (m_premiersPas)
            m_premiersPas->charger();
        initialize();
    });
}

// --- Loading -------------------------------------------------------------------------------------------------

QCoro::Task<> DashboardScreen::initialize()
{
    const ScreenGuard guard(this);
    // The rights must be there before the first load: without them employeeView() is false, and an
    // employee's home would go through the owner's and manager's loading.
    auto reading = lireLaSession();
    co_await guard(reading);
    // Not awaited, so the figures do not wait for this answer. If the identity turns out to have
    // changed, refreshIdentity() reads the session again and redraws.
    refreshIdentity();
    if (m_premiersPas && ownerView())
        m_premiersPas->lireCaisseDejaOuverte();
    if (!m_screenShop) {
        auto loading = loadConsolidatedDashboard();
        co_await guard(loading);
    } else {
        if (m_logo)
            m_logo->charger();
        auto loading = loadDashboard();
        co_await guard(loading);
    }
}

void DashboardScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window restored by the system is no return to the home.
    if (event->spontaneous())
        return;
    // std::exchange returns the previous value: the first show just sets the flag, as initialize()
    // does the first load, and each later show that is not spontaneous refreshes.
    if (std::exchange(m_shownOnce, true))
        refresh();
}

// For an owner or a manager: show the device's copy if the page has no figures yet, send the
// queued sales, fetch, and on failure empty the figures. An employee's home leaves early, with the
// till and the unsent sales alone. Several loads may overlap, since the callers other than
// initialize() do not await them.
QCoro::Task<> DashboardScreen::loadDashboard(bool forceRefresh)
{
    const ScreenGuard guard(this);
    if (!m_screenShop)
        co_return;
    const QString shopId = m_screenShop->id;
    if (employeeView()) {
        // The server is asked when the refresh is forced or as long as no earlier read of it
        // succeeded. Both tasks run on after finirChargement() and redraw the page themselves as
        // they progress.
        chargerCaisseDeLEmploye(forceRefresh || !m_caisseLueDuServeur);
        chargerVentesNonEnvoyees(forceRefresh);
        finirChargement();
        co_return;
    }
    DashboardRepository& repo = m_container.read(dashboardRepositoryProvider);
    SalesRepository& sales = m_container.read(salesRepositoryProvider);
    m_loading = true;
    // The trend is read the first time and on a forced refresh; the timed reload, which does not
    // force, leaves an already loaded trend alone.
    if (!m_tendance->trend() || forceRefresh)
        m_tendance->charger(shopId);
    if (!m_dashboard) {
        auto reading = repo.cachedDashboard(shopId);
        std::optional<ShopDashboard> copy = co_await guard(reading);
        // m_dashboard is tested again because another load may have filled it during the wait, and
        // the device's copy must not replace those figures. Clearing m_loading here lets the copy
        // show while the fetch goes on.
        if (copy && !m_dashboard) {
            m_dashboard = std::move(copy);
            m_loading = false;
            render();
        }
    }
    // The queued sales leave before the fetch, so that the server can count them in the figures it
    // sends back.
    auto sending = envoyerLesVentesDeLAccueil(sales);
    co_await guard(sending);
    chargerVentesNonEnvoyees();

    bool failed = false;
    try {
        auto fetching = repo.fetchDashboard(shopId, forceRefresh);
        const CachedResult<ShopDashboard> result = co_await guard(fetching);
        auto counting = ventesEnAttenteDeLAccueil(sales, shopId);
        const auto [count, amount] = co_await guard(counting);
        // Members are assigned after the last await of this block, so a redraw started by another
        // coroutine cannot mix new figures with old pending counts. If something throws before
        // this point, none of them has changed.
        m_dashboard = result.data;
        m_fromCache = result.fromCache;
        m_syncedAt = result.syncedAt;
        m_pendingSalesCount = count;
        m_pendingSalesAmount = amount;
        if (m_premiersPas)
            m_premiersPas->noter(result.data);
        // Warming the cache needs the role, and it is skipped when the figures themselves came
        // from the cache.
        if (!result.fromCache && m_droits)
            m_container.read(cacheWarmerProvider).prechauffer(shopId, m_droits->role);
    } catch (const std::exception&) {
        // C++ forbids co_await inside a handler, so the handler sets a flag and the recovery,
        // which has to await, comes after it.
        failed = true;
    }
    if (failed) {
        try {
            auto counting = ventesEnAttenteDeLAccueil(sales, shopId);
            const auto [count, amount] = co_await guard(counting);
            // Without figures buildShopDashboard() shows the offline card, with the pending sales
            // just counted. If the count cannot be read either, the earlier count and amount stay.
            m_dashboard.reset();
            m_fromCache = false;
            m_syncedAt.reset();
            m_pendingSalesCount = count;
            m_pendingSalesAmount = amount;
        } catch (const std::exception&) {
            m_dashboard.reset();
        }
    }
    finirChargement();
}

// The all-shops counterpart of loadDashboard(): it needs the organization's id first, then shows
// the device's copy, then the fetched figures. An employee gets no figures here; the page shows a
// reserved message instead.
QCoro::Task<> DashboardScreen::loadConsolidatedDashboard(bool forceRefresh)
{
    const ScreenGuard guard(this);
    if (employeeView()) {
        finirChargement();
        co_return;
    }
    m_loading = true;
    std::optional<QString> organization;
    try {
        auto reading = m_container.read(sessionStoreProvider).organizationId();
        organization = co_await guard(reading);
    } catch (const std::exception&) {
        organization.reset();
    }
    // With no organization there is nothing to ask for. m_consolidatedFailed is left as it was, so
    // this path does not itself turn the page's message into the offline one.
    if (!organization) {
        finirChargement();
        co_return;
    }
    ShopRepository& shops = m_container.read(shopRepositoryProvider);
    DashboardRepository& repo = m_container.read(dashboardRepositoryProvider);
    // Indexes the shops by id, so that a performance summary, which carries just a shopId, can be
    // matched with the Shop to open. If an id occurs twice, the last entry stays.
    auto parIdentifiant = [](const QList<Shop>& list) {
        QHash<QString, Shop> map;
        for (const Shop& s : list)
            map.insert(s.id, s);
        return map;
    };
    if (!m_consolidated) {
        auto reading = repo.cachedConsolidatedDashboard(*organization);
        std::optional<ConsolidatedDashboard> copy = co_await guard(reading);
        if (copy) {
            // The device's shop list makes the cards of the copy openable before the download
            // ends. If it cannot be read, the map is empty and the cards get an empty open action.
            QList<Shop> local;
            try {
                auto listing = shops.localShops();
                local = co_await guard(listing);
            } catch (const std::exception&) {
                local.clear();
            }
            m_consolidated = std::move(copy);
            m_shopsById = parIdentifiant(local);
            m_loading = false;
            render();
        }
    }
    // The shop list is refreshed while the figures are read.
    auto refreshing = [](ShopRepository& repository) -> QCoro::Task<QList<Shop>> {
        // The repository comes in as a parameter, not as a capture: the lambda object is a
        // temporary that dies at the end of this statement, and its captures with it, while
        // parameters live in the coroutine's own frame.
        QList<Shop> list;
        bool failed = false;
        try {
            auto downloading = repository.refreshFromBackend();
            list = co_await std::move(downloading);
        } catch (...) {
            failed = true;
        }
        // A failed download falls back to the device's list, and a failure there to an empty one.
        // As nothing is thrown to the awaiting loader, a missing shop list does not cost it the
        // figures.
        if (failed) {
            try {
                auto listing = repository.localShops();
                list = co_await std::move(listing);
            } catch (...) {
                list.clear();
            }
        }
        co_return list;
    }(shops);
    bool failed = false;
    try {
        auto fetching = repo.fetchConsolidatedDashboard(*organization, forceRefresh);
        const CachedResult<ConsolidatedDashboard> result = co_await guard(fetching);
        // This task has been running since before the fetch, so only its remaining time is waited
        // for. If the fetch throws, this line is skipped and m_shopsById keeps its earlier
        // content.
        const QList<Shop> list = co_await guard(refreshing);
        m_consolidated = result.data;
        m_consolidatedFromCache = result.fromCache;
        m_consolidatedSyncedAt = result.syncedAt;
        m_consolidatedFailed = false;
        m_shopsById = parIdentifiant(list);
    } catch (const std::exception&) {
        failed = true;
    }
    if (failed) {
        // The emptied figures and the failed flag together make buildConsolidatedDashboard()
        // choose the offline message.
        m_consolidated.reset();
        m_consolidatedFromCache = false;
        m_consolidatedSyncedAt.reset();
        m_consolidatedFailed = true;
    }
    finirChargement();
}

// Common end of both dashboard loaders, early exits and failures included, so chargementTermine
// tells that a load is over, not that it succeeded. m_loading must be cleared before render(), or
// a page without figures would still show the loading text.
void DashboardScreen::finirChargement()
{
    m_loading = false;
    render();
    emit chargementTermine();
}

void DashboardScreen::refresh()
{
    if (m_screenShop)
        loadDashboard(true);
    else
        loadConsolidatedDashboard(true);
}

// The timer's reload is lighter than refresh(): the dashboard loaders run without force, and an
// employee's unsent sales are counted again without being sent. The till is still asked of the
// server each time.
void DashboardScreen::rafraichirSiRegarde()
{
    if (!m_droits || !Navigator::estRegarde(this))
        return;
    if (!m_screenShop) {
        loadConsolidatedDashboard();
    } else if (employeeView()) {
        chargerCaisseDeLEmploye(true);
        chargerVentesNonEnvoyees();
    } else {
        loadDashboard();
    }
}

// With apresEnvoi the queued sales are sent first and what remains is read afterwards.
// loadDashboard() leaves it false for owners and managers because it has just sent them itself.
QCoro::Task<> DashboardScreen::chargerVentesNonEnvoyees(bool apresEnvoi)
{
    const ScreenGuard guard(this);
    if (!m_screenShop)
        co_return;
    SalesRepository& sales = m_container.read(salesRepositoryProvider);
    if (apresEnvoi) {
        auto sending = envoyerLesVentesDeLAccueil(sales);
        co_await guard(sending);
    }
    try {
        auto reading = sales.unsentSales(m_screenShop->id);
        const VentesNonEnvoyees unsent = co_await guard(reading);
        m_ventesNonEnvoyees = unsent;
        render();
    } catch (const std::exception&) {
        // the summary stays as it was
    }
}

// A failed request counts as "unchanged", so the home keeps the rights and names it has. The
// session is read again, and the page redrawn, only after a real change.
QCoro::Task<> DashboardScreen::refreshIdentity()
{
    const ScreenGuard guard(this);
    bool changed = false;
    try {
        auto asking = m_container.read(authRepositoryProvider).refreshIdentity();
        changed = co_await guard(asking);
    } catch (const std::exception&) {
        changed = false;
    }
    if (!changed)
        co_return;
    auto reading = lireLaSession();
    co_await guard(reading);
}

// Everything is read into locals and stored at the end, so a redraw during the waits still shows
// the previous identity as a whole. The reads stop at the first failure: if phone() throws, the
// e-mail is kept while phone, first name and last name are empty.
QCoro::Task<> DashboardScreen::lireLaSession()
{
    const ScreenGuard guard(this);
    SessionStore& session = m_container.read(sessionStoreProvider);
    auto readingRights = lireLesDroits(session);
    const Droits droits = co_await guard(readingRights);
    std::optional<QString> email, phone, firstName, lastName;
    try {
        auto readingEmail = session.email();
        email = co_await guard(readingEmail);
        auto readingPhone = session.phone();
        phone = co_await guard(readingPhone);
        auto readingFirstName = session.firstName();
        firstName = co_await guard(readingFirstName);
        auto readingLastName = session.lastName();
        lastName = co_await guard(readingLastName);
    } catch (const std::exception&) {
        // the names read so far are shown
    }
    m_droits = droits;
    m_email = email;
    m_phone = phone;
    m_firstName = firstName;
    m_lastName = lastName;
    render();
}

// False as long as the rights are unread, so what is reserved for the owner stays hidden until
// then.
bool DashboardScreen::ownerView() const
{
    return m_droits && m_droits->proprietaire();
}

// Not the opposite of ownerView(): a manager gets false from both, and so does everyone before the
// rights are read.
bool DashboardScreen::employeeView() const
{
    return m_droits && !m_droits->proprietaireOuGerant();
}

QCoro::Task<> DashboardScreen::loadTopProductsPreference()
{
    const ScreenGuard guard(this);
    try {
        auto reading = m_container.read(devicePreferencesProvider).readInt(QStringLiteral("dashboard.top_products"), 5);
        const int n = co_await guard(reading);
        // The stored number is brought within 1 to 10, the range of the drop-down: 0 becomes 1 and
        // 25 becomes 10. With nothing stored the default passed is 5; if reading throws, the
        // current count stays.
        m_topProductsCount = std::clamp(n, 1, 10);
        render();
    } catch (const std::exception&) {
    }
}

QCoro::Task<> DashboardScreen::setTopProducts(int count)
{
    const ScreenGuard guard(this);
    // The choice is shown before it is written. If writing fails, it still holds for as long as
    // this screen lives.
    m_topProductsCount = std::clamp(count, 1, 10);
    render();
    try {
        auto writing = m_container.read(devicePreferencesProvider)
                           .writeInt(QStringLiteral("dashboard.top_products"), m_topProductsCount);
        co_await guard(writing);
    } catch (const std::exception&) {
    }
}

// --- First steps ---------------------------------------------------------------------------------------------

QCoro::Task<> DashboardScreen::ouvrirEtapePremiersPas(QString id)
{
    const ScreenGuard guard(this);
    if (!m_screenShop)
        co_return;
    // An id outside these four opens nothing and falls through to the till check below.
    if (id == QStringLiteral("produits")) {
        auto opening = openCatalog();
        co_await guard(opening);
    } else if (id == QStringLiteral("quantites")) {
        auto opening = openGuidedInventory();
        co_await guard(opening);
    } else if (id == QStringLiteral("caisse")) {
        auto opening = empiler(ecranParLibelle(QStringLiteral("Caisse du jour")));
        co_await guard(opening);
    } else if (id == QStringLiteral("vente")) {
        auto opening = openNewSale();
        co_await guard(opening);
    }
    // The user may have opened the till from the screen just shown, so that step is checked again
    // once the opener has finished.
    if (m_premiersPas) {
        auto reading = m_premiersPas->lireCaisseDejaOuverte();
        co_await guard(reading);
    }
}

// --- Employee's till -----------------------------------------------------------------------------------------

QCoro::Task<> DashboardScreen::chargerCaisseDeLEmploye(bool serveur)
{
    const ScreenGuard guard(this);
    if (!m_screenShop)
        co_return;
    const QString shopId = m_screenShop->id;
    CashSessionRepository& tills = m_container.read(cashSessionRepositoryProvider);
    // A coroutine lambda reaches its captures through the lambda object, so it is kept in a local
    // that outlives both tasks started from it.
    auto selonLeCache = [&tills, shopId]() -> QCoro::Task<EtatCaisse> {
        EtatCaisse etat = EtatCaisse::fermee();
        try {
            auto reading = tills.localOpenSession(shopId);
            const std::optional<CashSession> open = co_await std::move(reading);
            if (open)
                etat = EtatCaisse::ouverteDepuis(open->openedAt);
        } catch (...) {
            etat = EtatCaisse::fermee(); // an unreadable device counts as a closed till
        }
        co_return etat;
    };
    auto first = selonLeCache();
    const EtatCaisse premiere = co_await guard(first);
    // The "being checked" state shows only if the server will be asked, no settled state is known
    // yet and the device does not report an open till. On a first load with a closed till it
    // appears; on a later refresh the settled "closed" stays on screen instead of flickering.
    const bool pasEncoreFixe = !m_etatCaisse || m_etatCaisse->enVerification;
    m_etatCaisse = serveur && pasEncoreFixe && !premiere.ouverte ? EtatCaisse::verification() : premiere;
    render();
    if (!serveur)
        co_return;
    bool lu = false;
    try {
        auto fetching = tills.fetchCurrent(shopId, false);
        co_await guard(fetching);
        lu = true;
    } catch (const std::exception&) {
        lu = false; // silent: the device's answer stands
    }
    if (lu)
        m_caisseLueDuServeur = true;
    // The fetched value is not used directly: the device is read again whether or not the fetch
    // succeeded. This second answer also replaces the "being checked" state, which would otherwise
    // stay after a failure.
    auto second = selonLeCache();
    const EtatCaisse seconde = co_await guard(second);
    m_etatCaisse = seconde;
    render();
}

// --- Openers -------------------------------------------------------------------------------------------------

QCoro::Task<QVariant> DashboardScreen::empiler(QWidget* screen)
{
    Navigator* navigator = Navigator::of(this);
    // Without a Navigator nobody would take over the screen, so it is deleted here. A null screen
    // is accepted too, and both cases give an empty QVariant; callers can therefore pass the
    // result of ecranParLibelle() or ecranLie() untested.
    if (!screen || !navigator) {
        delete screen;
        co_return QVariant();
    }
    auto pushing = navigator->push(screen);
    co_return co_await std::move(pushing);
}

// Builds the screen registered under a menu label for m_screenShop. Gives null when the label has
// no factory or the home shows all shops.
QWidget* DashboardScreen::ecranParLibelle(const QString& libelle) const
{
    const FabriqueDEcran fabrique = m_container.read(registreDuMenuProvider).ecran(libelle);
    if (!fabrique || !m_screenShop)
        return nullptr;
    return fabrique({ &m_container, QVariant::fromValue(*m_screenShop), {} });
}

QWidget* DashboardScreen::ecranLie(const QString& nom) const
{
    const auto fabrique = m_container.read(registreDuMenuProvider).ecranLie(nom);
    if (!fabrique || !m_screenShop)
        return nullptr;
    // Linked screens take their arguments as a map; "shop" is the same key that the home's own
    // factory reads in enregistrerLAccueil().
    return fabrique(m_container, { { QStringLiteral("shop"), QVariant::fromValue(*m_screenShop) } });
}

// Asks shop() at the moment of the call, where the other openers use m_screenShop. The result is
// false when the counter has no factory, when there is no shop, or when the pushed screen gives no
// true answer.
QCoro::Task<bool> DashboardScreen::openNewSale()
{
    const std::optional<Shop> current = shop();
    const FabriqueDEcran counter = m_container.read(registreDuMenuProvider).ecran(QStringLiteral("Nouvelle vente"));
    if (!counter || !current)
        co_return false;
    auto pushing = empiler(counter({ &m_container, QVariant::fromValue(*current), {} }));
    const QVariant answer = co_await std::move(pushing);
    // The home's figures, the employee's till and unsent sales, were read again as it showed (showEvent).
    co_return answer.toBool();
}

QCoro::Task<> DashboardScreen::openCatalog()
{
    co_await empiler(ecranLie(QStringLiteral("catalogue")));
}

QCoro::Task<> DashboardScreen::openCustomers()
{
    const FabriqueDEcran clients = m_container.read(registreDuMenuProvider).section(SectionMenu::clients);
    if (clients && m_screenShop)
        co_await empiler(clients({ &m_container, QVariant::fromValue(*m_screenShop), {} }));
}

QCoro::Task<> DashboardScreen::openCashSession()
{
    co_await empiler(ecranParLibelle(QStringLiteral("Caisse du jour")));
}

QCoro::Task<> DashboardScreen::openReceivables()
{
    co_await empiler(ecranParLibelle(QStringLiteral("Argent dehors")));
}

// The check of the right to correct sits in this opener so that both ways in, the first steps and
// the health card, pass through it. A refusal ends here without building the screen.
QCoro::Task<> DashboardScreen::openGuidedInventory()
{
    const ScreenGuard guard(this);
    auto checking = verifierLeDroitDeCorriger(this, refusDeCorriger(m_container));
    const bool permis = co_await guard(checking);
    if (!permis)
        co_return;
    auto opening = empiler(ecranLie(QStringLiteral("inventaire-guide")));
    co_await guard(opening);
}

QCoro::Task<> DashboardScreen::agirSurLaSante(CritereSante critere)
{
    if (!m_screenShop)
        co_return;
    switch (critere) {
    case CritereSante::stock:
    case CritereSante::ruptures:
        co_await openCatalog();
        break;
    case CritereSante::ventes:
        co_await openNewSale();
        break;
    case CritereSante::dettes:
        co_await openReceivables();
        break;
    case CritereSante::depenses:
        co_await empiler(ecranParLibelle(QStringLiteral("Sorties d'argent")));
        break;
    case CritereSante::inventaire:
        co_await openGuidedInventory();
        break;
    }
}

// Must name the same registered screens as agirSurLaSante(), or the health card would offer an
// action that opens nothing. It tests registration only; the right to correct the stock is checked
// later, in openGuidedInventory().
bool DashboardScreen::peutAgirSurLaSante(CritereSante critere) const
{
    const RegistreDuMenu& registre = m_container.read(registreDuMenuProvider);
    switch (critere) {
    case CritereSante::stock:
    case CritereSante::ruptures:
        return bool(registre.ecranLie(QStringLiteral("catalogue")));
    case CritereSante::ventes:
        return bool(registre.ecran(QStringLiteral("Nouvelle vente")));
    case CritereSante::dettes:
        return bool(registre.ecran(QStringLiteral("Argent dehors")));
    case CritereSante::depenses:
        return bool(registre.ecran(QStringLiteral("Sorties d'argent")));
    case CritereSante::inventaire:
        // Leaves the switch for the return below, which also gives the function a value for an
        // enum value outside the listed cases.
        break;
    }
    return bool(registre.ecranLie(QStringLiteral("inventaire-guide")));
}

QCoro::Task<> DashboardScreen::confirmerDeconnexion()
{
    const ScreenGuard guard(this);
    auto asking = confirmerDansDialogue(this, QStringLiteral("Se déconnecter ?"),
        QStringLiteral("Vous devrez ressaisir votre mot de passe pour vous reconnecter."), QStringLiteral("Annuler"),
        QStringLiteral("Déconnexion"), QStringLiteral("confirmer-deconnexion"));
    const bool oui = co_await guard(asking);
    if (oui)
        m_cadre->seDeconnecter();
}

// --- Drawing -------------------------------------------------------------------------------------------------

void DashboardScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The key figures and the stock block are laid out by width: drawn again when a threshold is crossed.
    const auto palier = [](int w) { return w >= 700 ? 2 : w >= 360 ? 1 : 0; };
    // Going from 690 to 710 moves from step 1 to step 2 and redraws, while going from 400 to 600
    // stays in step 1. This spares a full rebuild for each pixel of a drag, and without figures
    // there is nothing laid out by width.
    if (palier(event->oldSize().width()) != palier(event->size().width()) && m_dashboard)
        render();
}

// Rebuilds the whole body from the members, so a loader has just to store its results and call
// this. State that must survive a redraw belongs in the screen, not in the widgets of the body.
void DashboardScreen::render()
{
    QWidget* body;
    if (!m_screenShop) {
        body = buildConsolidatedDashboard();
    } else {
        body = buildShopDashboard();
    }
    if (m_body) {
        m_page->removeWidget(m_body);
        // The old body may hold the very widget whose callback led here, such as the top products
        // drop-down through setTopProducts(). deleteLater() lets that call return before the
        // widget goes.
        m_body->deleteLater();
    }
    m_body = body;
    m_page->addWidget(m_body, 1);
    // The loading text and the centred messages are not scroll areas; the cast gives null for them
    // and they are not followed.
    if (auto* scroll = qobject_cast<QScrollArea*>(m_body))
        m_position.suivre(scroll);
    // Set again at each redraw because the rights arrive after the first one and may change with
    // the identity.
    if (m_logo)
        m_logo->setModifiable(ownerView());
    emit redessine();
}

namespace {

QScrollArea* defilement(QWidget* contenu)
{
    QScrollArea* scroll = zoneDefilante(contenu);
    scroll->setObjectName(QStringLiteral("accueil-defilement"));
    return scroll;
}

QWidget* centre(QWidget* w)
{
    auto* box = new QWidget;
    auto* l = new QVBoxLayout(box);
    l->addStretch();
    l->addWidget(w, 0, Qt::AlignHCenter);
    l->addStretch();
    return box;
}

QWidget* texteCentre(const QString& texte, const QString& name)
{
    QLabel* l = nommeDashboard(styledLabel(texte, TextRole::bodyLarge), name);
    l->setAlignment(Qt::AlignCenter);
    l->setMaximumWidth(520);
    return centre(l);
}

QWidget* indicateur()
{
    return texteCentre(QStringLiteral("Chargement…"), QStringLiteral("accueil-chargement"));
}

} // namespace

QWidget* DashboardScreen::buildShopDashboard()
{
    // The loading text is for an empty page only; during a reload the figures already held stay
    // visible.
    if (m_loading && !m_dashboard)
        return indicateur();
    auto* contenu = new QWidget;
    auto* l = new QVBoxLayout(contenu);
    l->setContentsMargins(16, 16, 16, 88);
    l->setSpacing(16);
    // This test has to come before the one for missing figures: an employee's load fetches no
    // dashboard, so the offline card would show instead of the till.
    if (employeeView()) {
        l->addWidget(buildEmployeeMenuCard());
        l->addStretch();
        return defilement(contenu);
    }
    if (!m_dashboard) {
        l->addWidget(buildOfflineCard());
        l->addStretch();
        return defilement(contenu);
    }
    const ShopDashboard& d = *m_dashboard;
    if (m_fromCache && m_syncedAt) {
        l->addWidget(new StaleDataBanner(*m_syncedAt));
        if (m_pendingSalesCount.value_or(0) > 0)
            l->addWidget(buildPendingSalesLine());
    }
    // With fresh figures, any unsent sale brings the banner. With cached ones it appears only
    // after a refusal, as sales that are merely waiting have the pending line above.
    if (m_ventesNonEnvoyees.nombre > 0 && (!m_fromCache || m_ventesNonEnvoyees.dernierRefus))
        l->addWidget(new UnsentSalesBanner(m_ventesNonEnvoyees, m_screenShop->currency));
    l->addWidget(buildWelcomeLine());
    // No steps, or a viewer who is not the owner, gives nullopt and nothing is added. Otherwise
    // deCote() decides between the full card and the small button that brings it back.
    if (const auto etapes = m_premiersPas && ownerView() ? m_premiersPas->etapes(d) : std::nullopt) {
        if (!m_premiersPas->deCote())
            l->addWidget(new CartePremiersPas(
                *etapes, [this](QString id) { ouvrirEtapePremiersPas(id); },
                [this] { m_premiersPas->mettreDeCote(true); }));
        else
            l->addWidget(new BoutonReprendrePremiersPas(*etapes, [this] { m_premiersPas->mettreDeCote(false); }), 0,
                Qt::AlignLeft);
    }
    // The breakdown widget is rebuilt at each redraw, so whether it is open is kept in
    // m_beneficeOuvert and handed back to the new one.
    l->addWidget(buildKpiCards(d, width(), m_beneficeOuvert, [this](bool ouvert) { m_beneficeOuvert = ouvert; }));
    l->addWidget(buildStockBlock(d, width()));
    l->addWidget(m_tendance->carte(m_screenShop->id));
    l->addWidget(buildTopProductsSection(
        d, m_topProductsCount, [this](int n) { setTopProducts(n); }, m_container, m_screenShop->id));
    l->addWidget(new CarteSante(
        d.healthScore, d.currency, d.stockSummary, d.customerDebt, [this](CritereSante c) { agirSurLaSante(c); },
        [this](CritereSante c) { return peutAgirSurLaSante(c); }));
    l->addWidget(buildLowStockCard(d));
    l->addWidget(customerDebtCard(d.customerDebt, d.currency, [this] { openReceivables(); }));
    l->addStretch();
    return defilement(contenu);
}

QWidget* DashboardScreen::buildWelcomeLine()
{
    const std::optional<QString> name = greetingName(m_email, m_firstName, m_lastName, m_phone);
    const QString shopName = m_screenShop ? m_screenShop->name : QString();
    // With a name the line reads "Bienvenue, name  |  shop"; with none it is the shop's name
    // alone, without a greeting or separator.
    const QString texte = name ? QStringLiteral("Bienvenue, ") + *name + QStringLiteral("  |  ") + shopName : shopName;
    QLabel* l
        = nommeDashboard(styledLabel(texte, TextRole::bodySmall, kGrisSecondaire), QStringLiteral("accueil-bienvenue"));
    // Caps the line at two rows of text plus 4 pixels: a line spacing of 18 gives 40.
    l->setMaximumHeight(l->fontMetrics().lineSpacing() * 2 + 4);
    return l;
}

QWidget* DashboardScreen::buildPendingSalesLine()
{
    return nommeDashboard(
        styledLabel(pendingSalesText(m_pendingSalesCount.value_or(0), m_pendingSalesAmount, m_screenShop),
            TextRole::titleMedium),
        QStringLiteral("ventes-en-attente-montant"));
}

QWidget* DashboardScreen::buildOfflineCard()
{
    auto* card = new Carte;
    card->setObjectName(QStringLiteral("accueil-hors-ligne"));
    card->body()->addWidget(
        styledLabel(QStringLiteral("Hors ligne — impossible de charger le tableau de bord depuis le serveur."),
            TextRole::bodyLarge));
    if (m_pendingSalesCount.value_or(0) > 0)
        card->body()->addWidget(buildPendingSalesLine());
    return card;
}

QWidget* DashboardScreen::buildEmployeeMenuCard()
{
    const std::optional<Shop> current = shop() ? shop() : m_screenShop;
    ContenuAccueilEmploye c;
    // m_screenShop is dereferenced untested here: this card is built from buildShopDashboard(),
    // which render() calls only when a shop is set.
    if (m_ventesNonEnvoyees.nombre > 0)
        c.banniere = new UnsentSalesBanner(m_ventesNonEnvoyees, m_screenShop->currency);
    c.nom = greetingName(m_email, m_firstName, m_lastName, m_phone);
    c.boutique = current ? current->name : QString();
    c.moment = clockOf(m_container).now();
    // Empty until chargerCaisseDeLEmploye() has had its first answer from the device, so the
    // employee's home must accept a till state that is not known yet.
    c.caisse = m_etatCaisse;
    c.nouvelleVente = [this] { openNewSale(); };
    c.caisseDuJour = [this] { openCashSession(); };
    c.catalogue = [this] { openCatalog(); };
    c.clients = [this] { openCustomers(); };
    return new EmployeeHome(std::move(c));
}

// The order of the tests matters: loading first, then the employee's message, then missing
// figures, since an employee has no figures and would otherwise be told that the home is offline
// or that no shop is accessible.
QWidget* DashboardScreen::buildConsolidatedDashboard()
{
    if (m_loading && !m_consolidated)
        return indicateur();
    if (employeeView())
        return texteCentre(
            QStringLiteral(
                "Le tableau de bord consolidé est réservé au propriétaire et au gérant de boutique. Choisissez "
                "une boutique dans l'écran précédent pour vendre."),
            QStringLiteral("consolide-reserve"));
    if (!m_consolidated)
        return texteCentre(m_consolidatedFailed
                ? QStringLiteral("Hors ligne — impossible de charger le tableau de bord consolidé.")
                : QStringLiteral("Aucune boutique accessible pour le moment."),
            QStringLiteral("consolide-vide"));
    auto* contenu = new QWidget;
    contenu->setObjectName(QStringLiteral("tableau-consolide"));
    auto* l = new QVBoxLayout(contenu);
    l->setContentsMargins(16, 16, 16, 16);
    l->setSpacing(16);
    if (m_consolidatedFromCache && m_consolidatedSyncedAt)
        l->addWidget(new StaleDataBanner(*m_consolidatedSyncedAt));
    for (const CurrencyTotal& t : m_consolidated->totals)
        l->addWidget(currencyTotalCard(t));
    l->addWidget(dashboardSectionTitle(QStringLiteral("Comparaison entre boutiques")));
    const QList<ShopPerformanceSummary> shops = classeesParSante(m_consolidated->shops);
    // The sentence about the ranking makes sense only from two shops on.
    if (shops.size() >= 2)
        l->addWidget(nommeDashboard(
            styledLabel(QStringLiteral("Classées de celle qui a le plus besoin de vous à la plus en forme."),
                TextRole::bodySmall, kGrisSecondaire),
            QStringLiteral("consolide-classement")));
    if (shops.isEmpty()) {
        l->addWidget(styledLabel(QStringLiteral("Aucune boutique accessible pour le moment."), TextRole::bodyMedium));
    } else {
        QList<QWidget*> cartes;
        for (const ShopPerformanceSummary& s : shops) {
            // Stays empty when the shop is not in m_shopsById, for example after the shop list
            // could not be read: the card still shows its figures but has no home to open.
            std::function<void()> ouvrir;
            if (m_shopsById.contains(s.shopId)) {
                const Shop cible = m_shopsById.value(s.shopId);
                // The Shop is captured by value because a later load replaces m_shopsById while
                // this card may still be on screen.
                ouvrir = [this, cible] {
                    if (Navigator* n = Navigator::of(this))
                        n->push(new DashboardScreen(m_container, cible), QString::fromLatin1(CadreDAccueil::routeName));
                };
            }
            cartes.append(shopSummaryCard(s, ouvrir));
        }
        l->addWidget(new GrilleDeCartes(cartes, 16, 360));
    }
    l->addStretch();
    return defilement(new CartesAlignees(contenu));
}

#include "moc_dashboard_screen.cpp"
