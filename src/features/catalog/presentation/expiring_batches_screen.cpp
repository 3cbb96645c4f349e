/*
 * Shows the batches held in m_batches as cards, each leading to the batches of its product. load
 * drives the screen: it draws, then hands the local reading (lireLeCache), the loading flag and
 * render to afficherPuisRafraichir, whose answer decides whether the offline notice appears.
 * render rebuilds the whole body from the members, so a change of state is visible only once
 * render has run again. Closing an opened product leads back to load.
 */
#include "features/catalog/presentation/expiring_batches_screen.h"

#include "core/formatting/money_format.h"
#include "core/providers/core_providers.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/catalog/presentation/product_batches_screen.h"
#include "features/catalog/presentation/product_records_list.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/styled_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

ExpiringBatchesScreen::ExpiringBatchesScreen(ProviderContainer& container, Shop shop, QWidget* parent)
    : QWidget(parent), m_container(container), m_shop(std::move(shop))
{
    setObjectName(QStringLiteral("expiring-batches-screen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new AppBar(QStringLiteral("À écouler"));
    m_refresh = bar->addRefreshAction(QStringLiteral("actualiser"), [this] { load(); });
    layout->addWidget(bar);
    m_bodyLayout = new QVBoxLayout;
    layout->addLayout(m_bodyLayout, 1);
    // Fills the body before any reading has begun, so the screen is never blank under its bar.
    render();
    // Starts on a later turn of the event loop, once the constructor has returned and its caller
    // can connect to chargementTermine.
    QTimer::singleShot(0, this, [this] { load(); });
}

QCoro::Task<> ExpiringBatchesScreen::lireLeCache()
{
    const ScreenGuard guard(this);
    CatalogRepository& catalog = m_container.read(catalogRepositoryProvider);
    try {
        auto batches = catalog.localExpiringBatches(m_shop.id);
        const QList<StockBatch> found = co_await guard(batches);
        auto products = catalog.localProducts(m_shop.id, true);
        const QList<Product> all = co_await guard(products);
        // Both readings are finished before a member changes: if either throws, the batches and
        // products read earlier stay together as they were.
        m_batches = found;
        m_products.clear();
        for (const Product& p : all)
            m_products.insert(p.id, p);
    } catch (const std::exception&) {
    }
}

QCoro::Task<> ExpiringBatchesScreen::load()
{
    const ScreenGuard guard(this);
    m_loading = true;
    m_message.reset();
    render();
    // The flag goes by address because load itself only sets it to true.
    auto loading = afficherPuisRafraichir(
        this, m_container.read(catalogRepositoryProvider), m_shop.id, false, [this] { return lireLeCache(); },
        &m_loading, [this] { render(); });
    const bool refreshed = co_await guard(loading);
    if (!refreshed)
        m_message = QStringLiteral("Hors ligne — affichage des dernières données connues.");
    render();
    emit chargementTermine();
}

// Product and variant come by value: the coroutine keeps its own copies, since a render may
// replace the tapped card before the pushed screen closes.
QCoro::Task<> ExpiringBatchesScreen::ouvrir(Product product, std::optional<QString> variantId)
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    const ScreenGuard guard(this);
    auto opening = navigator->push(new ProductBatchesScreen(m_container, m_shop, product, variantId));
    co_await guard(opening);
    load();
}

void ExpiringBatchesScreen::render()
{
    m_refresh->setEnabled(!m_loading);
    // Only an empty list gives way to the loading body; batches already read stay on view during a
    // refresh.
    if (m_loading && m_batches.isEmpty()) {
        replaceScreenBody(m_bodyLayout, m_body, loadingBody());
        return;
    }
    auto* root = new QWidget;
    auto* body = new QVBoxLayout(root);
    body->setContentsMargins(16, 8, 16, 16);
    if (m_message) {
        auto* message = new QLabel(*m_message);
        message->setStyleSheet(QStringLiteral("font-size: 12px;"));
        body->addWidget(message);
    }
    if (m_batches.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("Rien ne périme dans les prochains jours."));
        none->setAlignment(Qt::AlignCenter);
        body->addWidget(none, 1);
        replaceScreenBody(m_bodyLayout, m_body, root);
        return;
    }
    QList<QWidget*> rows;
    for (const StockBatch& batch : m_batches) {
        const QColor colour = batch.expired ? AppColors::error : AppColors::offline;
        // A batch whose product is not in m_products still gets its card, titled « Produit inconnu
        // », and tapping that card does nothing.
        const auto product = m_products.constFind(batch.productId);
        const bool known = product != m_products.constEnd();
        const Product found = known ? *product : Product();
        const std::optional<QString> variant = batch.variantId;
        // The callback holds copies: lireLeCache clears and refills m_products while cards are on
        // screen, so a reference or iterator into it would dangle.
        auto* card = new CarteATaper([this, known, found, variant] {
            if (known)
                ouvrir(found, variant);
        });
        card->setObjectName(QStringLiteral("a-ecouler-") + batch.id);
        auto* row = new QHBoxLayout;
        auto* icon = new QLabel;
        icon->setPixmap(appIcon(batch.expired ? AppIcon::errorOutline : AppIcon::warning, colour, 24).pixmap(24, 24));
        row->addWidget(icon);
        auto* texts = new QVBoxLayout;
        texts->addWidget(new QLabel(known ? found.name : QStringLiteral("Produit inconnu")));
        auto* sub = new QLabel(
            formatQuantity(batch.quantity) + QStringLiteral(" · ") + expiryLabel(batch, clockOf(m_container)));
        setTextColor(sub, colour);
        texts->addWidget(sub);
        row->addLayout(texts, 1);
        row->addWidget(new QLabel(QStringLiteral("›")));
        card->body()->addLayout(row);
        rows.append(card);
    }
    body->addWidget(scrollingRows(rows), 1);
    replaceScreenBody(m_bodyLayout, m_body, root);
}

#include "moc_expiring_batches_screen.cpp"
