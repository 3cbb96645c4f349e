/*
 * Builds the counter screen and keeps its display in step with what is read in the background. The
 * constructor makes the widgets once; the loading coroutines then store their results in members
 * and draw them again, wholly through render() or in part through renderHeaders() and
 * renderProducts(). render() chooses between the loading text, the empty message and the counter
 * itself, and arrange() places the panes for the current width. The screen may close during a
 * wait, so the loaders shown here await through a ScreenGuard. The cart is shared with the
 * checkout flow, and while it is frozen by a payment the screen neither asks before leaving nor
 * reloads products when a sending ends.
 */
#include "features/sales/presentation/new_sale_screen.h"

#include "core/providers/core_providers.h"
#include "core/time/clock.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "design/app_typography.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/catalog/data/catalog_repository.h"
#include "features/catalog/data/custom_unit_repository.h"
#include "features/catalog/domain/custom_unit_registry.h"
#include "features/sales/data/cash_session_providers.h"
#include "features/sales/presentation/cash_session_screen.h"
#include "features/sales/presentation/counter_cart_pane.h"
#include "features/sales/presentation/counter_product_grid.h"
#include "features/sales/presentation/counter_product_tile.h"
#include "features/sales/presentation/receipt_screen.h"
#include "features/sales/presentation/till_closed_banner.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/capture_de_douchette.h"
#include "shared/widgets/chip_row.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/relecture_automatique.h"
#include "shared/widgets/screen_guard.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace {

// Used twice: as the label's first text and in render(), which puts it back once a read failure no
// longer has to be told.
const QString kEmptyCatalogue
    = QStringLiteral("Aucun produit dans le catalogue. Ajoutez d'abord un produit pour pouvoir vendre.");

SnackBar snackBar(const QString& text, int durationMs = 4000)
{
    SnackBar bar;
    bar.message = text;
    bar.durationMs = durationMs;
    return bar;
}

// The label comes back without a parent. The caller has to put it in a layout or give it one, as
// is done for m_confirmation, or nothing owns it.
QLabel* texteNewSale(const QString& text, const QString& name = {})
{
    auto* label = new QLabel(text);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

} // namespace

// A frozen cart counts as nothing to lose even when it still has lines, so no question is asked
// while a payment is under way.
bool NewSaleScreen::aDesModifications() const
{
    return !m_cart.isEmpty() && !m_cart.isFrozen();
}

// The order of the body matters: the timers and the checkout come first, then the widgets, and
// render() only at the end, because it uses the labels, the panes and the sale bar through plain
// pointers that have no value until they are built.
NewSaleScreen::NewSaleScreen(ProviderContainer& container, Shop shop, QWidget* parent)
    : QWidget(parent),
      QuestionAvantDeQuitter(this,
          { QStringLiteral("Quitter la vente ?"), QStringLiteral("Les articles du panier ne seront pas vendus."),
              QStringLiteral("Rester"), QStringLiteral("Quitter"), QStringLiteral("quitter-la-vente") }),
      m_container(container),
      m_shop(std::move(shop)),
      m_detecteur(clockOf(container))
{
    setObjectName(QStringLiteral("new-sale-screen"));
    Clock& clock = clockOf(container);
    m_scanDebounce = clock.createTimer(this);
    m_scanDebounce->setSingleShot(true);
    // The field is read when the delay ends, so the latest text counts, not the one that started
    // the timer. The search is applied first; the same text is then tried as a code only if
    // m_scanPending is set.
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
    // The navigator is looked up when the timer fires, since the screen may not be under one; the
    // bar hidden is the one current at that moment.
    connect(m_undoTimer, &ClockTimer::timeout, this, [this] {
        if (Navigator* navigator = Navigator::of(this))
            navigator->hideCurrentSnackBar();
    });
    // Works with confirmAdded(), which stops and restarts it at each addition, so the pill leaves
    // 900 ms after the last article added.
    m_confirmationTimer = clock.createTimer(this);
    m_confirmationTimer->setSingleShot(true);
    connect(m_confirmationTimer, &ClockTimer::timeout, this, [this] { m_confirmation->hide(); });
    // The default way to show a receipt; it ends when the pushed screen's task does, or at once
    // without a navigator. The lambda is a coroutine and captures nothing: captures would live in
    // the lambda object, which could be replaced during the wait, so what it needs comes in as
    // parameters. The cast requires the counter passed in to be a NewSaleScreen.
    m_receiptOpener = [](QWidget* counter, Shop shop, ReceiptData receipt) -> QCoro::Task<> {
        Navigator* navigator = Navigator::of(counter);
        if (!navigator)
            co_return;
        ProviderContainer& container = static_cast<NewSaleScreen*>(counter)->m_container;
        auto opening = navigator->push(new ReceiptScreen(container, std::move(shop), std::move(receipt)));
        co_await std::move(opening);
    };
    m_checkout = new CounterCheckout(container, m_shop, m_cart, this);
    // The cart's lines go as soon as the sale is queued, while its receipt shows; the counter closes once the
    // receipt is closed, so its catalogue is read again only when it stays open after the sale.
    connect(m_checkout, &CounterCheckout::saleRecorded, this, [this] {
        resetCounter();
        pretAScanner();
    });
    connect(m_checkout, &CounterCheckout::sendingEnded, this, [this] {
        if (!panierFige())
            loadProducts();
    });

    auto* layout = colonneDEcran(this);
    auto* appBar = new AppBar(QStringLiteral("Nouvelle vente"));
    layout->addWidget(appBar);

    m_stale = texteNewSale(
        QStringLiteral("Déclinaisons non synchronisées : les tailles et leur stock peuvent être périmés. "
                       "Réessayez quand la connexion sera meilleure."),
        QStringLiteral("declinaisons-indisponibles"));
    // m_stale is declared as a plain QWidget. The cast holds because texteNewSale() has just made
    // a QLabel, and would have to change with the kind of widget.
    static_cast<QLabel*>(m_stale)->setWordWrap(true);
    m_stale->setStyleSheet(QStringLiteral("background:%1; color:%2; padding:8px; border-radius:8px;")
                               .arg(AppColors::tertiaryContainer.name(), AppColors::onTertiaryContainer.name()));
    m_stale->hide();
    layout->addWidget(m_stale);
    m_tillBanner = new TillClosedBanner([this] { openTill(); });
    m_tillBanner->hide();
    layout->addWidget(m_tillBanner);

    // The body holds three alternatives: the loading text, the empty message and m_main. render()
    // shows exactly one of them at a time.
    m_body = colonneDuCorps(layout);
    m_loadingLabel = texteNewSale(QStringLiteral("Chargement…"), QStringLiteral("chargement"));
    m_loadingLabel->setAlignment(Qt::AlignCenter);
    m_body->addWidget(m_loadingLabel);
    m_emptyCatalogue = texteNewSale(kEmptyCatalogue);
    m_emptyCatalogue->setAlignment(Qt::AlignCenter);
    m_emptyCatalogue->setWordWrap(true);
    m_body->addWidget(m_emptyCatalogue);

    m_main = new QWidget;
    // A QBoxLayout rather than a QHBoxLayout or QVBoxLayout, because arrange() turns its direction
    // when the width crosses twoPaneWidth.
    m_panes = new QBoxLayout(QBoxLayout::LeftToRight, m_main);
    m_panes->setContentsMargins(0, 0, 0, 0);
    m_panes->setSpacing(0);
    m_productPane = new QWidget;
    m_productPane->setObjectName(QStringLiteral("product-area"));
    auto* productLayout = new QVBoxLayout(m_productPane);
    productLayout->setContentsMargins(8, 8, 8, 8);
    m_frequentRow = new ChipRow(QStringLiteral("frequent-products-list"));
    productLayout->addWidget(m_frequentRow);
    m_rayonRow = new ChipRow(QStringLiteral("rayon-chips"));
    productLayout->addWidget(m_rayonRow);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("recherche-produit"));
    m_search->setPlaceholderText(QStringLiteral("Rechercher ou scanner un produit"));
    m_search->setAccessibleName(QStringLiteral("Rechercher ou scanner un produit"));
    m_search->addAction(appIcon(AppIcon::search, AppColors::onSurfaceVariant), QLineEdit::LeadingPosition);
    m_clearSearch
        = m_search->addAction(appIcon(AppIcon::close, AppColors::onSurfaceVariant), QLineEdit::TrailingPosition);
    m_clearSearch->setToolTip(QStringLiteral("Effacer la recherche"));
    m_clearSearch->setVisible(false);
    // Emptying a filled field emits textChanged, so this takes the same path through
    // surTexteChange() as erasing by hand.
    connect(m_clearSearch, &QAction::triggered, this, [this] { m_search->clear(); });
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) { surTexteChange(text); });
    // Return does not wait for the debounce: the text is tried as a code straight away.
    connect(m_search, &QLineEdit::returnPressed, this, [this] { ajouterSiCestUnCode(m_search->text()); });
    // A burst typed while another control has the focus (or none has) is read here all the same, a
    // question of the counter's open or not.
    new CaptureDeDouchette(
        this, m_search, [this](const QString& code) { lireCodeDeLaDouchette(code); }, clock, true);
    productLayout->addWidget(m_search);
    m_hint = texteNewSale(QStringLiteral("Toucher : ajouter 1 · Appui long : choisir la quantité"));
    productLayout->addWidget(m_hint);
    m_grid = new CounterProductGrid(
        [this](int i) -> QWidget* {
            // The list may have changed since the grid last counted it: a stale position builds nothing.
            const QList<int>& shown = filteredProducts();
            // Two steps of indexing: i is a position in the filtered list, and the value found
            // there is a position in m_products. With a filtered list of 2 and 5, i = 1 builds the
            // tile of product 5, and i = 2 gets an empty widget.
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
    // The same stretch as the grid, so the message can fill the grid's place when nothing matches.
    productLayout->addWidget(m_noMatch, 1);

    m_cartPane = buildCartPane();
    m_divider = new QFrame;
    m_divider->setFixedWidth(1);
    m_divider->setStyleSheet(QStringLiteral("background:%1;").arg(AppColors::outlineVariant.name()));
    // Stretches 3 and 2 share what the divider leaves. With m_main 1001 pixels wide, the divider
    // takes 1 and the panes about 600 and 400, as far as their minimum sizes allow. arrange() sets
    // these factors again.
    m_panes->addWidget(m_productPane, 3);
    m_panes->addWidget(m_divider);
    m_panes->addWidget(m_cartPane, 2);
    m_body->addWidget(m_main, 1);

    layout->addWidget(buildSaleBar(appBar));

    // The confirmation floats under the app bar and lets clicks through.
    m_confirmation = texteNewSale(QString(), QStringLiteral("confirmation-ajout"));
    // A child of the screen but in no layout: arrange() gives it its geometry, so it can lie over
    // the products without pushing them.
    m_confirmation->setParent(this);
    m_confirmation->setAlignment(Qt::AlignCenter);
    m_confirmation->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_confirmation->setStyleSheet(QStringLiteral("background:%1; color:%2; border-radius:24px; padding:12px;")
                                      .arg(AppColors::inverseSurface.name(), AppColors::onInverseSurface.name()));
    m_confirmation->hide();

    // m_loading is still true here, so this first pass shows the loading text and returns before
    // drawing chips, grid or cart.
    render();
    m_relecture->demarrer();
    // Each change of the sync tick reads the products again, whether or not the counter is on top.
    m_container.listen<int>(syncTickProvider, this, [this](const int&, const int&) { loadProducts(); });
    // From the event loop: loads that end without waiting must not finish inside the constructor.
    QTimer::singleShot(0, this, [this] {
        // None of these is awaited: QCoro tasks start when called and go on after the returned
        // object is dropped. They overlap, so each has to draw its own result and cope with its
        // own failure.
        loadProducts();
        loadTillState();
        loadHeldCartCount();
        loadCustomUnits();
        loadFrequentProducts();
    });
}

NewSaleScreen::~NewSaleScreen() = default;

// Loading

QCoro::Task<> NewSaleScreen::loadTillState()
{
    // Reads the device, calls fetchCurrent(), then reads the device again. The first reading can
    // only take the banner away early; showing it waits for the end, so a session that
    // fetchCurrent() brings in does not make the banner flash.
    const ScreenGuard guard(this);
    CashSessionRepository& tills = m_container.read(cashSessionRepositoryProvider);
    // Read before any wait: the screen may close while it reads.
    const QString shopId = m_shop.id;
    bool openLocally = false;
    try {
        auto reading = tills.localOpenSession(shopId);
        if (co_await guard(reading)) {
            openLocally = true;
            // Drawn early only if the banner was up; otherwise there is nothing to correct yet.
            if (m_tillClosed) {
                m_tillClosed = false;
                render();
            }
        }
    } catch (const std::exception&) {
    }
    // The answer kept when the second part throws. With a session open locally and a failed fetch,
    // closed stays false and no banner shows; with none found locally, or a failed first reading,
    // it stays true and the banner appears.
    bool closed = !openLocally;
    try {
        auto fetching = tills.fetchCurrent(shopId, false);
        co_await guard(fetching);
        auto again = tills.localOpenSession(shopId);
        closed = !(co_await guard(again));
    } catch (const std::exception&) {
    }
    m_tillClosed = closed;
    render();
    // Emitted after a failed reading too, since both blocks swallow standard exceptions and go on
    // to here.
    emit tillStateLoaded();
}

QCoro::Task<> NewSaleScreen::loadFrequentProducts()
{
    const ScreenGuard guard(this);
    try {
        auto reading = m_container.read(catalogRepositoryProvider).frequentProducts(m_shop.id);
        QList<Product> frequent = co_await guard(reading);
        // Replaced only once the whole list has been read, so a failure leaves the chips already
        // on display.
        m_frequentProducts = std::move(frequent);
        renderHeaders();
    } catch (const std::exception&) {
    }
}

QCoro::Task<> NewSaleScreen::loadCustomUnits()
{
    const ScreenGuard guard(this);
    try {
        auto reading = m_container.read(customUnitRepositoryProvider).listCustomUnits(m_shop.organizationId);
        const QList<CustomUnit> units = co_await guard(reading);
        // The units are registered before the products are drawn again, so the new drawing can use
        // them. If the reading fails, neither step runs.
        registerCustomUnits(units);
        renderProducts();
    } catch (const std::exception&) {
    }
}

QCoro::Task<> NewSaleScreen::openTill()
{
    const ScreenGuard guard(this);
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    auto opening = navigator->push(new CashSessionScreen(m_container, m_shop.id, m_shop.currency));
    co_await guard(opening);
    // The session may have been opened or closed on the pushed screen, so the state is read again
    // once that screen's task ends, and the banner follows.
    auto reloading = loadTillState();
    co_await guard(reloading);
}

void NewSaleScreen::rafraichirSiRegarde()
{
    // Neither load is awaited by the other. The frequent products, custom units and held cart
    // count are not part of this periodic refresh.
    loadProducts();
    loadTillState();
}

void NewSaleScreen::didChangeAppLifecycleState(Qt::ApplicationState state)
{
    m_relecture->surEtatApplication(state);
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
    // Reset after clear(), because emptying a filled field runs surTexteChange() on the spot; the
    // detector then starts the next scan with nothing left over.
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
    // At 759 pixels the cart is under the products; at 760 it is beside them.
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
    // A question over the counter keeps them: the navigator gives the search back when it closes.
    if (!Navigator::estRegarde(this))
        return;
    // The search takes the keys when nothing has the focus, when the holder is hidden, or when it
    // is the screen itself or lies outside the counter. A visible control inside the counter keeps
    // them, so a refresh that ends in render() does not pull the cashier out of a field.
    QWidget* focus = window()->focusWidget();
    if (m_search->isVisible() && (!focus || !focus->isVisible() || focus == this || !isAncestorOf(focus)))
        m_search->setFocus();
}

void NewSaleScreen::arrange()
{
    const bool stacked = isStacked();
    m_panes->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    m_panes->setStretchFactor(m_productPane, 3);
    // Stacked, the cart's share comes from cartFlex() instead of a fixed 2, so arrange() has to
    // run again whenever that value changes, not just on a resize.
    m_panes->setStretchFactor(m_cartPane, stacked ? cartFlex() : 2);
    m_divider->setVisible(!stacked);
    // Beside the cart, the pill stays over the products: the cart's band and new line must stay readable.
    int right = width() - 24;
    if (!stacked) {
        // Applies any pending layout first. Without it, mapTo() below could read where the cart
        // pane stood before the direction or the width changed.
        if (QLayout* layout = this->layout())
            layout->activate();
        right = std::min(right, m_cartPane->mapTo(this, QPoint(0, 0)).x() - 24);
    }
    // Stacked at 400 wide, right is 376 and the pill 352 wide, leaving 24 on both sides. Beside a
    // cart that starts at 600, right is 576 and the pill again stops 24 short. The lower bound of
    // 0 keeps the width from going negative in a very narrow window.
    m_confirmation->setGeometry(24, 64, std::max(0, right - 24), 48);
}

void NewSaleScreen::render()
{
    const bool shown = !m_loading && !m_products->isEmpty();
    m_loadingLabel->setVisible(m_loading);
    // The failure and its reason are seen only when there are no products to show; with products
    // on display this label is hidden.
    m_emptyCatalogue->setText(m_readFailure
            ? QStringLiteral("Impossible de lire les produits enregistrés sur ce téléphone : ") + *m_readFailure
            : kEmptyCatalogue);
    m_emptyCatalogue->setVisible(!m_loading && m_products->isEmpty());
    m_main->setVisible(shown);
    m_bottom->setVisible(shown);
    m_stale->setVisible(m_variantsStale);
    m_tillBanner->setVisible(m_tillClosed);
    // Without products the chips, grid and cart are left as they were; the next pass that has
    // products draws them.
    if (!shown)
        return;
    renderHeaders();
    renderProducts();
    renderCart();
    // Last, because offrirLaRecherche() wants the search field visible, which it cannot be before
    // m_main is shown.
    offrirLaRecherche();
}

#include "moc_new_sale_screen.cpp"
