/*
 * Shows a shop's stock as a searchable list with three filters, and opens the screens that act on
 * it. load() starts an estimate from the device's copy, a count of unsent corrections and a
 * catalogue refresh, then asks the server for the low-stock list. These tasks interleave, store
 * their results in the members and call render(), which brings the widgets in line with them.
 * m_affiches links the two sides: renderList() fills it, and the list reads it back when it makes
 * or refills a line.
 */
#include "features/inventory/presentation/stock_overview_screen.h"

#include "core/providers/core_providers.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "design/app_typography.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/catalog/domain/product_search.h"
#include "features/inventory/data/inventory_providers.h"
#include "features/inventory/presentation/guided_inventory_screen.h"
#include "features/inventory/presentation/product_stock_screen.h"
#include "features/inventory/presentation/stock_history_screen.h"
#include "features/inventory/presentation/stock_overview_parts.h"
#include "features/inventory/presentation/stock_transfer_screen.h"
#include "features/shop/data/shop_providers.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/ligne_bornee.h"
#include "shared/widgets/liste_en_colonnes.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/menu_principal.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/verifier_le_droit_de_corriger.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <iterator>

namespace {

// Used for both the "Épuisés" list and its count, so that the two agree. Negative stock counts as
// run out.
bool produitEpuise(const Product& p)
{
    return p.active && !p.isService && p.stockOnHand() <= 0;
}

// A stock equal to the minimum is already low: with a minimum of 5, 5 is low and 6 is not. With a
// minimum of 0, a product that has run out still passes.
bool basEnStock(const Product& p)
{
    return p.active && !p.isService && p.stockOnHand() <= p.minStock;
}

} // namespace

// One load's note that the server has answered, and the estimate it may wait for.
struct StockOverviewScreen::Chargement
{
    bool serveurARepondu = false;
    // None until the cache has been read, or when reading it failed; an empty list means that it
    // was read and nothing is low.
    std::optional<QList<Product>> estimation;
};

StockOverviewScreen::StockOverviewScreen(ProviderContainer& container, Shop shop, QWidget* parent)
    : QWidget(parent), m_container(container), m_shop(std::move(shop))
{
    setObjectName(QStringLiteral("stock-overview-screen"));
    auto* layout = colonneDEcran(this);
    m_bar = new AppBar(QStringLiteral("Stock"));
    m_refresh = m_bar->addAction(appIcon(AppIcon::refresh, AppColors::onSurface), QStringLiteral("Synchroniser"));
    m_refresh->setObjectName(QStringLiteral("synchroniser"));
    connect(m_refresh, &QToolButton::clicked, this, [this] { load(); });
    layout->addWidget(m_bar);

    // The header keeps its widgets across loads, so that the search keeps its text and focus.
    auto* header = new QWidget;
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 8);
    headerLayout->setSpacing(8);
    m_bannerHolder = new QVBoxLayout;
    headerLayout->addLayout(m_bannerHolder);
    auto* tiles = new QWidget;
    auto* tilesRow = new QHBoxLayout(tiles);
    tilesRow->setContentsMargins(0, 0, 0, 0);
    tilesRow->setSpacing(8);
    auto* guided = new ActionStock(appIcon(AppIcon::inventory, AppColors::primary), QStringLiteral("Inventaire guidé"),
        [this] { openGuidedInventory(); });
    guided->setObjectName(QStringLiteral("tuile-inventaire-guide"));
    tilesRow->addWidget(guided);
    auto* history = new ActionStock(
        appIcon(AppIcon::history, AppColors::primary), QStringLiteral("Historique"), [this] { openHistory(); });
    history->setObjectName(QStringLiteral("tuile-historique"));
    tilesRow->addWidget(history);
    m_transferTile = new ActionStock(
        appIcon(AppIcon::truck, AppColors::primary), QStringLiteral("Transfert"), [this] { openStockTransfer(); });
    m_transferTile->setObjectName(QStringLiteral("tuile-transfert"));
    tilesRow->addWidget(m_transferTile);
    headerLayout->addWidget(new LigneBornee(tiles));
    m_heading = styledLabel(QStringLiteral("Alertes de stock bas"), TextRole::titleMedium);
    m_heading->setObjectName(QStringLiteral("titre-alertes"));
    headerLayout->addWidget(m_heading);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("recherche-stock"));
    m_search->setPlaceholderText(QStringLiteral("Rechercher un produit"));
    m_search->setAccessibleName(QStringLiteral("Rechercher un produit"));
    m_search->addAction(appIcon(AppIcon::search, AppColors::onSurfaceVariant), QLineEdit::LeadingPosition);
    connect(m_search, &QLineEdit::textChanged, this, [this] { renderList(); });
    m_searchRow = new LigneBornee(m_search);
    headerLayout->addWidget(m_searchRow);
    m_chipsRow = new QWidget;
    auto* chips = new QHBoxLayout(m_chipsRow);
    chips->setContentsMargins(0, 0, 0, 0);
    // This order must match the values of FiltreStock: renderList() checks chip i when int(actif)
    // == i, and writes the three texts by index.
    const QList<QPair<FiltreStock, QString>> filters { { FiltreStock::tous, QStringLiteral("filtre-tous") },
        { FiltreStock::bas, QStringLiteral("filtre-bas") },
        { FiltreStock::epuises, QStringLiteral("filtre-epuises") } };
    for (const auto& [filtre, name] : filters) {
        auto* chip = new QPushButton;
        chip->setObjectName(name);
        chip->setCheckable(true);
        chip->setProperty("variant", QStringLiteral("chip"));
        connect(chip, &QPushButton::clicked, this, [this, filtre = filtre] { choisirFiltre(filtre); });
        chips->addWidget(chip);
        m_chips.append(chip);
    }
    chips->addStretch(1);
    headerLayout->addWidget(m_chipsRow);
    m_offline = styledLabel(QStringLiteral("Hors ligne — estimation à partir du catalogue en cache."),
        TextRole::bodySmall, AppColors::offline);
    m_offline->setObjectName(QStringLiteral("estimation-hors-ligne"));
    headerLayout->addWidget(m_offline);
    m_empty = styledLabel(QString(), TextRole::bodyMedium, AppColors::onSurfaceVariant);
    m_empty->setObjectName(QStringLiteral("stock-vide"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setContentsMargins(0, 24, 0, 0);
    headerLayout->addWidget(m_empty);

    ListeEnColonnes::Options options;
    options.header = header;
    options.padding = QMargins(16, 16, 16, 16);
    options.spacing = 8;
    options.minColumn = 360;
    m_lineMeasures = std::make_shared<StockLineMeasures>();
    // The index is checked because m_affiches can be shorter than the list's former count. The
    // cast skips the blank widget that the builder below returns for an index out of range.
    options.refill = [this](QWidget* item, int i) {
        if (auto* ligne = qobject_cast<LigneStock*>(item); ligne && i < m_affiches.size())
            ligne->montrer(m_affiches.at(i));
    };
    m_list = new ListeEnColonnes(
        0,
        [this](int i) -> QWidget* {
            if (i >= m_affiches.size())
                return new QWidget;
            return new LigneStock(
                m_affiches.at(i), [this](const Product& product) { openProductStock(product); }, m_lineMeasures);
        },
        options);
    m_list->setObjectName(QStringLiteral("liste-stock"));

    auto* spinnerPage = new QWidget;
    auto* spinnerLayout = new QVBoxLayout(spinnerPage);
    spinnerLayout->addWidget(new BusyIndicator(32, AppColors::primary), 0, Qt::AlignCenter);
    m_stack = new QStackedLayout;
    // Page 0 is the spinner and page 1 the list; render() selects them by these numbers.
    m_stack->addWidget(spinnerPage);
    m_stack->addWidget(m_list);
    layout->addLayout(m_stack, 1);

    auto* menu = new MenuPrincipal(container, QVariant::fromValue(m_shop), SectionMenu::stock);
    menu->setOnReturn([this] { load(); });
    layout->addWidget(menu);

    render();
    // Waits for the event loop, so both tasks start after the constructor has returned and their
    // signals can be connected first.
    QTimer::singleShot(0, this, [this] {
        checkShopCount();
        load();
    });
}

// An empty catalogue beside a non-empty low-stock list contradicts it, so it counts as not known:
// the lists then fall back to m_lowStock and a refresh is due. Empty with nothing low is accepted
// as a shop without products.
bool StockOverviewScreen::catalogueConnu() const
{
    return m_catalogue && (!m_catalogue->isEmpty() || m_lowStock.isEmpty());
}

// The user's choice wins. Without one, "Stock bas" is active while something is low or the
// catalogue has not been read; a catalogue of 40 products with none low opens on "Tous".
StockOverviewScreen::FiltreStock StockOverviewScreen::filtreActif() const
{
    if (m_filtre)
        return *m_filtre;
    return !m_lowStock.isEmpty() || !m_catalogue ? FiltreStock::bas : FiltreStock::tous;
}

void StockOverviewScreen::choisirFiltre(FiltreStock filtre)
{
    // The choice outlasts later loads, since load() does not reset it. Rendering also checks the
    // chip again when the user clicks the one already active, which the click has just unchecked.
    m_filtre = filtre;
    render();
}

QList<Product> StockOverviewScreen::epuises() const
{
    QList<Product> out;
    std::copy_if(sourceDesEpuises().cbegin(), sourceDesEpuises().cend(), std::back_inserter(out), produitEpuise);
    return out;
}

// Returns a reference to a member, so that callers taking cbegin() and cend() in two calls get
// iterators of the same list.
const QList<Product>& StockOverviewScreen::sourceDesEpuises() const
{
    return catalogueConnu() ? *m_catalogue : m_lowStock;
}

QList<Product> StockOverviewScreen::produitsAffiches() const
{
    return shownList().toList();
}

// Assigning a QList shares its data, so only the "Épuisés" case builds a new list. "Tous" shows
// the low-stock products while the catalogue is not known.
ProductList StockOverviewScreen::shownList() const
{
    QList<Product> source;
    switch (filtreActif()) {
    case FiltreStock::epuises:
        source = epuises();
        break;
    case FiltreStock::bas:
        source = m_lowStock;
        break;
    case FiltreStock::tous:
        source = catalogueConnu() ? *m_catalogue : m_lowStock;
        break;
    }
    // Read in place among the source: a keystroke copies none of the thousands of products it finds.
    return productsMatchingSearch(source, m_search->text());
}

QCoro::Task<> StockOverviewScreen::load()
{
    const ScreenGuard guard(this);
    m_loading = true;
    render();
    // The estimate from the device's copy first: the database answers in order, and it gives the first rows.
    auto chargement = std::make_shared<Chargement>();
    // The task starts at once and is kept, because the failure path below waits for it. The next
    // two calls are not awaited: they render by themselves when they finish. Loads can overlap, so
    // each has its own Chargement.
    auto estimation = estimer(chargement);
    chargerNonEnvoyes();
    rafraichirCatalogue();

    bool failed = false;
    QList<Product> serverList;
    try {
        auto asking = m_container.read(inventoryRepositoryProvider).listLowStock(m_shop.id);
        serverList = co_await guard(asking);
    } catch (const std::exception&) {
        failed = true;
    }
    if (!failed) {
        // Set before the next wait: an estimate that finishes while the pending changes are being
        // applied must not replace the server's list.
        chargement->serveurARepondu = true;
        auto correcting = avecLesGestesEnAttente(serverList);
        const QList<Product> corrected = co_await guard(correcting);
        m_lowStock = corrected;
        m_estimationHorsLigne = false;
    } else {
        // The estimate may still be running when the request fails. If the cache could not be read
        // either, the previous m_lowStock stays on screen.
        co_await guard(estimation);
        if (chargement->estimation)
            m_lowStock = *chargement->estimation;
        m_estimationHorsLigne = true;
    }
    m_loading = false;
    render();
    // Sent on both paths after the last render; the catalogue refresh and the unsent count may
    // still be running.
    emit chargementTermine();
}

// Shows the estimate only while the server has not answered. It is stored in chargement in any
// case, so that load() can use it if the request fails.
QCoro::Task<> StockOverviewScreen::estimer(std::shared_ptr<Chargement> chargement)
{
    const ScreenGuard guard(this);
    auto reading = alerteDepuisLeCache();
    chargement->estimation = co_await guard(reading);
    if (chargement->serveurARepondu || !chargement->estimation)
        co_return;
    // An empty estimate over a catalogue not read yet would only hide the spinner.
    if (chargement->estimation->isEmpty() && (!m_catalogue || m_catalogue->isEmpty()))
        co_return;
    m_lowStock = *chargement->estimation;
    // Shows the list and enables the refresh button while the server request is still under way.
    m_loading = false;
    render();
}

// Besides returning the low products, it stores the whole catalogue in m_catalogue, which
// estimer() tests right after and which makes the search and filters appear. None means that the
// read failed, not that nothing is low.
QCoro::Task<std::optional<QList<Product>>> StockOverviewScreen::alerteDepuisLeCache()
{
    const ScreenGuard guard(this);
    QList<Product> products;
    try {
        auto reading = m_container.read(catalogRepositoryProvider).localProducts(m_shop.id);
        products = co_await guard(reading);
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
    m_catalogue = products;
    render();
    QList<Product> low;
    for (const Product& p : products) {
        if (p.isLowStock())
            low.append(p);
    }
    co_return low;
}

QCoro::Task<> StockOverviewScreen::rafraichirCatalogue()
{
    const ScreenGuard guard(this);
    Clock& clock = clockOf(m_container);
    // Due when the catalogue is not known, when no refresh has succeeded on this screen yet, or
    // when the last one is at least rafraichissementCatalogueMs old. Other loads skip the
    // download.
    const bool due = !catalogueConnu() || !m_dernierRafraichissement
        || m_dernierRafraichissement->msecsTo(clock.now()) >= rafraichissementCatalogueMs;
    if (!due)
        co_return;
    CatalogRepository& catalog = m_container.read(catalogRepositoryProvider);
    const QString shopId = m_shop.id;
    try {
        auto refreshing = catalog.refreshFromBackend(shopId);
        co_await guard(refreshing);
        auto reading = catalog.localProducts(shopId);
        const QList<Product> products = co_await guard(reading);
        // Recorded only after both the refresh and the read back succeeded: a failure keeps the
        // former catalogue and leaves the refresh due at the next load.
        m_dernierRafraichissement = clock.now();
        m_catalogue = products;
        render();
    } catch (const std::exception&) {
    }
}

// Corrects the server's low-stock list with changes it has not received. For a product with a
// pending change the device's copy decides, both to remove it from the list and to add it; the
// others stay as the server sent them.
QCoro::Task<QList<Product>> StockOverviewScreen::avecLesGestesEnAttente(QList<Product> serverList)
{
    const ScreenGuard guard(this);
    CatalogRepository& catalog = m_container.read(catalogRepositoryProvider);
    const QString shopId = m_shop.id;
    try {
        auto pendingReading = catalog.produitsAvecGesteEnAttente(shopId);
        const QSet<QString> pending = co_await guard(pendingReading);
        if (pending.isEmpty())
            co_return serverList;
        auto reading = catalog.localProducts(shopId, true);
        const QList<Product> local = co_await guard(reading);
        QHash<QString, Product> byId;
        for (const Product& p : local)
            byId.insert(p.id, p);
        QList<Product> out;
        QSet<QString> seen;
        for (const Product& p : serverList) {
            seen.insert(p.id);
            // With a minimum of 5, the server may list a product at 3 while a pending entry of 10
            // brings the device's copy to 13: it is left out. A pending product without a local
            // copy keeps the server's version.
            if (!pending.contains(p.id) || !byId.contains(p.id)) {
                out.append(p);
            } else if (basEnStock(byId.value(p.id))) {
                out.append(byId.value(p.id));
            }
        }
        // In the order of the device's catalogue, so that the list reads the same at each load.
        for (const Product& p : local) {
            // The opposite case: the server has 8 for a minimum of 5, but a pending loss of 4
            // leaves 4 on the device, so the product is added. seen prevents a second line for one
            // the server already listed.
            if (pending.contains(p.id) && !seen.contains(p.id) && basEnStock(p))
                out.append(p);
        }
        co_return out;
    } catch (const std::exception&) {
        // If the local reads fail, the server's list is still shown, without the correction.
        co_return serverList;
    }
}

QCoro::Task<> StockOverviewScreen::checkShopCount()
{
    const ScreenGuard guard(this);
    try {
        auto reading = m_container.read(shopRepositoryProvider).localShops();
        const QList<Shop> shops = co_await guard(reading);
        m_plusieursBoutiques = shops.size() > 1;
        render();
    } catch (const std::exception&) {
    }
    // Sent even when the read failed; the transfer tile then stays as it was.
    emit shopsCounted();
}

QCoro::Task<> StockOverviewScreen::chargerNonEnvoyes()
{
    const ScreenGuard guard(this);
    try {
        auto reading = m_container.read(inventoryRepositoryProvider).mouvementsNonEnvoyes(m_shop.id);
        const MouvementsNonEnvoyes summary = co_await guard(reading);
        // render() rebuilds the banner, so it runs only when the summary differs. A failed read
        // keeps the former summary.
        const bool changed = !(summary == m_nonEnvoyes);
        m_nonEnvoyes = summary;
        if (changed)
            render();
    } catch (const std::exception&) {
    }
}

// Takes charge of screen: without a navigator nothing would own it, so it is deleted here. The
// list is loaded again on return, because the opened screen may have changed the stock.
QCoro::Task<> StockOverviewScreen::ouvrir(QWidget* screen)
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator) {
        delete screen;
        co_return;
    }
    const ScreenGuard guard(this);
    auto opening = navigator->push(screen);
    co_await guard(opening);
    load();
}

void StockOverviewScreen::openProductStock(const Product& product)
{
    ouvrir(new ProductStockScreen(m_container, m_shop, product));
}

QCoro::Task<> StockOverviewScreen::openGuidedInventory()
{
    const ScreenGuard guard(this);
    // The right to correct is checked before the screen is created, so a refusal leaves nothing to
    // delete.
    auto checking = verifierLeDroitDeCorriger(this, refusDeCorriger(m_container));
    const bool allowed = co_await guard(checking);
    if (allowed)
        ouvrir(new GuidedInventoryScreen(m_container, m_shop));
}

void StockOverviewScreen::openHistory()
{
    ouvrir(new StockHistoryScreen(m_container, m_shop));
}

void StockOverviewScreen::openStockTransfer()
{
    ouvrir(new StockTransferScreen(m_container, m_shop));
}

void StockOverviewScreen::render()
{
    m_refresh->setEnabled(!m_loading);
    m_stack->setCurrentIndex(m_loading ? 0 : 1);
    renderHeader();
    renderList();
}

void StockOverviewScreen::renderHeader()
{
    // The banner is replaced at each render. deleteLater() is needed because the render can be
    // reached from the banner's own callback, while its code is still running.
    if (m_banner) {
        m_bannerHolder->removeWidget(m_banner);
        m_banner->deleteLater();
        m_banner = nullptr;
    }
    if (m_nonEnvoyes.nombre > 0) {
        // The banner calls back after a wait, by which time this screen may be gone; the QPointer
        // is then null.
        QPointer<StockOverviewScreen> self(this);
        m_banner = new UnsentStockBanner(m_container, m_nonEnvoyes, m_shop.id, [self] {
            if (self)
                self->chargerNonEnvoyes();
        });
        m_bannerHolder->addWidget(m_banner);
        m_banner->show();
    }
    m_transferTile->setVisible(m_plusieursBoutiques);

    // The heading stands in for the search and the filters until the catalogue has been read; an
    // empty one counts as read here.
    const bool catalogueLu = m_catalogue.has_value();
    m_heading->setVisible(!catalogueLu);
    m_searchRow->setVisible(catalogueLu);
    m_chipsRow->setVisible(catalogueLu);
    m_offline->setVisible(m_estimationHorsLigne);
}

void StockOverviewScreen::renderList()
{
    const FiltreStock actif = filtreActif();
    // The counts ignore the search text: typing narrows the list, not the numbers on the chips.
    m_chips[0]->setText(catalogueConnu()
            ? QStringLiteral("Tous (") + QString::number(m_catalogue->size()) + QLatin1Char(')')
            : QStringLiteral("Tous"));
    m_chips[1]->setText(QStringLiteral("Stock bas (") + QString::number(m_lowStock.size()) + QLatin1Char(')'));
    // Counted, not copied: the count is redrawn at every keystroke.
    const auto nombreDEpuises = std::count_if(sourceDesEpuises().cbegin(), sourceDesEpuises().cend(), produitEpuise);
    m_chips[2]->setText(QStringLiteral("Épuisés (") + QString::number(nombreDEpuises) + QLatin1Char(')'));
    // setChecked() does not emit clicked, so this does not call choisirFiltre() again.
    for (int i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setChecked(int(actif) == i);

    // Must come before setItemCount(), whose builder and refill callbacks read m_affiches by
    // index.
    m_affiches = shownList();
    if (m_affiches.isEmpty()) {
        // A search without a match is reported first, whatever the filter; the other messages are
        // for a blank search.
        m_empty->setText(!m_search->text().trimmed().isEmpty()
                ? QStringLiteral("Aucun produit ne correspond à cette recherche.")
                : actif == FiltreStock::epuises ? QStringLiteral("Aucun produit épuisé.")
                : actif == FiltreStock::bas     ? QStringLiteral("Aucun produit sous son seuil minimum.")
                                                : QStringLiteral("Aucun produit dans le catalogue."));
    }
    m_empty->setVisible(m_affiches.isEmpty());
    m_list->setItemCount(int(m_affiches.size()));
}

#include "moc_stock_overview_screen.cpp"
