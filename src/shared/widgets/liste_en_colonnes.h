#pragma once

#include <QList>
#include <QMargins>
#include <QPointer>
#include <QScrollArea>
#include <functional>

struct ListeEnColonnesOptions
{
    QWidget* header = nullptr;
    QWidget* footer = nullptr;
    QMargins padding;
    Qt::ScrollBarPolicy scrolling = Qt::ScrollBarAsNeeded;
    int spacing = 0;
    int minColumn = 360;
    // When set, a new item count keeps the items already built and gives each its new index, instead of
    // building them again: a list redrawn at every keystroke then only changes texts.
    std::function<void(QWidget* item, int index)> refill;
    // With refill: items a shorter list no longer needs are hidden and kept for a longer one, instead of being
    // deleted and built again; park is given each of them to let go of what it showed (its names included).
    std::function<void(QWidget* item)> park;
};

// A long list in one to three columns by the column rule: header, rows of items, footer. Rows are built
// only as they come into view.
class ListeEnColonnes : public QScrollArea
{
    Q_OBJECT
    // Read by name from outside the screen's code (the cold-start benchmark's probe in the running application).
    Q_PROPERTY(int itemCount READ itemCount)
public:
    using Options = ListeEnColonnesOptions;

    ListeEnColonnes(
        int itemCount, std::function<QWidget*(int)> itemBuilder, Options options = {}, QWidget* parent = nullptr);

    // New items: the rows are built again from the builder (or refilled, see Options::refill).
    void setItemCount(int itemCount);
    // Item `index` built again from the builder, in its place, when it was built; the old one is deleted once
    // the event that asked for it has returned (its own button may have).
    void rebuildItem(int index);

    int itemCount() const { return m_itemCount; }
    int columnCount() const { return m_columns; }
    // Lines of the list: the header, the rows of items and the footer.
    int lineCount() const;
    int builtItemCount() const { return m_built; }
    // The widgets of row `row`, one per column, empty cells as none.
    QList<QWidget*> rowItems(int row) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relayout();
    void dropRows();
    void refillRows();
    // Row `row`'s items in `widget` given their indexes: kept ones refilled, missing ones built, extra ones
    // parked or deleted.
    void fillRow(QWidget* widget, int row);
    void parkItem(QWidget* item);
    QWidget* buildRow(int row);
    QWidget* newRowsHolder();

    int m_itemCount;
    std::function<QWidget*(int)> m_builder;
    Options m_options;
    QWidget* m_canvas;
    // The rows' parent, over the canvas: dropped whole when a list of thousands changes.
    QWidget* m_rowsHolder = nullptr;
    QList<QWidget*> m_rows;
    // Each built row's height at m_laidOutWidth (-1: to measure) and the bottom it was placed at; the first
    // m_validRows are placed.
    QList<int> m_heights;
    QList<int> m_bottoms;
    int m_validRows = 0;
    int m_laidOutWidth = -1;
    int m_headerHeight = -1;
    // Rows a shorter list left hidden, their items parked (Options::park).
    QList<QWidget*> m_spareRows;
    int m_columns = 0;
    int m_built = 0;
    bool m_inLayout = false;
};
