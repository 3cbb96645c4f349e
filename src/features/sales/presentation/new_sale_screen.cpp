#include "features/sales/presentation/new_sale_screen.h"

#include "core/providers/core_providers.h"
#include "core/time/clock.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "design/app_typography.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/catalog/data/catalog_repository.h"
#include "features/catalog/data/copie_des_produits.h"
#include "features/catalog/data/custom_unit_repository.h"
#include "features/catalog/domain/custom_unit_registry.h"
#include "features/catalog/domain/rayons.h"
#include "features/sales/data/cash_session_providers.h"
#include "features/sales/presentation/cash_session_screen.h"
#include "features/sales/presentation/counter_cart_pane.h"
#include "features/sales/presentation/counter_chip_row.h"
#include "features/sales/presentation/counter_dialogs.h"
#include "features/sales/presentation/counter_product_grid.h"
#include "features/sales/presentation/counter_product_tile.h"
#include "features/sales/presentation/receipt_screen.h"
#include "features/sales/presentation/till_closed_banner.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/capture_de_douchette.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/relecture_automatique.h"

#include <QCoroFuture>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent>
#include <algorithm>
#include <utility>

namespace {

SnackBar snackBar(const QString& text, int durationMs = 4000)
{
    SnackBar bar;
    bar.message = text;
    bar.durationMs = durationMs;
    return bar;
}

QLabel* texteNewSale(const QString& text, const QString& name = {})
{
    auto* label = new QLabel(text);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

} // namespace

NewSaleScreen::NewSaleScreen(ProviderContainer& container, Shop shop, QWidget* parent)
    : QWidget(parent), m_container(container), m_shop(std::move(shop)), m_detecteur(clockOf(container))
{
    setObjectName(QStringLiteral("new-sale-screen"));
    Clock& clock = clockOf(container);
    m_scanDebounce = clock.createTimer(this);
    m_scanDebounce->setSingleShot(true);
    connect(m_scanDebounce, &ClockTimer::timeout, this, [this] {
        const QString text = m_search->text();
        setQuery(text);
        if (m_scanPending)
            ajouterSiCestUnCode(text);
    });
    // Every 300 s while in front and on top, and at once when the application comes back to the front.
    m_relecture = new RelectureAutomatique([this] { rafraichirSiRegarde(); },
        [this] { return Navigator::estRegarde(this); }, clock, refreshIntervalMs, this);
    m_undoTimer = clock.createTimer(this);
    m_undoTimer->setSingleShot(true);
    connect(m_undoTimer, &ClockTimer::timeout, this, [this] {
        if (Navigator* navigator = Navigator::of(this))
            navigator->hideCurrentSnackBar();
    });
    m_confirmationTimer = clock.createTimer(this);
    m_confirmationTimer->setSingleShot(true);
    connect(m_confirmationTimer, &ClockTimer::timeout, this, [this] { m_confirmation->hide(); });
    m_receiptOpener = [](QWidget* counter, Shop shop, ReceiptData receipt) -> QCoro::Task<> {
        Navigator* navigator = Navigator::of(counter);
        if (!navigator)
            co_return;
        ProviderContainer& container = static_cast<NewSaleScreen*>(counter)->m_container;
        auto opening = navigator->push(new ReceiptScreen(container, std::move(shop), std::move(receipt)));
        co_await std::move(opening);
    };
    m_checkout = new CounterCheckout(container, m_shop, m_cart, this);
    // The counter is ready for the next customer as soon as the sale is queued, and its stock follows the sale
    // now and again once the sending pass has run.
    connect(m_checkout, &CounterCheckout::saleRecorded, this, [this] {
        resetCounter();
        pretAScanner();
        loadProducts();
    });
    connect(m_checkout, &CounterCheckout::sendingEnded, this, [this] { loadProducts(); });

    auto* layout = colonneDEcran(this);
    auto* appBar = new AppBar(QStringLiteral("Nouvelle vente"));
    layout->addWidget(appBar);

    m_stale = texteNewSale(
        QStringLiteral("Déclinaisons non synchronisées : les tailles et leur stock peuvent être périmés. "
                       "Réessayez quand la connexion sera meilleure."),
        QStringLiteral("declinaisons-indisponibles"));
    static_cast<QLabel*>(m_stale)->setWordWrap(true);
    m_stale->setStyleSheet(QStringLiteral("background:%1; color:%2; padding:8px; border-radius:8px;")
                               .arg(AppColors::tertiaryContainer.name(), AppColors::onTertiaryContainer.name()));
    m_stale->hide();
    layout->addWidget(m_stale);
    m_tillBanner = new TillClosedBanner([this] { openTill(); });
    m_tillBanner->hide();
    layout->addWidget(m_tillBanner);

    m_body = colonneDuCorps(layout);
    m_loadingLabel = texteNewSale(QStringLiteral("Chargement…"), QStringLiteral("chargement"));
    m_loadingLabel->setAlignment(Qt::AlignCenter);
    m_body->addWidget(m_loadingLabel);
    m_emptyCatalogue = texteNewSale(
        QStringLiteral("Aucun produit dans le catalogue. Ajoutez d'abord un produit pour pouvoir vendre."));
    m_emptyCatalogue->setAlignment(Qt::AlignCenter);
    m_emptyCatalogue->setWordWrap(true);
    m_body->addWidget(m_emptyCatalogue);

    m_main = new QWidget;
    m_panes = new QBoxLayout(QBoxLayout::LeftToRight, m_main);
    m_panes->setContentsMargins(0, 0, 0, 0);
    m_panes->setSpacing(0);
    m_productPane = new QWidget;
    m_productPane->setObjectName(QStringLiteral("product-area"));
    auto* productLayout = new QVBoxLayout(m_productPane);
    productLayout->setContentsMargins(8, 8, 8, 8);
    m_frequentRow = new CounterChipRow(QStringLiteral("frequent-products-list"));
    productLayout->addWidget(m_frequentRow);
    m_rayonRow = new CounterChipRow(QStringLiteral("rayon-chips"));
    productLayout->addWidget(m_rayonRow);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("recherche-produit"));
    m_search->setPlaceholderText(QStringLiteral("Rechercher ou scanner un produit"));
    m_search->setAccessibleName(QStringLiteral("Rechercher ou scanner un produit"));
    m_search->addAction(appIcon(AppIcon::search, AppColors::onSurfaceVariant), QLineEdit::LeadingPosition);
    QAction* clear
        = m_search->addAction(appIcon(AppIcon::close, AppColors::onSurfaceVariant), QLineEdit::TrailingPosition);
    clear->setToolTip(QStringLiteral("Effacer la recherche"));
    clear->setVisible(false);
    connect(clear, &QAction::triggered, this, [this] { m_search->clear(); });
    connect(m_search, &QLineEdit::textChanged, this, [this, clear](const QString& text) {
        surTexteChange(text);
        clear->setVisible(!text.isEmpty());
    });
    connect(m_search, &QLineEdit::returnPressed, this, [this] { ajouterSiCestUnCode(m_search->text()); });
    // A burst typed while another control has the focus (or none has) is read here all the same.
    new CaptureDeDouchette(
        this, m_search, [this](const QString& code) { lireCodeDeLaDouchette(code); }, clock);
    productLayout->addWidget(m_search);
    m_hint = texteNewSale(QStringLiteral("Toucher : ajouter 1 · Appui long : choisir la quantité"));
    productLayout->addWidget(m_hint);
    m_grid = new CounterProductGrid(
        [this](int i) -> QWidget* {
            // The list may have changed since the grid last counted it: a stale position builds nothing.
            const QList<int>& shown = filteredProducts();
            return i < shown.size() ? tuileProduit(m_products->at(shown.at(i))) : new QWidget;
        },
        tileHeight);
    m_grid->setObjectName(QStringLiteral("product-list"));
    productLayout->addWidget(m_grid, 1);
    m_noMatch = new QWidget;
    m_noMatch->setObjectName(QStringLiteral("aucun-produit-trouve"));
    auto* noMatchLayout = new QHBoxLayout(m_noMatch);
    noMatchLayout->addStretch();
    auto* noMatchIcon = new QLabel;
    noMatchIcon->setPixmap(appIcon(AppIcon::searchOff, AppColors::onSurfaceVariant).pixmap(24, 24));
    noMatchLayout->addWidget(noMatchIcon);
    noMatchLayout->addWidget(texteNewSale(QStringLiteral("Aucun produit ne correspond à cette recherche.")));
    noMatchLayout->addStretch();
    m_noMatch->hide();
    productLayout->addWidget(m_noMatch, 1);

    m_cartPane = buildCartPane();
    m_divider = new QFrame;
    m_divider->setFixedWidth(1);
    m_divider->setStyleSheet(QStringLiteral("background:%1;").arg(AppColors::outlineVariant.name()));
    m_panes->addWidget(m_productPane, 3);
    m_panes->addWidget(m_divider);
    m_panes->addWidget(m_cartPane, 2);
    m_body->addWidget(m_main, 1);

    layout->addWidget(buildSaleBar(appBar));

    // The confirmation floats under the app bar and lets clicks through.
    m_confirmation = texteNewSale(QString(), QStringLiteral("confirmation-ajout"));
    m_confirmation->setParent(this);
    m_confirmation->setAlignment(Qt::AlignCenter);
    m_confirmation->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_confirmation->setStyleSheet(QStringLiteral("background:%1; color:%2; border-radius:24px; padding:12px;")
                                      .arg(AppColors::inverseSurface.name(), AppColors::onInverseSurface.name()));
    m_confirmation->hide();

    render();
    m_relecture->demarrer();
    m_container.listen<int>(syncTickProvider, this, [this](const int&, const int&) { loadProducts(); });
    // From the event loop: loads that end without waiting must not finish inside the constructor.
    QTimer::singleShot(0, this, [this] {
        loadProducts();
        loadTillState();
        loadHeldCartCount();
        loadCustomUnits();
        loadFrequentProducts();
    });
}

NewSaleScreen::~NewSaleScreen() = default;

// Loading

QCoro::Task<> NewSaleScreen::loadProducts()
{
    QPointer<NewSaleScreen> self(this);
    const QString shopId = m_shop.id;
    CatalogRepository& catalog = m_container.read(catalogRepositoryProvider);
    try {
        auto reading = catalog.localProductsToSearch(shopId);
        ProduitsCherchables local = co_await std::move(reading);
        if (!self)
            co_return;
        auto variantsReading = lireVariantes(shopId);
        QList<ProductVariant> variants = co_await std::move(variantsReading);
        if (!self)
            co_return;
        if (!local.produits.isEmpty()) {
            auto setting = setProducts(std::move(local), std::move(variants));
            co_await std::move(setting);
        }
    } catch (...) {
    }
    if (!self)
        co_return;
    try {
        auto refreshing = catalog.refreshFromBackend(shopId);
        CatalogRefresh refresh = co_await std::move(refreshing);
        if (!self)
            co_return;
        // The products the refresh left, with the copy that searches them (the same list, not read again).
        auto reading = catalog.localProductsToSearch(shopId);
        ProduitsCherchables local = co_await std::move(reading);
        if (!self)
            co_return;
        auto variantsReading = lireVariantes(shopId);
        QList<ProductVariant> variants = co_await std::move(variantsReading);
        if (!self)
            co_return;
        m_variantsStale = refresh.variantsStale;
        auto setting = setProducts(std::move(local), std::move(variants));
        co_await std::move(setting);
        if (!self)
            co_return;
        loadFrequentProducts();
    } catch (...) {
    }
    if (!self)
        co_return;
    if (m_loading) {
        m_loading = false;
        render();
    }
    emit productsLoaded();
}

QCoro::Task<QList<ProductVariant>> NewSaleScreen::lireVariantes(QString shopId)
{
    QPointer<NewSaleScreen> self(this);
    const QList<ProductVariant> current = *m_variants;
    try {
        auto reading = m_container.read(catalogRepositoryProvider).localVariantsOfShop(shopId);
        co_return co_await std::move(reading);
    } catch (...) {
    }
    co_return self ? *m_variants : current;
}

QCoro::Task<> NewSaleScreen::loadTillState()
{
    QPointer<NewSaleScreen> self(this);
    CashSessionRepository& tills = m_container.read(cashSessionRepositoryProvider);
    // Read before any wait: the screen may close while it reads.
    const QString shopId = m_shop.id;
    bool openLocally = false;
    try {
        auto reading = tills.localOpenSession(shopId);
        if (co_await std::move(reading)) {
            openLocally = true;
            if (self && m_tillClosed) {
                m_tillClosed = false;
                render();
            }
        }
    } catch (...) {
    }
    if (!self)
        co_return;
    bool closed = !openLocally;
    try {
        auto fetching = tills.fetchCurrent(shopId, false);
        co_await std::move(fetching);
        auto again = tills.localOpenSession(shopId);
        closed = !(co_await std::move(again));
    } catch (...) {
    }
    if (!self)
        co_return;
    m_tillClosed = closed;
    render();
    emit tillStateLoaded();
}

QCoro::Task<> NewSaleScreen::loadFrequentProducts()
{
    QPointer<NewSaleScreen> self(this);
    try {
        auto reading = m_container.read(catalogRepositoryProvider).frequentProducts(m_shop.id);
        QList<Product> frequent = co_await std::move(reading);
        if (!self)
            co_return;
        m_frequentProducts = std::move(frequent);
        renderHeaders();
    } catch (...) {
    }
}

QCoro::Task<> NewSaleScreen::loadCustomUnits()
{
    QPointer<NewSaleScreen> self(this);
    try {
        auto reading = m_container.read(customUnitRepositoryProvider).listCustomUnits(m_shop.organizationId);
        const QList<CustomUnit> units = co_await std::move(reading);
        registerCustomUnits(units);
        if (self)
            renderProducts();
    } catch (...) {
    }
}

QCoro::Task<> NewSaleScreen::openTill()
{
    QPointer<NewSaleScreen> self(this);
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    auto opening = navigator->push(new CashSessionScreen(m_container, m_shop.id, m_shop.currency));
    co_await std::move(opening);
    if (!self)
        co_return;
    auto reloading = loadTillState();
    co_await std::move(reloading);
}

void NewSaleScreen::rafraichirSiRegarde()
{
    loadProducts();
    loadTillState();
}

void NewSaleScreen::didChangeAppLifecycleState(Qt::ApplicationState state)
{
    m_relecture->surEtatApplication(state);
}

// Catalogue

namespace {

QString rayonDe(const Product& product)
{
    return product.category.value_or(QString()).trimmed();
}

QStringList rayonsDe(const QList<Product>& products)
{
    QSet<QString> found;
    for (const Product& product : products) {
        const QString rayon = rayonDe(product);
        if (!rayon.isEmpty())
            found.insert(rayon);
    }
    QStringList rayons(found.cbegin(), found.cend());
    std::sort(rayons.begin(), rayons.end());
    return rayons;
}

// What a new catalogue changes at the counter, worked out away from the interface: comparing 100,000 products
// and indexing their codes takes a good part of a second.
struct CataloguePrepare
{
    bool change = false;
    std::shared_ptr<const IndexDesCodes> index;
    QStringList rayons;
};

} // namespace

QCoro::Task<> NewSaleScreen::setProducts(ProduitsCherchables products, QList<ProductVariant> variants)
{
    QPointer<NewSaleScreen> self(this);
    const quint64 demande = ++m_catalogueDemande;
    auto nouveaux = std::make_shared<const QList<Product>>(std::move(products.produits));
    auto nouvelles = std::make_shared<const QList<ProductVariant>>(std::move(variants));
    QFuture<CataloguePrepare> preparing
        = QtConcurrent::run([nouveaux, nouvelles, courants = m_products, courantes = m_variants] {
              CataloguePrepare prepare;
              // The same catalogue read again (the refresh after the local read, most often) keeps its index.
              prepare.change = *nouveaux != *courants || *nouvelles != *courantes;
              if (prepare.change) {
                  prepare.index = std::make_shared<const IndexDesCodes>(*nouveaux, *nouvelles);
                  prepare.rayons = rayonsDe(*nouveaux);
              }
              return prepare;
          });
    CataloguePrepare prepare = co_await std::move(preparing);
    // A later catalogue supersedes this one.
    if (!self || demande != m_catalogueDemande)
        co_return;
    m_loading = false;
    // Equal products in the same order: the positions the new copy finds are those of the shown list.
    m_copie = std::move(products.copie);
    if (prepare.change) {
        auto anciens = std::exchange(m_products, std::move(nouveaux));
        auto anciennes = std::exchange(m_variants, std::move(nouvelles));
        auto ancien = std::exchange(m_codeIndex, std::move(prepare.index));
        m_filteredFrom.reset();
        m_rayons = std::move(prepare.rayons);
        m_rayonsFrom = m_products;
        m_cart.setCatalogue(m_products);
        // The previous catalogue is let go on another thread too: freeing 100,000 products takes time as well.
        QThreadPool::globalInstance()->start(
            [anciens = std::move(anciens), anciennes = std::move(anciennes), ancien = std::move(ancien)]() mutable {
                ancien.reset();
                anciennes.reset();
                anciens.reset();
            });
    }
    render();
}

const QStringList& NewSaleScreen::rayons()
{
    if (m_rayonsFrom != m_products) {
        m_rayons = rayonsDe(*m_products);
        m_rayonsFrom = m_products;
    }
    return m_rayons;
}

std::optional<QString> NewSaleScreen::rayonActif()
{
    if (m_selectedRayon && rayons().contains(*m_selectedRayon))
        return m_selectedRayon;
    return std::nullopt;
}

const QList<int>& NewSaleScreen::filteredProducts()
{
    const std::optional<QString> rayon = rayonActif();
    if (m_filteredValid && m_filteredFrom == m_products && m_filteredQuery == m_query && m_filteredRayon == rayon)
        return m_filtered;
    // Positions rather than copies, searched through the copy's folded texts.
    const QString query = m_query.trimmed();
    m_filtered.clear();
    if (!query.isEmpty() && m_copie) {
        m_filtered = m_copie->chercherParmiLesActifs(query);
    } else if (query.isEmpty()) {
        m_filtered.reserve(m_products->size());
        for (int i = 0; i < m_products->size(); ++i)
            m_filtered.append(i);
    }
    if (rayon)
        m_filtered.removeIf([this, &rayon](int i) { return rayonDe(m_products->at(i)) != *rayon; });
    m_filteredFrom = m_products;
    m_filteredQuery = m_query;
    m_filteredRayon = rayon;
    m_filteredValid = true;
    m_filteredChanged = true;
    return m_filtered;
}

const IndexDesCodes& NewSaleScreen::index()
{
    if (!m_codeIndex)
        m_codeIndex = std::make_shared<const IndexDesCodes>(*m_products, *m_variants);
    return *m_codeIndex;
}

void NewSaleScreen::setQuery(const QString& query)
{
    if (m_query == query)
        return;
    m_query = query;
    renderHeaders();
    renderProducts();
}

void NewSaleScreen::surTexteChange(const QString& text)
{
    m_scanDebounce->stop();
    const bool scan = m_detecteur.texteChange(text);
    if (m_detecteur.rapide() && m_detecteur.serie() >= 2) {
        m_scanPending = scan;
        m_scanDebounce->start(scanDebounceMs);
        return;
    }
    // A key that may open a scanner's burst filters once the burst's interval has passed without another: a
    // scan never filters and redraws the whole list for its first digit.
    if (m_detecteur.serie() == 1) {
        m_scanPending = scan;
        m_scanDebounce->start(DetecteurDeDouchette::kIntervalleMaxMs);
        return;
    }
    setQuery(text);
    if (scan)
        ajouterSiCestUnCode(text);
}

QCoro::Task<> NewSaleScreen::ajouterSiCestUnCode(QString text)
{
    m_scanDebounce->stop();
    if (panierFige())
        co_return;
    const QString code = text.trimmed();
    if (code.isEmpty() || !index().contient(code))
        co_return;
    m_detecteur.reinitialiser();
    {
        const QSignalBlocker blocker(m_search);
        m_search->clear();
    }
    setQuery(QString());
    auto handling = traiterCodeLu(code);
    co_await std::move(handling);
}

void NewSaleScreen::lireCodeDeLaDouchette(const QString& code)
{
    if (panierFige())
        return;
    m_scanDebounce->stop();
    if (index().contient(code.trimmed())) {
        ajouterSiCestUnCode(code);
        return;
    }
    // A code that nothing carries filters the list, as it does when read in the field.
    m_detecteur.reinitialiser();
    m_search->setText(code);
}

QCoro::Task<> NewSaleScreen::traiterCodeLu(QString code)
{
    QPointer<NewSaleScreen> self(this);
    if (const std::optional<CodeDeRayon> rayon = lireCodeDeRayon(code)) {
        showSnack(phraseDePanneau(*rayon));
        co_return;
    }
    const QList<CodeTrouve> hits = index().trouver(code);
    std::optional<CodeTrouve> hit;
    if (hits.size() == 1)
        hit = hits.first();
    else if (hits.size() > 1) {
        auto resolving = resolveAmbiguousBarcode(code, hits);
        hit = co_await std::move(resolving);
    }
    if (interrompu(self) || !hit)
        co_return;
    auto adding = hit->variante ? addVariantDirectly(hit->produit, *hit->variante)
        : hit->partie           ? addPartDirectly(hit->produit, *hit->partie)
                                : addOneDirectly(hit->produit);
    co_await std::move(adding);
}

QCoro::Task<std::optional<CodeTrouve>> NewSaleScreen::resolveAmbiguousBarcode(QString code, QList<CodeTrouve> hits)
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return std::nullopt;
    QStringList choices;
    for (const CodeTrouve& hit : hits)
        choices.append(hit.libelle());
    auto asking = navigator->showDialog(new SharedCodeDialog(code, choices));
    const QVariant chosen = co_await std::move(asking);
    if (!chosen.isValid())
        co_return std::nullopt;
    co_return hits.value(chosen.toInt());
}

void NewSaleScreen::showSnack(const QString& text, int durationMs, bool replace)
{
    if (Navigator* navigator = Navigator::of(this)) {
        if (replace)
            navigator->hideCurrentSnackBar();
        navigator->showSnackBar(snackBar(text, durationMs));
    }
}

void NewSaleScreen::pretAScanner()
{
    m_search->clear();
    m_detecteur.reinitialiser();
    m_search->setFocus();
}

// Display

QString NewSaleScreen::productListSubtitleSuffix(const Product& product)
{
    return counterStockLine(product);
}

bool NewSaleScreen::isStacked() const
{
    return width() < twoPaneWidth;
}

void NewSaleScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void NewSaleScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    offrirLaRecherche();
}

void NewSaleScreen::offrirLaRecherche()
{
    // Opened, or back on top: the search takes the keys unless the cashier chose another control of the counter.
    QWidget* focus = window()->focusWidget();
    if (m_search->isVisible() && (!focus || !focus->isVisible() || focus == this || !isAncestorOf(focus)))
        m_search->setFocus();
}

void NewSaleScreen::arrange()
{
    const bool stacked = isStacked();
    m_panes->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    m_panes->setStretchFactor(m_productPane, 3);
    m_panes->setStretchFactor(m_cartPane, stacked ? cartFlex() : 2);
    m_divider->setVisible(!stacked);
    m_confirmation->setGeometry(24, 64, std::max(0, width() - 48), 48);
}

void NewSaleScreen::render()
{
    const bool shown = !m_loading && !m_products->isEmpty();
    m_loadingLabel->setVisible(m_loading);
    m_emptyCatalogue->setVisible(!m_loading && m_products->isEmpty());
    m_main->setVisible(shown);
    m_bottom->setVisible(shown);
    m_stale->setVisible(m_variantsStale);
    m_tillBanner->setVisible(m_tillClosed);
    if (!shown)
        return;
    renderHeaders();
    renderProducts();
    renderCart();
    offrirLaRecherche();
}

void NewSaleScreen::renderHeaders()
{
    const QStringList all = rayons();
    const std::optional<QString> active = rayonActif();
    // The chips are built again only when what they show changed: a search typed or emptied only hides them.
    QStringList shown;
    for (const Product& product : std::as_const(m_frequentProducts))
        shown << product.id << product.name << (m_cart.isOutOfStock(product) ? QStringLiteral("épuisé") : QString());
    shown << QString(QChar::Null) << all << active.value_or(QString(QChar::Null));
    if (shown != m_headersShown) {
        m_headersShown = shown;
        buildHeaderChips(all, active);
    }
    m_frequentRow->setVisible(!m_frequentProducts.isEmpty() && m_query.isEmpty());
    m_rayonRow->setVisible(all.size() >= 2 && m_query.isEmpty());
}

void NewSaleScreen::buildHeaderChips(const QStringList& all, const std::optional<QString>& active)
{
    QList<QPushButton*> frequent;
    for (const Product& product : std::as_const(m_frequentProducts)) {
        const bool out = m_cart.isOutOfStock(product);
        QPushButton* chip = CounterChipRow::chip(product.name,
            QIcon(
                counterIcon(out ? AppIcon::block : AppIcon::bolt, out ? AppColors::neutralGrey : AppColors::primary)));
        chip->setStyleSheet(
            QStringLiteral("color:%1;").arg((out ? AppColors::neutralGrey : AppColors::primary).name()));
        chip->setObjectName(QStringLiteral("frequent-") + product.id);
        // The product as the list holds it when tapped: the chip may outlive a reload of its stock.
        connect(chip, &QPushButton::clicked, this, [this, id = product.id] {
            for (const Product& current : std::as_const(m_frequentProducts))
                if (current.id == id) {
                    addOneDirectly(current);
                    return;
                }
        });
        frequent.append(chip);
    }
    m_frequentRow->setChips(frequent);

    QList<QPushButton*> chips;
    auto addChip = [&](const QString& label, std::optional<QString> rayon) {
        QPushButton* chip = CounterChipRow::chip(label);
        chip->setObjectName(QStringLiteral("rayon-") + rayon.value_or(QStringLiteral("tous")));
        chip->setCheckable(true);
        chip->setChecked(active == rayon);
        connect(chip, &QPushButton::clicked, this, [this, rayon] {
            m_selectedRayon = rayon;
            renderHeaders();
            renderProducts();
        });
        chips.append(chip);
    };
    addChip(QStringLiteral("Tous"), std::nullopt);
    for (const QString& rayon : all)
        addChip(rayon, rayon);
    m_rayonRow->setChips(chips);
}

QWidget* NewSaleScreen::tuileProduit(const Product& product)
{
    auto* tile = new CounterProductTile(
        counterTileLook(product, m_cart.isOutOfStock(product)), clockOf(m_container), longPressMs,
        [this, product] { addOneDirectly(product); }, [this, product] { promptQuantityAndAdd(product); });
    tile->setObjectName(product.id);
    return tile;
}

void NewSaleScreen::renderProducts()
{
    if (m_loading || m_products->isEmpty())
        return;
    const QList<int>& shown = filteredProducts();
    m_noMatch->setVisible(shown.isEmpty());
    m_grid->setVisible(!shown.isEmpty());
    if (m_filteredChanged) {
        m_filteredChanged = false;
        m_grid->setItemCount(int(shown.size()));
    } else {
        // Same list, same products: only the tiles whose look changed (a stock mark after a cart change) go.
        m_grid->rebuildWhere([this, &shown](int i, QWidget* tile) {
            const auto* built = qobject_cast<const CounterProductTile*>(tile);
            if (!built || i >= shown.size())
                return true;
            const Product& product = m_products->at(shown.at(i));
            return built->look() != counterTileLook(product, m_cart.isOutOfStock(product));
        });
    }
}

#include "moc_new_sale_screen.cpp"
