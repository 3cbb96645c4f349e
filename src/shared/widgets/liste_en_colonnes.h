#pragma once

#include "shared/widgets/row_heights.h"

#include <QAbstractScrollArea>
#include <QList>
#include <QMap>
#include <QMargins>
#include <functional>

struct ListeEnColonnesOptions
{
    // Above and below the rows, scrolled with them.
    QWidget* header = nullptr;
    QWidget* footer = nullptr;
    QMargins padding;
    Qt::ScrollBarPolicy scrolling = Qt::ScrollBarAsNeeded;
    // Between columns; rowSpacing between rows (below each row).
    int spacing = 0;
    int rowSpacing = 0;
    int minColumn = 360;
    // When set, as many columns as items at most this wide need, however many, instead of the column rule.
    int maxColumn = 0;
    // When set, every item is this high: no row is measured.
    int itemHeight = 0;
    // When set, a new item count keeps the items already built and gives each its new index, instead of
    // building them again: a list redrawn at every keystroke then only changes texts.
    std::function<void(QWidget* item, int index)> refill;
    // With refill: items no longer needed (a shorter list, rows scrolled out of view) are hidden and kept for
    // other rows, instead of being deleted and built again; park is given each of them to let go of what it
    // showed (its names included).
    std::function<void(QWidget* item)> park;
};

// A long list in columns (one to three by the column rule, or as many as `maxColumn` gives): header, rows of items,
// footer. Only the rows in view, and a margin around them, exist as widgets, whatever the gesture (a thumb dragged
// anywhere, End, Page Down, a taller window): the others are known by their measured height, or by an estimate
// until they are measured. A row holding the keyboard focus is kept while it has it.
class ListeEnColonnes : public QAbstractScrollArea
{
    Q_OBJECT
    // Read by name from outside the screen's code (the cold-start benchmark's probe in the running application).
    Q_PROPERTY(int itemCount READ itemCount)
public:
    using Options = ListeEnColonnesOptions;
    // Where a new item count leaves the view.
    enum class Scroll { kept, toTop };
    // A place in the list that outlives its rows: the item whose row is at the top of the view, and how far
    // below that row's top the view starts; item -1 is the top of the list.
    struct Place
    {
        int item = -1;
        int offset = 0;
        bool operator==(const Place&) const = default;
    };

    ListeEnColonnes(
        int itemCount, std::function<QWidget*(int)> itemBuilder, Options options = {}, QWidget* parent = nullptr);

    // New items: the rows in view are built again from the builder (or refilled, see Options::refill), the view
    // where it was (the same item at the top) or back at the top.
    void setItemCount(int itemCount, Scroll scroll = Scroll::kept);
    // Item `index` built again from the builder, in its place, when it is built; the old one is deleted once
    // the event that asked for it has returned (its own button may have).
    void rebuildItem(int index);
    // The items built that `stale` names (given an item's index and its widget) are built again.
    void rebuildItemsWhere(const std::function<bool(int index, QWidget* item)>& stale);

    Place place() const;
    // The view brought to `place`, now or once the list is laid out.
    void setPlace(Place place);

    int itemCount() const { return m_itemCount; }
    int columnCount() const { return m_columns; }
    // Lines of the list: the header, the rows of items and the footer.
    int lineCount() const;
    // The items built now: those of the rows in view and around them.
    int builtItemCount() const;
    // The widgets of row `row`, one per column, empty cells as none; nothing when the row is not built.
    QList<QWidget*> rowItems(int row) const;
    // Item `index`'s widget when it is built, else none.
    QWidget* item(int index) const;

    // As a scroll area's: as high as the content, up to 24 lines of text.
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Tab brings the control it reaches in the list into view.
    bool focusNextPrevChild(bool next) override;

private:
    enum class Anchor { top, item, end };

    int rowCount() const;
    int columnsFor(int inner) const;
    // Where the rows start and the content's full height, the header and footer included.
    qint64 rowsTop() const;
    qint64 contentHeight() const;
    // The scroll value the anchor asks for, given the heights known now.
    qint64 anchoredValue() const;
    void anchorAt(qint64 value);
    void relayout();
    // Lays the list out once at the viewport's present size.
    void layOut();
    // Builds (and measures, unless heights are fixed) the rows from `from` to `to` in content coordinates;
    // whether a height changed.
    bool buildBetween(qint64 from, qint64 to);
    QWidget* ensureRow(int row);
    bool measureRow(int row, QWidget* widget);
    int measurePart(QWidget* part) const;
    // Places the rows built at the scroll `value`, and lets go of those further than `keep` from the view.
    void placeRows(qint64 value, qint64 keep);
    // Lets go of a row: parked for another (Options::park) or deleted; a row with the focus stays unless `stale`.
    void releaseRow(QWidget* row);
    void dropAllRows();
    // Row `row`'s items in `widget` given their indexes: kept ones refilled, missing ones built, extra ones
    // parked or deleted.
    void fillRow(QWidget* widget, int row);
    void parkItem(QWidget* item);
    QWidget* buildRow(int row);
    bool holdsFocus(const QWidget* row) const;

    int m_itemCount;
    std::function<QWidget*(int)> m_builder;
    Options m_options;
    RowHeights m_heights;
    // The rows built, by row.
    QMap<int, QWidget*> m_live;
    // Rows of the list before a new item count, to refill before any other.
    QList<QWidget*> m_reusable;
    // Rows let go of, their items parked (Options::park).
    QList<QWidget*> m_spare;
    Anchor m_anchor = Anchor::top;
    int m_anchorItem = 0;
    qint64 m_anchorOffset = 0;
    int m_columns = 0;
    int m_laidOutWidth = -1;
    int m_headerHeight = 0;
    int m_footerHeight = 0;
    bool m_partsMeasured = false;
    bool m_inLayout = false;
};
