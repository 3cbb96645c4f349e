/*
 * Builds the body shared by the screens that list one product's records, and runs the reads and
 * changes behind it. A subclass fills a ProductRecordsView in its render() and hands it to
 * showView, which swaps the old body for one built from scratch. Each change goes through
 * runChange, which draws the busy state, waits, reloads or keeps a message, then draws again.
 * Waits go through a ScreenGuard because the screen can close while a task is pending.
 */
#include "features/catalog/presentation/product_records_list.h"

#include "design/app_theme.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/catalog/presentation/variants_unavailable_banner.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/zone_defilante.h"

#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

QWidget* loadingBody()
{
    auto* body = new QWidget;
    auto* l = new QVBoxLayout(body);
    l->addStretch(1);
    l->addWidget(new BusyIndicator(32, AppColors::primary), 0, Qt::AlignCenter);
    l->addStretch(1);
    return body;
}

QWidget* scrollingRows(const QList<QWidget*>& rows, const QMargins& margins)
{
    auto* list = new QWidget;
    auto* l = new QVBoxLayout(list);
    l->setContentsMargins(margins);
    for (QWidget* row : rows)
        l->addWidget(row);
    l->addStretch(1);
    auto* scroll = zoneDefilante(list);
    return scroll;
}

QWidget* productRecordsBody(const ProductRecordsView& view)
{
    auto* root = new QWidget;
    auto* body = new QVBoxLayout(root);
    body->setContentsMargins(16, 8, 16, 16);
    // A reload with rows already on screen keeps the list, and only an empty one gives way to the
    // spinner. No row widget is left without a parent here, since there are none.
    if (view.loading && view.rows.isEmpty()) {
        body->addWidget(loadingBody(), 1);
    } else {
        if (view.variantsUnavailable)
            body->addWidget(new VariantsUnavailableBanner);
        auto* summary = new Carte;
        summary->setObjectName(view.summaryKey);
        auto* title = new QLabel(view.summaryTitle);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        summary->body()->addWidget(title);
        summary->body()->addWidget(new QLabel(view.summaryText));
        body->addWidget(summary);
        if (view.message) {
            auto* message = wrappingLabel(*view.message);
            message->setObjectName(view.messageKey);
            setTextColor(message, AppColors::error);
            body->addWidget(message);
        }
        auto* divider = new QFrame;
        divider->setFrameShape(QFrame::HLine);
        body->addWidget(divider);
        // The view is const, so the list is copied before the empty text joins it as an ordinary
        // row. Adding the rows to a layout gives them a parent, so a view's rows serve for one
        // body only.
        QList<QWidget*> rows = view.rows;
        if (rows.isEmpty()) {
            auto* none = new QLabel(view.emptyText);
            none->setAlignment(Qt::AlignCenter);
            rows.append(none);
        }
        body->addWidget(scrollingRows(rows), 1);
    }
    if (view.action)
        body->addWidget(view.action);
    return root;
}

QCoro::Task<bool> afficherPuisRafraichir(QWidget* screen, CatalogRepository& catalog, QString shopId, bool force,
    std::function<QCoro::Task<>()> lireLeCache, bool* chargement, std::function<void()> afficher)
{
    const ScreenGuard guard(screen);
    auto reading = lireLeCache();
    // This wait stands outside the try: a failed first reading goes to the caller as an exception,
    // while a failed refresh only turns the result to false.
    co_await guard(reading);
    *chargement = false;
    afficher();
    bool refreshed = true;
    try {
        auto refreshing = catalog.refreshFromBackend(shopId, force);
        co_await guard(refreshing);
    } catch (const std::exception&) {
        refreshed = false;
    }
    // Without a refresh the copy has nothing new to give. `afficher` is not run after this second
    // reading, so drawing it is left to `lireLeCache` or to the caller.
    if (refreshed) {
        auto again = lireLeCache();
        co_await guard(again);
    }
    co_return refreshed;
}

ProductRecordsScreen::ProductRecordsScreen(
    ProviderContainer& container, Shop shop, Product product, const QString& objectName, QWidget* parent)
    : QWidget(parent), m_container(container), m_shop(std::move(shop)), m_product(std::move(product))
{
    setObjectName(objectName);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppBar(m_product.name));
    m_bodyLayout = new QVBoxLayout;
    layout->addLayout(m_bodyLayout, 1);
}

void ProductRecordsScreen::demarrer()
{
    render();
    // The reads wait for the event loop, so whoever builds the screen can connect to its signals
    // first. With `this` as context, the timer does nothing if the screen is destroyed before
    // then.
    QTimer::singleShot(0, this, [this] {
        load();
        lireLeRole();
    });
}

CatalogRepository& ProductRecordsScreen::catalogue() const
{
    return m_container.read(catalogRepositoryProvider);
}

QCoro::Task<> ProductRecordsScreen::runChange(
    QCoro::Task<ActionOutcome> change, std::function<QString(const std::exception_ptr&)> describe)
{
    const ScreenGuard guard(this);
    m_busy = true;
    // The last failure is cleared before drawing, so an old message never stands beside a new
    // change in progress.
    m_message.reset();
    render();
    const std::exception_ptr failure = (co_await guard(change)).failure;
    if (failure) {
        m_message = describe(failure);
    } else {
        // Still busy during the reload: the actions come back together with the fresh list, not
        // over the old one.
        auto reloading = load();
        co_await guard(reloading);
    }
    m_busy = false;
    render();
    emit actionTerminee();
}

void ProductRecordsScreen::showView(const ProductRecordsView& view)
{
    replaceScreenBody(m_bodyLayout, m_body, productRecordsBody(view));
}

#include "moc_product_records_list.cpp"
