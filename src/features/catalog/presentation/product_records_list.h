#pragma once

#include "core/providers/provider_container.h"
#include "features/catalog/data/catalog_repository.h"
#include "features/catalog/domain/product.h"
#include "features/catalog/presentation/product_form_pieces.h"
#include "features/shop/domain/shop.h"
#include "shared/widgets/corps_d_ecran.h"
#include "shared/widgets/screen_guard.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class LoadingFilledButton;
class QVBoxLayout;

// The screens that list the stock records of one product (its batches, its variants) share their shape:
// a summary card, the message of the last action, the list and the action button under it, read first
// from the device and again once the catalogue is refreshed from the server.

// A body that only says it is loading.
QWidget* loadingBody();
// Rows one under the other, at the top of an area that scrolls without a frame.
QWidget* scrollingRows(const QList<QWidget*>& rows, const QMargins& margins = {});

// What a list of a product's records shows.
struct ProductRecordsView
{
    bool loading = true;
    bool variantsUnavailable = false;
    QString summaryKey;
    QString summaryTitle;
    QString summaryText;
    std::optional<QString> message;
    QString messageKey;
    QString emptyText;
    QList<QWidget*> rows;
    LoadingFilledButton* action = nullptr;
};
// The body for that view: a spinner while loading with nothing to show yet, else the whole list; the
// action button under it in both.
QWidget* productRecordsBody(const ProductRecordsView& view);

// Reads the device's copy with `lireLeCache`, clears `chargement` and shows the copy with `afficher`,
// refreshes the catalogue from the server (`force`: even when it was read a moment ago) and, when the server
// answered, reads the copy again. Gives whether the server answered; ends with `screen` if it goes meanwhile.
QCoro::Task<bool> afficherPuisRafraichir(QWidget* screen, CatalogRepository& catalog, QString shopId, bool force,
    std::function<QCoro::Task<>()> lireLeCache, bool* chargement, std::function<void()> afficher);

// The records of one product as a list screen holds them.
template <typename Record> struct ProductRecords
{
    QList<Record> items;
    bool loading = true;
    bool variantsUnavailable = false;
};

// Reads the records on the device and shows them at once when there are any, refreshes the catalogue from
// the server, then reads them again. A failed read or refresh keeps what is shown; `render` runs after
// each change, and never once the screen is gone.
template <typename Record>
QCoro::Task<> loadProductRecords(QWidget* screen, ProductRecords<Record>* records, CatalogRepository* catalog,
    QString shopId, std::function<QCoro::Task<QList<Record>>()> readLocal, std::function<void()> render)
{
    const ScreenGuard guard(screen);
    auto firstReading = readOrNone(readLocal());
    std::optional<QList<Record>> found = co_await guard(firstReading);
    if (found && !found->isEmpty()) {
        records->items = *found;
        records->loading = false;
        render();
    }
    if (records->items.isEmpty()) {
        records->loading = true;
        render();
    }
    auto refreshing = readOrNone(catalog->refreshFromBackend(shopId, true));
    const std::optional<CatalogRefresh> refreshed = co_await guard(refreshing);
    if (refreshed)
        records->variantsUnavailable = refreshed->variantsStale;
    auto secondReading = readOrNone(readLocal());
    found = co_await guard(secondReading);
    if (found)
        records->items = *found;
    records->loading = false;
    render();
}

// The screen of one product's records (its batches, its variants): the product's name in the bar, the body
// drawn again at each change, the reads at opening and after each change, and the message of a failed one.
class ProductRecordsScreen : public QWidget
{
    Q_OBJECT
public:
    bool isBusy() const { return m_busy; }

signals:
    void chargementTermine();
    void actionTerminee();

protected:
    ProductRecordsScreen(
        ProviderContainer& container, Shop shop, Product product, const QString& objectName, QWidget* parent);

    // The screen of the records calls it at the end of its constructor: first drawing, then the reads.
    void demarrer();
    virtual QCoro::Task<> load() = 0;
    virtual QCoro::Task<> lireLeRole() = 0;
    virtual void render() = 0;

    // Reads the records into `records` as loadProductRecords does, then says the load is over.
    template <typename Record>
    QCoro::Task<> chargerLesFiches(
        ProductRecords<Record>* records, std::function<QCoro::Task<QList<Record>>(CatalogRepository&)> readLocal)
    {
        const ScreenGuard guard(this);
        CatalogRepository* catalog = &catalogue();
        auto loading = loadProductRecords<Record>(
            this, records, catalog, m_shop.id, [catalog, readLocal] { return readLocal(*catalog); },
            [this] { render(); });
        co_await guard(loading);
        emit chargementTermine();
    }

    // Busy while the change runs, then the list read again; its failure described above the list.
    QCoro::Task<> runChange(
        QCoro::Task<ActionOutcome> change, std::function<QString(const std::exception_ptr&)> describe);
    void showView(const ProductRecordsView& view);
    CatalogRepository& catalogue() const;

    ProviderContainer& m_container;
    Shop m_shop;
    Product m_product;
    bool m_busy = false;
    std::optional<QString> m_message;

private:
    QVBoxLayout* m_bodyLayout;
    QWidget* m_body = nullptr;
};
