/*
 * Shows a long list while keeping widgets only for the rows near the view. The scroll position is
 * kept as an anchor (top, end, or an item and an offset), because row heights are estimates until
 * measured and a plain pixel value would drift. Scrolling, resizing and changes of content end in
 * relayout; layOut builds and measures rows around the anchor, sets the scroll bar, and places or
 * releases rows. m_live holds the rows in use, m_reusable those awaiting a refill after a new item
 * count, m_spare the parked ones.
 */
#include "shared/widgets/liste_en_colonnes.h"

#include "shared/widgets/colonnes_de_cartes.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <algorithm>
#include <limits>

namespace {

constexpr int estimatedRowHeight = 64;
// Rows let go of and kept for others (Options::park): about two screenfuls.
constexpr qsizetype kSpareRows = 64;
// Passes of measuring before the rows in view are placed: each one measures rows the one before brought into view.
constexpr int kMeasuringPasses = 8;

} // namespace

// With a fixed item height the estimate is exact, spacing included, and rows are not measured.
ListeEnColonnes::ListeEnColonnes(
    int itemCount, std::function<QWidget*(int)> itemBuilder, Options options, QWidget* parent)
    : QAbstractScrollArea(parent),
      m_itemCount(qMax(0, itemCount)),
      m_builder(std::move(itemBuilder)),
      m_options(options),
      m_heights(options.itemHeight > 0 ? options.itemHeight + options.rowSpacing : estimatedRowHeight)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(m_options.scrolling);
    // What is behind the list shows through it, as through a scroll area.
    viewport()->setBackgroundRole(QPalette::NoRole);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(20);
    // The filter catches the layout requests of these two parts, so that a change of their height
    // moves the rows.
    for (QWidget* part : { m_options.header, m_options.footer }) {
        if (part) {
            part->setParent(viewport());
            part->installEventFilter(this);
            part->show();
        }
    }
}

// An anchor on an item past the new end is brought back to the last row by anchoredValue.
void ListeEnColonnes::setItemCount(int itemCount, Scroll scroll)
{
    m_itemCount = qMax(0, itemCount);
    if (scroll == Scroll::toTop)
        m_anchor = Anchor::top;
    if (m_options.refill) {
        // The rows shown are refilled with the items now in their place, before any other is taken.
        m_reusable.append(m_live.values());
        m_live.clear();
    } else {
        dropAllRows();
    }
    m_heights.reset(rowCount());
    relayout();
}

// Does nothing for an item whose row is not built: it is filled when its row comes into view.
void ListeEnColonnes::rebuildItem(int index)
{
    if (m_columns <= 0 || index < 0 || index >= m_itemCount)
        return;
    QWidget* row = m_live.value(index / m_columns);
    if (!row)
        return;
    auto* layout = static_cast<CardGridLayout*>(row->layout());
    QWidget* fresh = m_builder(index);
    // Measured as it will be drawn (its style and layout in place), so that the list does not shrink a moment
    // and scroll.
    fresh->ensurePolished();
    if (QLayout* own = fresh->layout())
        own->activate();
    QLayoutItem* old = layout->replaceWidgetAt(index % m_columns, fresh);
    fresh->show();
    if (old) {
        if (QWidget* widget = old->widget()) {
            // The focus goes to the same control in the new item, else to the item: left to the focus chain,
            // it would move on to wherever the chain leads.
            if (QWidget* focus = QApplication::focusWidget(); focus && widget->isAncestorOf(focus)) {
                QWidget* same
                    = focus->objectName().isEmpty() ? nullptr : fresh->findChild<QWidget*>(focus->objectName());
                (same ? same : fresh)->setFocus(Qt::OtherFocusReason);
            }
            widget->hide();
            // Deferred, because the rebuild may have been set off from within the old item.
            widget->deleteLater();
        }
        delete old;
    }
}

void ListeEnColonnes::rebuildItemsWhere(const std::function<bool(int index, QWidget* item)>& stale)
{
    // The indexes are gathered first, so that no item is replaced while m_live is being walked.
    QList<int> indexes;
    for (auto it = m_live.cbegin(); it != m_live.cend(); ++it) {
        for (int column = 0; column < m_columns; ++column) {
            const int index = it.key() * m_columns + column;
            if (QWidget* built = item(index); built && stale(index, built))
                indexes.append(index);
        }
    }
    for (const int index : std::as_const(indexes))
        rebuildItem(index);
}

// Gives the place as an item and an offset into its row, not as pixels. With rows of 64 starting
// at 0, three columns and a value of 150: row 2 starts at 128, so the place is item 6, offset 22.
ListeEnColonnes::Place ListeEnColonnes::place() const
{
    if (m_anchor == Anchor::item)
        return { m_anchorItem, int(m_anchorOffset) };
    const qint64 value = verticalScrollBar()->value();
    if (value <= 0 || rowCount() == 0)
        return {};
    const int row = m_heights.rowAt(value - rowsTop());
    return { row * qMax(1, m_columns), int(value - rowsTop() - m_heights.top(row)) };
}

void ListeEnColonnes::setPlace(Place place)
{
    // A negative item means the top; an index past the end becomes the last item.
    if (place.item < 0 || m_itemCount == 0) {
        m_anchor = Anchor::top;
    } else {
        m_anchor = Anchor::item;
        m_anchorItem = qMin(place.item, m_itemCount - 1);
        m_anchorOffset = place.offset;
    }
    relayout();
}

int ListeEnColonnes::lineCount() const
{
    return rowCount() + (m_options.header ? 1 : 0) + (m_options.footer ? 1 : 0);
}

// A hidden cell is an empty layout item, so parked items are not counted.
int ListeEnColonnes::builtItemCount() const
{
    int built = 0;
    for (const QWidget* row : m_live) {
        const QLayout* layout = row->layout();
        for (int i = 0; i < layout->count(); ++i)
            built += layout->itemAt(i)->isEmpty() ? 0 : 1;
    }
    return built;
}

// One entry per column, null where the last row has no item or the cell is parked; an unbuilt row
// gives an empty list.
QList<QWidget*> ListeEnColonnes::rowItems(int row) const
{
    QList<QWidget*> items;
    const QWidget* widget = m_live.value(row);
    if (!widget)
        return items;
    const QLayout* layout = widget->layout();
    for (int i = 0; i < m_columns; ++i)
        items.append(i < layout->count() && !layout->itemAt(i)->isEmpty() ? layout->itemAt(i)->widget() : nullptr);
    return items;
}

QWidget* ListeEnColonnes::item(int index) const
{
    if (m_columns <= 0 || index < 0 || index >= m_itemCount)
        return nullptr;
    return rowItems(index / m_columns).value(index % m_columns);
}

QSize ListeEnColonnes::sizeHint() const
{
    const int line = fontMetrics().height();
    qint64 content = contentHeight();
    if (m_laidOutWidth < 0) { // not laid out yet: its parts as they ask, its rows as estimated
        content = m_options.padding.top() + m_options.padding.bottom() + qint64(rowCount()) * m_heights.estimate();
        for (const QWidget* part : { m_options.header, m_options.footer })
            content += part ? part->sizeHint().height() : 0;
    }
    return QSize(QAbstractScrollArea::sizeHint().width(), int(std::min<qint64>(content, 24 * line)));
}

void ListeEnColonnes::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

// The base class is not called: rows are placed by relayout rather than shifted. layOut's own
// setValue ends here too and must not replace the anchor it was computed from.
void ListeEnColonnes::scrollContentsBy(int, int)
{
    if (m_inLayout)
        return; // the list's own move
    anchorAt(verticalScrollBar()->value());
    relayout();
}

void ListeEnColonnes::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Home || event->key() == Qt::Key_End) {
        verticalScrollBar()->triggerAction(
            event->key() == Qt::Key_Home ? QAbstractSlider::SliderToMinimum : QAbstractSlider::SliderToMaximum);
        event->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

bool ListeEnColonnes::focusNextPrevChild(bool next)
{
    if (!QAbstractScrollArea::focusNextPrevChild(next))
        return false;
    // The base class has moved the focus; its row is the direct child of the viewport found above
    // the focus widget.
    QWidget* row = QApplication::focusWidget();
    while (row && row->parentWidget() != viewport())
        row = row->parentWidget();
    const int index = row ? int(m_live.key(row, -1)) : -1;
    if (index < 0)
        return true;
    const qint64 top = rowsTop() + m_heights.top(index);
    const qint64 bottom = top + m_heights.height(index);
    const qint64 value = verticalScrollBar()->value();
    // A row taller than the view is aligned by its top. In a view 600 high, a row from 1000 to
    // 1100 that lies below it brings the value to 500.
    if (top < value)
        verticalScrollBar()->setValue(int(top));
    else if (bottom > value + viewport()->height())
        verticalScrollBar()->setValue(int(std::min<qint64>(top, bottom - viewport()->height())));
    return true;
}

bool ListeEnColonnes::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest && m_laidOutWidth >= 0) {
        // A row, the header or the footer whose content changed: measured again, and the list placed again when
        // its height did.
        if (watched == m_options.header || watched == m_options.footer) {
            const bool header = watched == m_options.header;
            if (measurePart(static_cast<QWidget*>(watched)) != (header ? m_headerHeight : m_footerHeight)) {
                m_partsMeasured = false;
                relayout();
            }
        } else if (m_options.itemHeight <= 0) {
            for (auto it = m_live.cbegin(); it != m_live.cend(); ++it) {
                if (it.value() == watched) {
                    if (measureRow(it.key(), it.value()))
                        relayout();
                    // relayout may add and remove rows in m_live, so the walk must not go on.
                    break;
                }
            }
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

// Rounded up: 7 items in 3 columns make 3 rows. Before the first layout, when the columns are not
// known, one column is assumed.
int ListeEnColonnes::rowCount() const
{
    const int columns = qMax(1, m_columns);
    return (m_itemCount + columns - 1) / columns;
}

int ListeEnColonnes::columnsFor(int inner) const
{
    if (m_options.maxColumn <= 0)
        return colonnesDeCartes(inner, m_options.minColumn);
    // As many columns as items no wider than the maximum need, the items sharing the width.
    const int pitch = m_options.maxColumn + m_options.spacing;
    // Adding the spacing to the inner width pairs each column with one gap. With a maximum of 300,
    // spacing 16 and 700 inside: (716 + 315) / 316 = 3 columns of 222, where two would be 342
    // wide.
    return qMax(1, (inner + m_options.spacing + pitch - 1) / pitch);
}

qint64 ListeEnColonnes::rowsTop() const
{
    return m_options.padding.top() + m_headerHeight;
}

qint64 ListeEnColonnes::contentHeight() const
{
    return rowsTop() + m_heights.total() + m_footerHeight + m_options.padding.bottom();
}

// Turns the anchor into a scroll value with the heights known so far. The item index is divided by
// the present column count, so the place survives a change of columns: item 12 is in row 4 with
// three columns and in row 6 with two.
qint64 ListeEnColonnes::anchoredValue() const
{
    const qint64 most = qMax<qint64>(0, contentHeight() - viewport()->height());
    switch (m_anchor) {
    case Anchor::top:
        return 0;
    case Anchor::end:
        return most;
    case Anchor::item:
        break;
    }
    if (rowCount() == 0)
        return 0;
    const int row = qMin(m_anchorItem / qMax(1, m_columns), rowCount() - 1);
    return std::clamp<qint64>(rowsTop() + m_heights.top(row) + m_anchorOffset, 0, most);
}

// The reverse of anchoredValue. The top is tested first, so a list that fits its view is anchored
// at the top, not at the end.
void ListeEnColonnes::anchorAt(qint64 value)
{
    if (value <= 0 || rowCount() == 0) {
        m_anchor = Anchor::top;
    } else if (value >= contentHeight() - viewport()->height()) {
        // At the end, the list stays at its end while the rows reached are measured.
        m_anchor = Anchor::end;
    } else {
        const int row = m_heights.rowAt(value - rowsTop());
        m_anchor = Anchor::item;
        m_anchorItem = row * qMax(1, m_columns);
        m_anchorOffset = value - rowsTop() - m_heights.top(row);
    }
}

// m_inLayout turns away the calls that layOut itself sets off through the scroll bar or a resize;
// the loop below catches the change of size instead, at most 3 times so that a scroll bar coming
// and going cannot keep it running.
void ListeEnColonnes::relayout()
{
    if (m_inLayout)
        return;
    m_inLayout = true;
    // Showing or hiding the scroll bar changes the width: laid out again at the new one.
    for (int pass = 0; pass < 3; ++pass) {
        const QSize size = viewport()->size();
        layOut();
        if (viewport()->size() == size)
            break;
    }
    // Rows of the list before a new item count that no row took.
    for (QWidget* row : std::as_const(m_reusable)) {
        if (m_options.park && m_spare.size() < kSpareRows) {
            for (int i = 0; i < row->layout()->count(); ++i)
                parkItem(row->layout()->itemAt(i)->widget());
            row->hide();
            m_spare.append(row);
        } else {
            row->hide();
            row->deleteLater();
        }
    }
    m_reusable.clear();
    m_inLayout = false;
}

void ListeEnColonnes::layOut()
{
    const QMargins pad = m_options.padding;
    const int inner = qMax(0, viewport()->width() - pad.left() - pad.right());
    if (const int columns = columnsFor(inner); columns != m_columns) {
        // The items make other rows: none of the rows built is right any more.
        dropAllRows();
        m_columns = columns;
        m_heights.reset(rowCount());
        // Makes the width test below succeed, so the header and the footer are measured again.
        m_laidOutWidth = -1;
    }
    if (inner != m_laidOutWidth) {
        m_laidOutWidth = inner;
        m_partsMeasured = false;
        // Text may wrap differently at another width, so measured heights no longer hold; fixed
        // ones do.
        if (m_options.itemHeight <= 0)
            m_heights.reset(rowCount());
    }
    if (!m_partsMeasured) {
        m_headerHeight = measurePart(m_options.header);
        m_footerHeight = measurePart(m_options.footer);
        m_partsMeasured = true;
    }
    if (m_heights.count() != rowCount())
        m_heights.reset(rowCount());
    const int height = viewport()->height();
    // Rows are built up to margin outside the view but released only past twice that, so small
    // moves back and forth do not build and drop the same row. A view 800 high with an estimate of
    // 64 builds 200 beyond its edges and keeps 400.
    const qint64 margin = qMax<qint64>(height / 4, m_heights.estimate());
    // The rows the view reaches are measured; measuring them moves the rows below the anchor, and may bring
    // others into view: measured in turn until nothing moves.
    qint64 value = anchoredValue();
    for (int pass = 0; pass < kMeasuringPasses; ++pass) {
        if (!buildBetween(value - margin, value + height + margin))
            break;
        value = anchoredValue();
    }
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, int(std::clamp<qint64>(contentHeight() - height, 0, std::numeric_limits<int>::max())));
    bar->setPageStep(height);
    bar->setValue(int(value));
    placeRows(value, 2 * margin);
}

// Builds the rows between two content positions and tells whether a new measure moved the ones
// after. Rows already measured are skipped, so a pass over known rows gives false.
bool ListeEnColonnes::buildBetween(qint64 from, qint64 to)
{
    const int rows = rowCount();
    if (rows == 0)
        return false;
    const qint64 first = rowsTop();
    int row = m_heights.rowAt(from - first);
    qint64 y = first + m_heights.top(row);
    bool moved = false;
    for (; row < rows && y < to; ++row) {
        QWidget* widget = ensureRow(row);
        // measureRow stands before the || so that it runs even when moved is already true.
        if (m_options.itemHeight <= 0 && !m_heights.measured(row))
            moved = measureRow(row, widget) || moved;
        y += m_heights.height(row);
    }
    return moved;
}

// Looks for the row among the live ones, then those waiting for a refill, then the parked ones,
// and builds a new one last. A parked row was hidden and must be shown again; a reusable one is
// still shown.
QWidget* ListeEnColonnes::ensureRow(int row)
{
    if (QWidget* built = m_live.value(row))
        return built;
    QWidget* widget = nullptr;
    if (m_options.refill && !m_reusable.isEmpty()) {
        widget = m_reusable.takeFirst();
        fillRow(widget, row);
    } else if (m_options.refill && !m_spare.isEmpty()) {
        widget = m_spare.takeLast();
        fillRow(widget, row);
        widget->show();
    } else {
        widget = buildRow(row);
    }
    m_live.insert(row, widget);
    return widget;
}

// The stored height includes the row spacing, which placeRows takes off again.
bool ListeEnColonnes::measureRow(int row, QWidget* widget)
{
    widget->ensurePolished();
    return m_heights.set(row, hauteurPour(widget, m_laidOutWidth) + m_options.rowSpacing);
}

int ListeEnColonnes::measurePart(QWidget* part) const
{
    if (!part)
        return 0;
    part->ensurePolished();
    return hauteurPour(part, qMax(0, m_laidOutWidth));
}

void ListeEnColonnes::placeRows(qint64 value, qint64 keep)
{
    const int height = viewport()->height();
    const int left = m_options.padding.left();
    // Out of view, a widget waits just outside it: coordinates stay small however long the list.
    const auto put = [&](QWidget* widget, qint64 top, int h) {
        widget->setGeometry(left, int(std::clamp<qint64>(top - value, -h - 1, height + 1)), m_laidOutWidth, h);
    };
    if (m_options.header)
        put(m_options.header, m_options.padding.top(), m_headerHeight);
    const qint64 first = rowsTop();
    for (auto it = m_live.begin(); it != m_live.end();) {
        const qint64 top = first + m_heights.top(it.key());
        const int h = m_heights.height(it.key());
        // Rows far outside the view are released, except the one holding the focus, as hiding it
        // would take the focus away.
        if ((top + h < value - keep || top > value + height + keep) && !holdsFocus(it.value())) {
            releaseRow(it.value());
            it = m_live.erase(it);
            continue;
        }
        put(it.value(), top, qMax(0, h - m_options.rowSpacing));
        ++it;
    }
    if (m_options.footer)
        put(m_options.footer, first + m_heights.total(), m_footerHeight);
}

void ListeEnColonnes::releaseRow(QWidget* row)
{
    if (m_options.refill && m_options.park && m_spare.size() < kSpareRows) {
        for (int i = 0; i < row->layout()->count(); ++i)
            parkItem(row->layout()->itemAt(i)->widget());
        row->hide();
        m_spare.append(row);
        return;
    }
    // Once the event that scrolled has returned: it may come from the row itself.
    row->hide();
    row->deleteLater();
}

// Spare and reusable rows go as well: their layouts were built with the column count of that time.
void ListeEnColonnes::dropAllRows()
{
    for (QWidget* row : m_live.values() + m_reusable + m_spare) {
        row->hide();
        row->deleteLater();
    }
    m_live.clear();
    m_reusable.clear();
    m_spare.clear();
}

// Puts the items of another row into an existing widget. For 7 items in 3 columns, row 2 starts at
// item 6 and has 1 cell; the surplus cells are deleted, or parked when park is given.
void ListeEnColonnes::fillRow(QWidget* widget, int row)
{
    QLayout* layout = widget->layout();
    const int first = row * m_columns;
    const int cells = qMin(m_itemCount, first + m_columns) - first;
    while (!m_options.park && layout->count() > cells) {
        QLayoutItem* item = layout->takeAt(layout->count() - 1);
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < layout->count(); ++i) {
        QWidget* item = layout->itemAt(i)->widget();
        if (i >= cells) {
            parkItem(item);
            continue;
        }
        m_options.refill(item, first + i);
        item->show();
    }
    // A widget that last served a short row may have too few cells; the missing ones are built.
    for (int i = layout->count(); i < cells; ++i) {
        QWidget* item = m_builder(first + i);
        layout->addWidget(item);
        item->show();
    }
}

// An item already hidden is left alone, so park is not called for it twice. Callers reach this
// only when park is set.
void ListeEnColonnes::parkItem(QWidget* item)
{
    if (item->isHidden())
        return;
    item->hide();
    m_options.park(item);
}

QWidget* ListeEnColonnes::buildRow(int row)
{
    auto* widget = new QWidget(viewport());
    auto* layout = new CardGridLayout(widget, m_options.spacing, m_options.minColumn, m_columns);
    if (m_options.itemHeight > 0)
        layout->setRowHeight(m_options.itemHeight);
    const int first = row * m_columns;
    for (int i = first; i < qMin(m_itemCount, first + m_columns); ++i)
        layout->addWidget(m_builder(i));
    widget->installEventFilter(this);
    widget->show();
    return widget;
}

bool ListeEnColonnes::holdsFocus(const QWidget* row) const
{
    const QWidget* focus = QApplication::focusWidget();
    return focus && row->isAncestorOf(focus);
}

#include "moc_liste_en_colonnes.cpp"
