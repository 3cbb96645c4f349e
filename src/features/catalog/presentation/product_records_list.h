#pragma once

#include "features/catalog/data/catalog_repository.h"
#include "features/catalog/presentation/product_form_pieces.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class LoadingFilledButton;
class QVBoxLayout;

// The screens that list the stock records of one product (its batches, its variants) share their shape:
// a summary card, the message of the last action, the list and the action button under it, read first
// from the device and again once the catalogue is refreshed from the server.

// Puts `next` in the place of the screen's current body, which goes once the current event is over.
void replaceScreenBody(QVBoxLayout* holder, QWidget*& current, QWidget* next);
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
QCoro::Task<> loadProductRecords(QPointer<QWidget> screen, ProductRecords<Record>* records, CatalogRepository* catalog,
    QString shopId, std::function<QCoro::Task<QList<Record>>()> readLocal, std::function<void()> render)
{
    auto firstReading = readOrNone(readLocal());
    std::optional<QList<Record>> found = co_await std::move(firstReading);
    if (!screen)
        co_return;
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
    const std::optional<CatalogRefresh> refreshed = co_await std::move(refreshing);
    if (!screen)
        co_return;
    if (refreshed)
        records->variantsUnavailable = refreshed->variantsStale;
    auto secondReading = readOrNone(readLocal());
    found = co_await std::move(secondReading);
    if (!screen)
        co_return;
    if (found)
        records->items = *found;
    records->loading = false;
    render();
}
