#include "features/sales/presentation/new_sale_screen.h"

#include "core/formatting/money_format.h"
#include "core/local_db/recherche_pliee.h"
#include "core/providers/core_providers.h"
#include "core/time/clock.h"
#include "core/validation/nombre_saisi.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "design/app_typography.h"
#include "design/palette_produits.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/catalog/data/custom_unit_repository.h"
#include "features/catalog/domain/custom_unit_registry.h"
#include "features/catalog/domain/product_search.h"
#include "features/catalog/domain/rayons.h"
#include "features/catalog/domain/units_of_measure.h"
#include "features/inventory/data/inventory_providers.h"
#include "features/sales/data/cash_session_providers.h"
#include "features/sales/data/sales_providers.h"
#include "features/sales/presentation/cash_session_screen.h"
#include "features/sales/presentation/counter_cart_line_tile.h"
#include "features/sales/presentation/counter_dialogs.h"
#include "features/sales/presentation/counter_pickers.h"
#include "features/sales/presentation/counter_product_grid.h"
#include "features/sales/presentation/counter_product_tile.h"
#include "features/sales/presentation/payment_screen.h"
#include "features/sales/presentation/receipt_screen.h"
#include "features/sales/presentation/till_closed_banner.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/capture_de_douchette.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/relecture_automatique.h"
#include "shared/widgets/snack_bar_avec_action.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QUuid>
#include <algorithm>
#include <cmath>

namespace {

constexpr double toleranceDeStock = 0.0001;

// Gone, or the cart frozen by the payment screen meanwhile: the flow stops without touching anything.
bool interrompu(const QPointer<NewSaleScreen>& self)
{
    return !self || self->panierFige();
}

constexpr int chipTextWidth = 180;

QString stockInsuffisant(const QString& name)
{
    return QStringLiteral("Stock insuffisant : ") + name + QStringLiteral(" n'a plus de stock disponible.");
}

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

// A row of chips at their natural width, one after the other: wider than its view, it scrolls.
void poserPuces(QWidget* row, const QList<QPushButton*>& chips)
{
    // A chip's own click may be what rebuilds the row: the old ones go once it has returned.
    for (QPushButton* old : row->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) {
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }
    constexpr int gap = 8;
    const int height = row->parentWidget() ? row->parentWidget()->height() : 48;
    int x = 0;
    for (QPushButton* chip : chips) {
        chip->setParent(row);
        const QSize size = chip->sizeHint();
        chip->setGeometry(x, std::max(0, (height - size.height()) / 2), size.width(), size.height());
        chip->show();
        x += size.width() + gap;
    }
    row->resize(std::max(1, x - gap), height);
}

QScrollArea* rangeeDefilante(QWidget* content)
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(false);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setFixedHeight(56);
    scroll->setWidget(content);
    return scroll;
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

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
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

    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_body, 1);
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
    m_frequentRow = new QWidget;
    m_frequentRow->setObjectName(QStringLiteral("frequent-products-list"));
    productLayout->addWidget(rangeeDefilante(m_frequentRow));
    m_rayonRow = new QWidget;
    m_rayonRow->setObjectName(QStringLiteral("rayon-chips"));
    productLayout->addWidget(rangeeDefilante(m_rayonRow));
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

    m_cartPane = new QWidget;
    auto* cartLayout = new QVBoxLayout(m_cartPane);
    cartLayout->setContentsMargins(0, 0, 0, 0);
    cartLayout->setSpacing(0);
    m_band = texteNewSale(QStringLiteral("Panier"), QStringLiteral("bandeau-panier"));
    m_band->setFixedHeight(28);
    QFont bold = m_band->font();
    bold.setBold(true);
    m_band->setFont(bold);
    m_band->setContentsMargins(12, 0, 12, 0);
    cartLayout->addWidget(m_band);
    m_cartScroll = new QScrollArea;
    m_cartScroll->setObjectName(QStringLiteral("cart-area"));
    m_cartScroll->setWidgetResizable(true);
    m_cartScroll->setFrameShape(QFrame::NoFrame);
    cartLayout->addWidget(m_cartScroll, 1);
    auto* cartList = new QWidget;
    cartList->setObjectName(QStringLiteral("cart-list"));
    m_cartLines = new QVBoxLayout(cartList);
    m_emptyCart = new QWidget;
    m_emptyCart->setObjectName(QStringLiteral("panier-vide"));
    auto* emptyRow = new QHBoxLayout(m_emptyCart);
    emptyRow->addStretch();
    auto* cartIcon = new QLabel;
    cartIcon->setPixmap(counterIcon(AppIcon::cart, AppColors::onSurfaceVariant));
    emptyRow->addWidget(cartIcon);
    emptyRow->addWidget(texteNewSale(QStringLiteral("Panier vide — touchez un produit pour l'ajouter.")));
    emptyRow->addStretch();
    m_cartLines->addWidget(m_emptyCart);
    m_cartLines->addStretch();
    m_cartScroll->setWidget(cartList);
    m_divider = new QFrame;
    m_divider->setFixedWidth(1);
    m_divider->setStyleSheet(QStringLiteral("background:%1;").arg(AppColors::outlineVariant.name()));
    m_panes->addWidget(m_productPane, 3);
    m_panes->addWidget(m_divider);
    m_panes->addWidget(m_cartPane, 2);
    m_body->addWidget(m_main, 1);

    m_bottom = new QWidget;
    m_bottom->setObjectName(QStringLiteral("barre-vente"));
    auto* bottomLayout = new QVBoxLayout(m_bottom);
    auto* discountLine = new QHBoxLayout;
    m_discountToggle = new QPushButton;
    m_discountToggle->setObjectName(QStringLiteral("remise"));
    m_discountToggle->setProperty("variant", QStringLiteral("text"));
    connect(m_discountToggle, &QPushButton::clicked, this, [this] {
        m_discountPanelOpen = !m_discountPanelOpen;
        renderBottom();
    });
    discountLine->addWidget(m_discountToggle);
    discountLine->addStretch();
    m_totalLabel = texteNewSale(QString(), QStringLiteral("total-vente"));
    m_totalLabel->setFont(bold);
    discountLine->addWidget(m_totalLabel);
    bottomLayout->addLayout(discountLine);
    m_discountPanel = new QWidget;
    auto* panelLayout = new QHBoxLayout(m_discountPanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    m_discountKind = new QComboBox;
    m_discountKind->setObjectName(QStringLiteral("type-remise"));
    m_discountKind->addItem(QStringLiteral("Aucune remise"), QStringLiteral("NONE"));
    m_discountKind->addItem(QStringLiteral("Remise : montant fixe"), QStringLiteral("FIXED"));
    m_discountKind->addItem(QStringLiteral("Remise : pourcentage"), QStringLiteral("PERCENTAGE"));
    connect(m_discountKind, &QComboBox::activated, this, [this] {
        m_discountType = m_discountKind->currentData().toString();
        renderBottom();
    });
    panelLayout->addWidget(m_discountKind);
    m_discountValue = new QLineEdit(QStringLiteral("0"));
    m_discountValue->setObjectName(QStringLiteral("valeur-remise"));
    connect(m_discountValue, &QLineEdit::textChanged, this, [this] { renderBottom(); });
    panelLayout->addWidget(m_discountValue, 1);
    bottomLayout->addWidget(m_discountPanel);
    m_subtotalLine = texteNewSale(QString(), QStringLiteral("sous-total"));
    bottomLayout->addWidget(m_subtotalLine);
    m_pay = new QPushButton(QStringLiteral("Passer au paiement"));
    m_pay->setObjectName(QStringLiteral("passer-au-paiement"));
    m_pay->setMinimumHeight(48);
    connect(m_pay, &QPushButton::clicked, this, [this] { goToPayment(); });
    bottomLayout->addWidget(m_pay);
    installerPaniersEnAttente(appBar, bottomLayout);
    layout->addWidget(m_bottom);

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
        auto reading = catalog.localProducts(shopId);
        QList<Product> local = co_await std::move(reading);
        if (!self)
            co_return;
        auto variantsReading = lireVariantes(shopId);
        QList<ProductVariant> variants = co_await std::move(variantsReading);
        if (!self)
            co_return;
        if (!local.isEmpty()) {
            m_loading = false;
            setProducts(std::move(local), std::move(variants));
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
        auto variantsReading = lireVariantes(shopId);
        QList<ProductVariant> variants = co_await std::move(variantsReading);
        if (!self)
            co_return;
        m_variantsStale = refresh.variantsStale;
        m_loading = false;
        setProducts(std::move(refresh.products), std::move(variants));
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

void NewSaleScreen::setProducts(QList<Product> products, QList<ProductVariant> variants)
{
    m_products = std::make_shared<const QList<Product>>(std::move(products));
    m_variants = std::make_shared<const QList<ProductVariant>>(std::move(variants));
    m_codeIndex.reset();
    render();
    // The index is built now rather than at the first scan, which would wait for it.
    QTimer::singleShot(0, this, [this] { index(); });
}

const QStringList& NewSaleScreen::rayons()
{
    if (m_rayonsFrom == m_products)
        return m_rayons;
    QSet<QString> found;
    for (const Product& product : *m_products) {
        const QString rayon = product.category.value_or(QString()).trimmed();
        if (!rayon.isEmpty())
            found.insert(rayon);
    }
    m_rayons = QStringList(found.cbegin(), found.cend());
    std::sort(m_rayons.begin(), m_rayons.end());
    m_rayonsFrom = m_products;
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
    // Positions rather than copies: a large catalogue is filtered without copying its products.
    const QString query = plierPourRecherche(m_query.trimmed());
    m_filtered.clear();
    for (int i = 0; i < m_products->size(); ++i) {
        const Product& product = m_products->at(i);
        if (rayon && product.category.value_or(QString()).trimmed() != *rayon)
            continue;
        if (!query.isEmpty() && !productMatchesSearch(product, query))
            continue;
        m_filtered.append(i);
    }
    m_filteredFrom = m_products;
    m_filteredQuery = m_query;
    m_filteredRayon = rayon;
    m_filteredValid = true;
    m_filteredChanged = true;
    return m_filtered;
}

double NewSaleScreen::quantityAlreadyInCart(const QString& productId) const
{
    for (const CartLine& line : m_cart)
        if (line.productId == productId)
            return line.quantity;
    return 0;
}

bool NewSaleScreen::epuise(const Product& product) const
{
    return !product.isService && !product.variantAxis1Label && !product.composed
        && product.currentStock - quantityAlreadyInCart(product.id) <= 0;
}

const IndexDesCodes& NewSaleScreen::index()
{
    if (!m_codeIndex)
        m_codeIndex = std::make_unique<IndexDesCodes>(*m_products, *m_variants);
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
    auto* dialog = new AppDialog(QStringLiteral("Plusieurs produits partagent ce code"));
    dialog->setObjectName(QStringLiteral("code-partage"));
    auto* text = texteNewSale(QStringLiteral("Le code ") + code + QStringLiteral(" correspond à ")
        + QString::number(hits.size())
        + QStringLiteral(" produits. Choisissez celui qu'il vous faut, puis corrigez les fiches en double dès que "
                         "possible."));
    text->setWordWrap(true);
    dialog->content()->addWidget(text);
    QPointer<AppDialog> guard(dialog);
    for (int i = 0; i < hits.size(); ++i) {
        auto* option = new QPushButton(hits[i].libelle());
        option->setObjectName(QStringLiteral("code-choix-") + QString::number(i));
        option->setFlat(true);
        connect(option, &QPushButton::clicked, dialog, [navigator, guard, i] {
            if (guard)
                navigator->close(guard, i);
        });
        dialog->content()->addWidget(option);
    }
    auto asking = navigator->showDialog(dialog);
    const QVariant chosen = co_await std::move(asking);
    if (!chosen.isValid())
        co_return std::nullopt;
    co_return hits.value(chosen.toInt());
}

void NewSaleScreen::showSnack(const QString& text, int durationMs)
{
    if (Navigator* navigator = Navigator::of(this)) {
        navigator->hideCurrentSnackBar();
        navigator->showSnackBar(snackBar(text, durationMs));
    }
}

// Cart

namespace {

// A line of one unit of the product at its own prices.
CartLine ligneDuProduit(const Product& product)
{
    CartLine line;
    line.productId = product.id;
    line.productName = product.name;
    line.currency = product.currency;
    line.category = product.category;
    line.unitPrice = product.salePrice;
    line.wholesaleUnitPrice = product.wholesalePrice;
    line.wholesaleMinQuantity = product.wholesaleMinQuantity;
    return line;
}

} // namespace

void NewSaleScreen::addToCart(const Product& product, double quantity, std::optional<ProductPart> part,
    std::optional<ProductVariant> variant, std::optional<double> prixForfait)
{
    if (prixForfait) {
        CartLine line;
        line.productId = product.id;
        line.productName = product.name;
        line.currency = product.currency;
        line.category = product.category;
        line.unitPrice = *prixForfait;
        line.quantity = quantity;
        line.freePrice = true;
        line.forfaitId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        m_cart.append(line);
    } else {
        const std::optional<QString> variantId = variant ? std::optional<QString>(variant->id) : std::nullopt;
        const std::optional<QString> partId = part ? std::optional<QString>(part->id) : std::nullopt;
        auto same = std::find_if(m_cart.begin(), m_cart.end(), [&](const CartLine& line) {
            return line.productId == product.id && line.variantId == variantId && line.partId == partId
                && !line.freePrice;
        });
        if (same != m_cart.end()) {
            *same = same->copyWith(same->quantity + quantity);
        } else {
            CartLine line = ligneDuProduit(product);
            line.unitPrice = part ? part->salePrice : variant ? variant->salePrice : product.salePrice;
            line.quantity = quantity;
            if (variant) {
                line.variantId = variant->id;
                line.variantLabel = variant->label();
            }
            if (part) {
                line.partId = part->id;
                line.partLabel = part->name;
            }
            m_cart.append(line);
        }
    }
    renderCart();
    QPointer<NewSaleScreen> self(this);
    [](QPointer<NewSaleScreen> self, ProviderContainer& container, QString shopId, QString productId) -> QCoro::Task<> {
        try {
            auto recording = container.read(catalogRepositoryProvider).recordProductAdded(shopId, productId);
            co_await std::move(recording);
        } catch (...) {
            co_return;
        }
        if (!self)
            co_return;
        auto reloading = self->loadFrequentProducts();
        co_await std::move(reloading);
    }(self, m_container, m_shop.id, product.id);
}

double NewSaleScreen::completeQuantityInCart(const QString& productId) const
{
    double sum = 0;
    for (const CartLine& line : m_cart)
        if (line.productId == productId && !line.partId)
            sum += line.quantity;
    return sum;
}

QHash<QString, double> NewSaleScreen::cartQuantitiesByPart(const QString& productId) const
{
    QHash<QString, double> found;
    for (const CartLine& line : m_cart)
        if (line.productId == productId && line.partId)
            found[*line.partId] += line.quantity;
    return found;
}

QHash<QString, double> NewSaleScreen::cartQuantitiesByVariant(const QString& productId) const
{
    QHash<QString, double> found;
    for (const CartLine& line : m_cart)
        if (line.productId == productId && line.variantId)
            found[*line.variantId] += line.quantity;
    return found;
}

QSet<QString> NewSaleScreen::serialNumbersInCart(const QString& productId) const
{
    for (const CartLine& line : m_cart)
        if (line.productId == productId)
            return QSet<QString>(line.serialNumbers.cbegin(), line.serialNumbers.cend());
    return {};
}

double NewSaleScreen::completeStockRestant(const Product& product, std::optional<double> horsLigne) const
{
    if (product.parts.isEmpty())
        return 0;
    const QHash<QString, double> byPart = cartQuantitiesByPart(product.id);
    const double complete = completeQuantityInCart(product.id) - horsLigne.value_or(0);
    std::optional<double> smallest;
    for (const ProductPart& part : product.parts) {
        if (!part.active || part.quantityPerUnit <= 0)
            return 0;
        const double stock = m_partStock.value(part.id, part.currentStock);
        const double units
            = std::floor((stock - byPart.value(part.id) - complete * part.quantityPerUnit) / part.quantityPerUnit);
        smallest = smallest ? std::min(*smallest, units) : units;
    }
    return *smallest;
}

std::optional<Product> NewSaleScreen::findProduct(const QString& productId) const
{
    for (const Product& product : *m_products)
        if (product.id == productId)
            return product;
    return std::nullopt;
}

std::optional<double> NewSaleScreen::availableStockFor(const CartLine& line) const
{
    if (line.variantId)
        return m_variantStock.contains(*line.variantId) ? std::optional<double>(m_variantStock[*line.variantId])
                                                        : std::nullopt;
    if (line.partId)
        return m_partStock.contains(*line.partId) ? std::optional<double>(m_partStock[*line.partId]) : std::nullopt;
    const std::optional<Product> product = findProduct(line.productId);
    if (!product || product->isService)
        return std::nullopt;
    if (product->composed)
        return completeStockRestant(*product, line.quantity);
    return product->currentStock;
}

void NewSaleScreen::changeQuantity(int index, double change)
{
    if (panierFige() || index < 0 || index >= m_cart.size())
        return;
    const CartLine line = m_cart[index];
    const double quantity = line.quantity + change;
    if (quantity <= 0) {
        m_cart.removeAt(index);
        renderCart();
        return;
    }
    if (change > 0) {
        const std::optional<double> available = availableStockFor(line);
        if (available && quantity > *available + toleranceDeStock) {
            if (Navigator* navigator = Navigator::of(this))
                navigator->showSnackBar(
                    snackBar(QStringLiteral("Stock insuffisant : il ne reste que ") + formatQuantity(*available)
                        + QStringLiteral(" en stock pour ") + line.displayName() + QStringLiteral(".")));
            return;
        }
    }
    m_cart[index] = line.copyWith(quantity);
    renderCart();
}

void NewSaleScreen::removeLine(int index)
{
    if (panierFige() || index < 0 || index >= m_cart.size())
        return;
    const CartLine line = m_cart.takeAt(index);
    renderCart();
    m_undoTimer->stop();
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        return;
    navigator->hideCurrentSnackBar();
    QPointer<NewSaleScreen> self(this);
    navigator->showSnackBar(snackBarAvecAction(
        line.displayName() + QStringLiteral(" retiré du panier."), QStringLiteral("Annuler"),
        [self, line, index] {
            if (interrompu(self))
                return;
            self->m_cart.insert(std::min<qsizetype>(index, self->m_cart.size()), line);
            self->renderCart();
        },
        10000));
    m_undoTimer->start(1000);
}

QCoro::Task<std::optional<double>> NewSaleScreen::demanderMontantForfait(
    QString currency, QString title, double initialAmount, QString actionLabel)
{
    return CounterNumberDialog::ask(this, new ForfaitPromptDialog(title, currency, initialAmount, actionLabel));
}

QCoro::Task<> NewSaleScreen::modifierMontantForfait(int index)
{
    QPointer<NewSaleScreen> self(this);
    if (panierFige() || index < 0 || index >= m_cart.size() || !m_cart[index].freePrice)
        co_return;
    const CartLine line = m_cart[index];
    auto asking
        = demanderMontantForfait(line.currency, line.displayName(), line.unitPrice, QStringLiteral("Enregistrer"));
    const std::optional<double> amount = co_await std::move(asking);
    if (interrompu(self) || !amount)
        co_return;
    for (CartLine& current : m_cart)
        if (current.identity() == line.identity()) {
            current = current.copyWith(std::nullopt, std::nullopt, *amount);
            renderCart();
            break;
        }
}

double NewSaleScreen::subtotal() const
{
    double sum = 0;
    for (const CartLine& line : m_cart)
        sum += line.lineTotal();
    return sum;
}

std::optional<double> NewSaleScreen::typedDiscount() const
{
    return lireNombreSaisi(m_discountValue->text());
}

double NewSaleScreen::discountAmount() const
{
    const double typed = typedDiscount().value_or(0);
    if (m_discountType == QStringLiteral("FIXED"))
        return typed <= 0 ? 0 : std::min(typed, subtotal());
    if (m_discountType == QStringLiteral("PERCENTAGE"))
        return subtotal() * std::clamp(typed, 0.0, 100.0) / 100;
    return 0;
}

double NewSaleScreen::total() const
{
    return std::max(0.0, subtotal() - discountAmount());
}

int NewSaleScreen::cartFlex() const
{
    const qsizetype lines = m_cart.size();
    return lines == 0 ? 1 : lines <= 2 ? 2 : lines <= 5 ? 3 : 4;
}

void NewSaleScreen::resetCounter()
{
    m_cart.clear();
    m_discountType = QStringLiteral("NONE");
    m_discountKind->setCurrentIndex(0);
    m_discountValue->setText(QStringLiteral("0"));
    m_discountPanelOpen = false;
    renderCart();
}

QCoro::Task<> NewSaleScreen::goToPayment()
{
    QPointer<NewSaleScreen> self(this);
    Navigator* navigator = Navigator::of(this);
    // One payment screen at a time, whatever the number of taps.
    if (!navigator || m_cart.isEmpty() || m_submitting)
        co_return;
    // What the payment screen shows is what is recorded: the cart is frozen until it closes, and what would
    // still change it (a scan under way, the undo of a removed line) ends here.
    m_submitting = true;
    m_scanDebounce->stop();
    m_undoTimer->stop();
    navigator->hideCurrentSnackBar();
    renderBottom();
    const QList<CartLine> lines = m_cart;
    const QString discountType = m_discountType;
    const double typed = typedDiscount().value_or(0);
    const double discount = discountAmount();
    const double sub = subtotal();
    const double totalDue = total();
    ProviderContainer& container = m_container;
    SalesRepository& sales = container.read(salesRepositoryProvider);
    const QString shopId = m_shop.id;
    auto lookup = [&sales, shopId](QString customerId) { return sales.pendingCreditFor(customerId, shopId); };
    auto paying = navigator->push(new PaymentScreen(container, m_shop, totalDue, lookup));
    const QVariant answer = co_await std::move(paying);
    if (!self)
        co_return;
    if (!answer.canConvert<PaymentRecord>()) {
        m_submitting = false;
        renderBottom();
        co_return;
    }
    const PaymentRecord record = answer.value<PaymentRecord>();
    std::optional<SaleDiscount> saleDiscount;
    if (discountType != QStringLiteral("NONE"))
        saleDiscount = SaleDiscount { discountType, typed };

    bool recorded = false;
    QString failure;
    try {
        auto reading = container.read(cashSessionRepositoryProvider).localOpenSession(shopId);
        const std::optional<CashSession> till = co_await std::move(reading);
        NewSale sale;
        sale.shopId = shopId;
        sale.lines = lines;
        sale.payments = record.payments;
        sale.discount = saleDiscount;
        sale.customerId = record.customer ? std::optional<QString>(record.customer->id) : std::nullopt;
        sale.dueDate = record.dueDate;
        sale.clientCashSessionId = till ? std::optional<QString>(till->clientSessionId) : std::nullopt;
        sale.cashReceived = record.cashReceived;
        auto recording = sales.recordSale(std::move(sale));
        co_await std::move(recording);
        recorded = true;
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failure = QStringLiteral("erreur inconnue");
    }
    if (!recorded) {
        if (self) {
            m_submitting = false;
            renderBottom();
            showSnack(QStringLiteral("Impossible d'enregistrer la vente : ") + failure, 5000);
        }
        co_return;
    }
    // The sale is queued: from here on it is recorded, whatever happens to the receipt. The counter is ready
    // for the next customer, and its stock follows the sale now and again once the sending pass has run.
    if (self) {
        resetCounter();
        pretAScanner();
        loadProducts();
    }
    container.enArrierePlan(envoyerPuisRelire(self, sales));
    if (!self)
        co_return;
    ReceiptData receipt = recuDeLaVente(m_shop, lines, discountType, discount, record, clockOf(m_container).now());
    receipt.subtotal = sub;
    QString receiptProblem;
    try {
        auto opening = m_receiptOpener(this, m_shop, std::move(receipt));
        co_await std::move(opening);
    } catch (const std::exception& error) {
        receiptProblem = QString::fromUtf8(error.what());
    } catch (...) {
        receiptProblem = QStringLiteral("erreur inconnue");
    }
    if (!self)
        co_return;
    m_submitting = false;
    renderBottom();
    pretAScanner();
    if (!receiptProblem.isEmpty())
        showSnack(QStringLiteral("Vente enregistrée, mais le ticket n'a pas pu s'afficher : ") + receiptProblem, 5000);
    emit saleFinished();
}

QCoro::Task<> NewSaleScreen::envoyerPuisRelire(QPointer<NewSaleScreen> self, SalesRepository& sales)
{
    try {
        auto flushing = sales.flushPending();
        co_await std::move(flushing);
    } catch (...) {
        // The sale stays queued; the coordinator tries again.
    }
    if (self)
        self->loadProducts();
}

void NewSaleScreen::pretAScanner()
{
    m_search->clear();
    m_detecteur.reinitialiser();
    m_search->setFocus();
}

// Adding

namespace {

// Holds the adding guard for the length of one flow, however it ends; the flag lives in the screen, which
// may be gone by then.
class GardeDAjout
{
public:
    GardeDAjout(QObject* screen, bool& adding) : m_screen(screen), m_adding(adding) { m_adding = true; }
    ~GardeDAjout()
    {
        if (m_screen)
            m_adding = false;
    }

private:
    QPointer<QObject> m_screen;
    bool& m_adding;
};

} // namespace

QCoro::Task<> NewSaleScreen::addOneDirectly(Product product)
{
    if (m_adding || panierFige())
        co_return;
    QPointer<NewSaleScreen> self(this);
    GardeDAjout guard(this, m_adding);
    if (product.variantAxis1Label) {
        auto picking = pickVariant(product);
        const std::optional<ProductVariant> variant = co_await std::move(picking);
        if (interrompu(self) || !variant)
            co_return;
        addToCart(product, 1, std::nullopt, variant);
        confirmAdded(product.name + QStringLiteral(" — ") + variant->label(), 1);
    } else if (product.composed) {
        auto picking = pickPart(product);
        const std::optional<std::optional<ProductPart>> choice = co_await std::move(picking);
        if (interrompu(self) || !choice)
            co_return;
        addToCart(product, 1, *choice);
        confirmAdded(*choice ? product.name + QStringLiteral(" — ") + (*choice)->name : product.name, 1);
    } else if (product.tracksSerialNumbers) {
        auto adding = addTrackedUnitToCart(product);
        co_await std::move(adding);
    } else if (product.isService) {
        if (product.freePrice) {
            auto asking = demanderMontantForfait(product.currency, product.name, product.salePrice);
            const std::optional<double> amount = co_await std::move(asking);
            if (interrompu(self) || !amount)
                co_return;
            addToCart(product, 1, std::nullopt, std::nullopt, amount);
        } else {
            addToCart(product, 1);
        }
        confirmAdded(product.name, 1);
    } else if (product.currentStock - quantityAlreadyInCart(product.id) > 0) {
        addToCart(product, 1);
        confirmAdded(product.name, 1);
    } else {
        showSnack(stockInsuffisant(product.name));
    }
}

QCoro::Task<> NewSaleScreen::promptQuantityAndAdd(Product product)
{
    if (m_adding || panierFige())
        co_return;
    QPointer<NewSaleScreen> self(this);
    GardeDAjout guard(this, m_adding);
    if (product.variantAxis1Label) {
        auto picking = pickVariant(product);
        const std::optional<ProductVariant> variant = co_await std::move(picking);
        if (interrompu(self) || !variant)
            co_return;
        const double maximum = variant->currentStock - cartQuantitiesByVariant(product.id).value(variant->id);
        auto asking = askQuantity(product, maximum);
        const std::optional<double> quantity = co_await std::move(asking);
        if (interrompu(self) || !quantity)
            co_return;
        addToCart(product, *quantity, std::nullopt, variant);
        confirmAdded(product.name + QStringLiteral(" — ") + variant->label(), *quantity);
        co_return;
    }
    if (product.composed) {
        auto picking = pickPart(product);
        const std::optional<std::optional<ProductPart>> choice = co_await std::move(picking);
        if (interrompu(self) || !choice)
            co_return;
        const std::optional<ProductPart>& part = *choice;
        const double maximum = !part ? completeStockRestant(product)
                                     : m_partStock.value(part->id) - cartQuantitiesByPart(product.id).value(part->id)
                - completeQuantityInCart(product.id) * part->quantityPerUnit;
        auto asking = askQuantity(product, maximum);
        const std::optional<double> quantity = co_await std::move(asking);
        if (interrompu(self) || !quantity)
            co_return;
        addToCart(product, *quantity, part);
        confirmAdded(part ? product.name + QStringLiteral(" — ") + part->name : product.name, *quantity);
        co_return;
    }
    std::optional<double> maximum;
    if (!product.isService) {
        maximum = product.currentStock - quantityAlreadyInCart(product.id);
        if (*maximum <= 0) {
            if (Navigator* navigator = Navigator::of(this))
                navigator->showSnackBar(snackBar(stockInsuffisant(product.name)));
            co_return;
        }
    }
    if (product.tracksSerialNumbers) {
        auto adding = addTrackedUnitToCart(product);
        co_await std::move(adding);
        co_return;
    }
    auto askingQuantity = askQuantity(product, maximum);
    const std::optional<double> quantity = co_await std::move(askingQuantity);
    if (interrompu(self) || !quantity)
        co_return;
    std::optional<double> amount;
    if (product.freePrice) {
        auto askingAmount = demanderMontantForfait(product.currency, product.name, product.salePrice);
        amount = co_await std::move(askingAmount);
        if (interrompu(self) || !amount)
            co_return;
    }
    addToCart(product, *quantity, std::nullopt, std::nullopt, amount);
    confirmAdded(product.name, *quantity);
}

QCoro::Task<> NewSaleScreen::addVariantDirectly(Product product, ProductVariant variant)
{
    if (m_adding || panierFige())
        co_return;
    QPointer<NewSaleScreen> self(this);
    GardeDAjout guard(this, m_adding);
    try {
        auto reading = m_container.read(catalogRepositoryProvider).localVariants(product.id);
        const QList<ProductVariant> freshVariants = co_await std::move(reading);
        for (const ProductVariant& fresh : freshVariants)
            if (fresh.id == variant.id)
                variant = fresh;
    } catch (...) {
    }
    if (interrompu(self))
        co_return;
    m_variantStock[variant.id] = variant.currentStock;
    const QString name = product.name + QStringLiteral(" — ") + variant.label();
    if (variant.currentStock - cartQuantitiesByVariant(product.id).value(variant.id) > 0) {
        addToCart(product, 1, std::nullopt, variant);
        confirmAdded(name, 1);
    } else {
        showSnack(stockInsuffisant(name));
    }
}

QCoro::Task<> NewSaleScreen::addPartDirectly(Product product, ProductPart part)
{
    if (m_adding || panierFige())
        co_return;
    QPointer<NewSaleScreen> self(this);
    GardeDAjout guard(this, m_adding);
    try {
        auto reading = m_container.read(catalogRepositoryProvider).localParts(product.id);
        const QList<ProductPart> parts = co_await std::move(reading);
        if (self)
            for (const ProductPart& fresh : parts) {
                m_partStock[fresh.id] = fresh.currentStock;
                if (fresh.id == part.id)
                    part = fresh;
            }
    } catch (...) {
    }
    if (interrompu(self))
        co_return;
    const QString name = product.name + QStringLiteral(" — ") + part.name;
    if (!part.active) {
        showSnack(name + QStringLiteral(" n'est plus vendu séparément."));
        co_return;
    }
    const double left = m_partStock.value(part.id, part.currentStock) - cartQuantitiesByPart(product.id).value(part.id)
        - completeQuantityInCart(product.id) * part.quantityPerUnit;
    if (left >= 1) {
        addToCart(product, 1, part);
        confirmAdded(name, 1);
    } else {
        showSnack(stockInsuffisant(name));
    }
}

QCoro::Task<QVariant> NewSaleScreen::showSheet(QWidget* sheet)
{
    QPointer<NewSaleScreen> self(this);
    Navigator* navigator = Navigator::of(this);
    if (!navigator) {
        delete sheet;
        co_return QVariant();
    }
    auto showing = navigator->showBottomSheet(sheet);
    const QVariant chosen = co_await std::move(showing);
    co_return self ? chosen : QVariant();
}

QCoro::Task<std::optional<ProductVariant>> NewSaleScreen::pickVariant(Product product)
{
    QPointer<NewSaleScreen> self(this);
    auto reading = m_container.read(catalogRepositoryProvider).localVariants(product.id);
    const QList<ProductVariant> variants = co_await std::move(reading);
    if (interrompu(self))
        co_return std::nullopt;
    for (const ProductVariant& variant : variants)
        m_variantStock[variant.id] = variant.currentStock;
    if (variants.isEmpty()) {
        showSnack(product.name + QStringLiteral(" n'a aucune déclinaison disponible à la vente."));
        co_return std::nullopt;
    }
    auto showing = showSheet(new VariantPickerSheet(product, variants, cartQuantitiesByVariant(product.id)));
    const QVariant chosen = co_await std::move(showing);
    if (!chosen.canConvert<ProductVariant>())
        co_return std::nullopt;
    co_return chosen.value<ProductVariant>();
}

QCoro::Task<std::optional<std::optional<ProductPart>>> NewSaleScreen::pickPart(Product product)
{
    QPointer<NewSaleScreen> self(this);
    auto reading = m_container.read(catalogRepositoryProvider).localParts(product.id);
    const QList<ProductPart> parts = co_await std::move(reading);
    if (interrompu(self))
        co_return std::nullopt;
    for (const ProductPart& part : parts)
        m_partStock[part.id] = part.currentStock;
    if (parts.isEmpty()) {
        showSnack(product.name + QStringLiteral(" n’a aucun morceau enregistré : ouvrez sa fiche pour les déclarer."));
        co_return std::nullopt;
    }
    auto showing = showSheet(
        new PartPickerSheet(product, parts, cartQuantitiesByPart(product.id), completeQuantityInCart(product.id)));
    const QVariant chosen = co_await std::move(showing);
    if (!chosen.canConvert<PartChoice>())
        co_return std::nullopt;
    co_return chosen.value<PartChoice>().part;
}

QCoro::Task<> NewSaleScreen::addTrackedUnitToCart(Product product)
{
    QPointer<NewSaleScreen> self(this);
    auto reading = m_container.read(inventoryRepositoryProvider).availableSerialUnits(m_shop.id, product.id);
    const QList<SerialUnit> inStock = co_await std::move(reading);
    if (interrompu(self))
        co_return;
    const QSet<QString> inCart = serialNumbersInCart(product.id);
    QList<SerialUnit> left;
    for (const SerialUnit& unit : inStock)
        if (!inCart.contains(unit.serialNumber))
            left.append(unit);
    if (left.isEmpty()) {
        showSnack(inStock.isEmpty()
                ? QStringLiteral("Aucun exemplaire de ") + product.name + QStringLiteral(" disponible en stock.")
                : QStringLiteral("Tous les exemplaires disponibles sont déjà dans le panier."));
        co_return;
    }
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    auto showing = navigator->showDialog(new SerialUnitPickerDialog(product.name, left, clockOf(m_container)));
    const QVariant chosen = co_await std::move(showing);
    if (interrompu(self) || chosen.toString().isEmpty())
        co_return;
    const QString serialNumber = chosen.toString();
    const auto line = std::find_if(
        m_cart.begin(), m_cart.end(), [&product](const CartLine& l) { return l.productId == product.id; });
    if (line != m_cart.end()) {
        *line = line->withAdditionalSerialNumber(serialNumber);
    } else {
        CartLine added = ligneDuProduit(product);
        added.serialNumbers = { serialNumber };
        m_cart.append(added);
    }
    renderCart();
    confirmAdded(product.name, 1);
}

QCoro::Task<std::optional<double>> NewSaleScreen::askQuantity(Product product, std::optional<double> maximum)
{
    return CounterNumberDialog::ask(this, new QuantityPromptDialog(product, maximum));
}

void NewSaleScreen::confirmAdded(const QString& name, double quantity)
{
    m_confirmationTimer->stop();
    m_confirmation->setText(name + QStringLiteral(" ajouté (×") + formatQuantity(quantity) + QStringLiteral(")"));
    arrange();
    m_confirmation->show();
    m_confirmation->raise();
    m_confirmationTimer->start(confirmationMs);
}

QString NewSaleScreen::confirmation() const
{
    return m_confirmation->isVisible() ? m_confirmation->text() : QString();
}

// Display

namespace {

// The icon of a product's kind, the first that applies.
AppIcon productKindIcon(const Product& product)
{
    if (product.isService)
        return AppIcon::tools;
    if (product.tracksSerialNumbers)
        return AppIcon::qrCode;
    if (product.variantAxis1Label)
        return AppIcon::label;
    if (product.composed)
        return AppIcon::puzzle;
    return AppIcon::box;
}

QString couleur(const QColor& color)
{
    return color.name();
}

// A chip's text cut with an ellipsis; the whole name stays in its tooltip.
QPushButton* puce(const QString& text, const QIcon& icon = {})
{
    auto* chip = new QPushButton(icon, QString());
    chip->setProperty("variant", QStringLiteral("chip"));
    chip->ensurePolished();
    // "&" is a letter of the name, not a shortcut mark.
    chip->setText(chip->fontMetrics()
                      .elidedText(text, Qt::ElideRight, chipTextWidth)
                      .replace(QLatin1Char('&'), QStringLiteral("&&")));
    chip->setToolTip(text);
    chip->setAccessibleName(text);
    return chip;
}

} // namespace

QString NewSaleScreen::productListSubtitleSuffix(const Product& product)
{
    if (product.freePrice)
        return QStringLiteral("· forfait, montant à saisir");
    if (product.isService)
        return QStringLiteral("· service, sans stock");
    if (product.composed) {
        QString line = QStringLiteral("· ") + formatQuantity(product.stockOnHand()) + QStringLiteral(" complets");
        for (const auto& [name, quantity] : product.orphanParts())
            line += QStringLiteral(" · ") + formatQuantity(quantity) + QStringLiteral(" ") + name.toLower()
                + QStringLiteral(" seul");
        return line;
    }
    QString line = QStringLiteral("· stock : ") + formatQuantity(product.stockOnHand());
    if (product.variantAxis1Label) {
        const int count = product.variantCount.value_or(0);
        line += QStringLiteral(" · ") + QString::number(count) + QStringLiteral(" déclinaison")
            + (count >= 2 ? QStringLiteral("s") : QString());
    }
    if (product.isDivisibleForRetail()) {
        if (const std::optional<PackagingEquivalent> packaging = product.packagingEquivalent())
            line += QStringLiteral(" (= ") + formatQuantity(packaging->wholePackagings) + QStringLiteral(" ")
                + unitLabelFor(product.unitOfMeasure).toLower() + QStringLiteral(" + ")
                + formatQuantity(packaging->remainder) + QStringLiteral(" ")
                + product.retailUnitLabel().value_or(QString()) + QStringLiteral(")");
    }
    return line;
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
    for (const Product& product : m_frequentProducts)
        shown << product.id << product.name << (epuise(product) ? QStringLiteral("épuisé") : QString());
    shown << QString(QChar::Null) << all << active.value_or(QString(QChar::Null));
    if (shown != m_headersShown) {
        m_headersShown = shown;
        buildHeaderChips(all, active);
    }
    m_frequentRow->parentWidget()->parentWidget()->setVisible(!m_frequentProducts.isEmpty() && m_query.isEmpty());
    m_rayonRow->parentWidget()->parentWidget()->setVisible(all.size() >= 2 && m_query.isEmpty());
}

void NewSaleScreen::buildHeaderChips(const QStringList& all, const std::optional<QString>& active)
{
    QList<QPushButton*> frequent;
    for (const Product& product : m_frequentProducts) {
        const bool out = epuise(product);
        QPushButton* chip = puce(product.name,
            QIcon(
                counterIcon(out ? AppIcon::block : AppIcon::bolt, out ? AppColors::neutralGrey : AppColors::primary)));
        chip->setStyleSheet(
            QStringLiteral("color:%1;").arg(couleur(out ? AppColors::neutralGrey : AppColors::primary)));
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
    poserPuces(m_frequentRow, frequent);

    QList<QPushButton*> chips;
    auto addChip = [&](const QString& label, std::optional<QString> rayon) {
        QPushButton* chip = puce(label);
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
    poserPuces(m_rayonRow, chips);
}

CounterTileLook NewSaleScreen::lookOf(const Product& product) const
{
    CounterTileLook look;
    look.name = product.name;
    look.price = formatMoneyForDocument(product.salePrice, product.currency);
    const QString stock = productListSubtitleSuffix(product);
    look.stock = stock.mid(stock.indexOf(QLatin1Char(' ')) + 1);
    look.kind = productKindIcon(product);
    look.kindColor = couleurDeProduit(product.id);
    look.outOfStock = epuise(product);
    look.lowStock = !look.outOfStock && product.isLowStock();
    look.choice = product.variantAxis1Label || product.composed;
    return look;
}

QWidget* NewSaleScreen::tuileProduit(const Product& product)
{
    auto* tile = new CounterProductTile(
        lookOf(product), clockOf(m_container), longPressMs, [this, product] { addOneDirectly(product); },
        [this, product] { promptQuantityAndAdd(product); });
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
            return !built || i >= shown.size() || built->look() != lookOf(m_products->at(shown.at(i)));
        });
    }
}

void NewSaleScreen::renderCart()
{
    m_band->setText(m_cart.isEmpty()
            ? QStringLiteral("Panier")
            : QStringLiteral("Panier (") + QString::number(m_cart.size()) + QStringLiteral(")"));
    m_hint->setVisible(m_cart.isEmpty());
    m_emptyCart->setVisible(m_cart.isEmpty());
    // The line tiles are kept and given their new state: only added or removed lines build or drop one.
    while (m_lineTiles.size() < m_cart.size()) {
        CartLineTile::Actions actions;
        actions.onAddOne = [this](int i) { changeQuantity(i, 1); };
        actions.onRemoveOne = [this](int i) { changeQuantity(i, -1); };
        actions.onRemoveLine = [this](int i) { removeLine(i); };
        actions.onEditAmount = [this](int i) { modifierMontantForfait(i); };
        auto* tile = new CartLineTile(std::move(actions));
        m_cartLines->insertWidget(int(m_lineTiles.size()) + 1, tile);
        m_lineTiles.append(tile);
    }
    while (m_lineTiles.size() > m_cart.size()) {
        // Its own bin may be what removed the line: the tile goes once that click has returned.
        CartLineTile* tile = m_lineTiles.takeLast();
        tile->hide();
        tile->setParent(nullptr);
        tile->deleteLater();
    }
    for (int i = 0; i < m_cart.size(); ++i)
        m_lineTiles[i]->setLine(m_cart[i], i);
    arrange();
    renderBottom();
    // Out-of-stock marks follow the cart.
    if (!m_loading && !m_products->isEmpty() && m_main->isVisible())
        renderProducts();
    emit cartChanged();
}

void NewSaleScreen::renderBottom()
{
    m_discountToggle->setText(m_discountType == QStringLiteral("NONE") ? QStringLiteral("Remise")
                                                                       : QStringLiteral("Remise — ")
                + (m_discountType == QStringLiteral("PERCENTAGE") ? QStringLiteral("pourcentage")
                                                                  : QStringLiteral("montant fixe")));
    m_discountToggle->setIcon(
        QIcon(counterIcon(m_discountPanelOpen ? AppIcon::expandMore : AppIcon::priceTag, AppColors::primary)));
    m_totalLabel->setText(QStringLiteral("Total : ") + formatMoneyForDocument(total(), m_shop.currency));
    m_discountPanel->setVisible(m_discountPanelOpen);
    m_discountValue->setVisible(m_discountType != QStringLiteral("NONE"));
    m_discountValue->setPlaceholderText(
        m_discountType == QStringLiteral("PERCENTAGE") ? QStringLiteral("Pourcentage") : QStringLiteral("Montant"));
    m_discountValue->setAccessibleName(m_discountValue->placeholderText());
    const double discount = discountAmount();
    m_subtotalLine->setVisible(discount > 0);
    m_subtotalLine->setText(QStringLiteral("Sous-total : ") + formatMoneyForDocument(subtotal(), m_shop.currency)
        + QStringLiteral(" — remise : -") + formatMoneyForDocument(discount, m_shop.currency));
    m_pay->setEnabled(!m_cart.isEmpty() && !m_submitting);
    renderHeldCartControls();
}

#include "moc_new_sale_screen.cpp"
