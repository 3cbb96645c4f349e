#include "shared/widgets/liste_en_colonnes.h"

#include "shared/widgets/colonnes_de_cartes.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>

namespace {

constexpr int estimatedRowHeight = 64;
// Past this many rows, rows a new list drops are deleted a batch per turn of the event loop.
constexpr int kRowsDroppedAtOnce = 200;
constexpr int kRowsDeletedPerTurn = 50;

// Deletes `holder`'s children a batch per turn of the event loop, then `holder`.
void demolishLater(QWidget* holder)
{
    auto* turn = new QTimer;
    QObject::connect(turn, &QTimer::timeout, [turn, holder = QPointer<QWidget>(holder)] {
        if (!holder) { // gone with its list
            turn->deleteLater();
            return;
        }
        const QList<QWidget*> rows = holder->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (qsizetype i = 0; i < rows.size() && i < kRowsDeletedPerTurn; ++i)
            delete rows.at(i);
        if (rows.size() <= kRowsDeletedPerTurn) {
            delete holder;
            turn->deleteLater();
        }
    });
    turn->start(0);
}

} // namespace

ListeEnColonnes::ListeEnColonnes(
    int itemCount, std::function<QWidget*(int)> itemBuilder, Options options, QWidget* parent)
    : QScrollArea(parent),
      m_itemCount(qMax(0, itemCount)),
      m_builder(std::move(itemBuilder)),
      m_options(options),
      m_canvas(new QWidget)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(m_options.scrolling);
    setWidget(m_canvas);
    m_canvas->installEventFilter(this);
    m_rowsHolder = newRowsHolder();
    for (QWidget* part : { m_options.header, m_options.footer }) {
        if (part) {
            part->setParent(m_canvas);
            part->show();
        }
    }
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &ListeEnColonnes::relayout);
}

void ListeEnColonnes::setItemCount(int itemCount)
{
    m_itemCount = qMax(0, itemCount);
    if (m_options.refill)
        refillRows();
    else
        dropRows();
    relayout();
}

void ListeEnColonnes::rebuildItem(int index)
{
    if (m_columns <= 0 || index < 0 || index >= m_itemCount)
        return;
    const int row = index / m_columns;
    if (row >= m_rows.size())
        return;
    auto* layout = static_cast<CardGridLayout*>(m_rows.at(row)->layout());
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
            // it would move on and the list would scroll to wherever it landed.
            if (QWidget* focus = QApplication::focusWidget(); focus && widget->isAncestorOf(focus)) {
                QWidget* same
                    = focus->objectName().isEmpty() ? nullptr : fresh->findChild<QWidget*>(focus->objectName());
                (same ? same : fresh)->setFocus(Qt::OtherFocusReason);
            }
            widget->hide();
            widget->deleteLater();
        }
        delete old;
    }
}

int ListeEnColonnes::lineCount() const
{
    const int columns = qMax(1, m_columns);
    return (m_itemCount + columns - 1) / columns + (m_options.header ? 1 : 0) + (m_options.footer ? 1 : 0);
}

QList<QWidget*> ListeEnColonnes::rowItems(int row) const
{
    QList<QWidget*> items;
    if (row < 0 || row >= m_rows.size())
        return items;
    const QLayout* layout = m_rows.at(row)->layout();
    for (int i = 0; i < m_columns; ++i)
        items.append(i < layout->count() && !layout->itemAt(i)->isEmpty() ? layout->itemAt(i)->widget() : nullptr);
    return items;
}

void ListeEnColonnes::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    relayout();
}

bool ListeEnColonnes::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest) {
        if (watched != m_canvas && watched != m_rowsHolder) {
            // A row whose content changed: it and the rows below it are placed again, not the ones above.
            const int row = m_rows.lastIndexOf(static_cast<QWidget*>(watched)); // most often a row just built
            if (row >= 0) {
                m_heights[row] = -1;
                m_validRows = qMin(m_validRows, row);
            }
        }
        relayout();
    }
    return QScrollArea::eventFilter(watched, event);
}

void ListeEnColonnes::dropRows()
{
    if (m_rows.size() + m_spareRows.size() > kRowsDroppedAtOnce) {
        // Thousands of rows seen, then the list changed: they go with their holder, out of sight at once and
        // deleted a batch per turn once the new rows are shown, rather than all while the screen waits.
        QWidget* old = m_rowsHolder;
        old->removeEventFilter(this);
        old->setGeometry(0, 0, 0, 0);
        m_rowsHolder = newRowsHolder();
        demolishLater(old);
    } else {
        qDeleteAll(m_rows);
        qDeleteAll(m_spareRows);
    }
    m_rows.clear();
    m_heights.clear();
    m_bottoms.clear();
    m_validRows = 0;
    m_spareRows.clear();
    m_built = 0;
}

void ListeEnColonnes::refillRows()
{
    const int rowTotal = m_columns > 0 ? (m_itemCount + m_columns - 1) / m_columns : 0;
    while (m_rows.size() > rowTotal) {
        QWidget* row = m_rows.takeLast();
        if (!m_options.park) {
            delete row;
            continue;
        }
        QLayout* layout = row->layout();
        for (int i = 0; i < layout->count(); ++i)
            parkItem(layout->itemAt(i)->widget());
        row->hide();
        m_spareRows.append(row);
    }
    m_heights.fill(-1, m_rows.size());
    m_bottoms.resize(m_rows.size());
    m_validRows = 0;
    m_built = 0;
    for (int row = 0; row < m_rows.size(); ++row)
        fillRow(m_rows.at(row), row);
}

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
    for (int i = layout->count(); i < cells; ++i) {
        QWidget* item = m_builder(first + i);
        layout->addWidget(item);
        item->show();
    }
    m_built += cells;
}

void ListeEnColonnes::parkItem(QWidget* item)
{
    if (item->isHidden())
        return;
    item->hide();
    m_options.park(item);
}

QWidget* ListeEnColonnes::newRowsHolder()
{
    auto* holder = new QWidget(m_canvas);
    holder->installEventFilter(this);
    holder->lower();
    holder->show();
    return holder;
}

QWidget* ListeEnColonnes::buildRow(int row)
{
    auto* widget = new QWidget(m_rowsHolder);
    auto* layout = new CardGridLayout(widget, m_options.spacing, m_options.minColumn, m_columns);
    const int first = row * m_columns;
    for (int i = first; i < qMin(m_itemCount, first + m_columns); ++i) {
        layout->addWidget(m_builder(i));
        ++m_built;
    }
    widget->installEventFilter(this);
    widget->show();
    return widget;
}

void ListeEnColonnes::relayout()
{
    if (m_inLayout)
        return;
    m_inLayout = true;
    const QMargins pad = m_options.padding;
    const int width = viewport()->width();
    const int inner = qMax(0, width - pad.left() - pad.right());
    const int columns = colonnesDeCartes(inner, m_options.minColumn);
    if (columns != m_columns) {
        dropRows();
        m_columns = columns;
    }
    if (inner != m_laidOutWidth) {
        m_laidOutWidth = inner;
        m_heights.fill(-1);
        m_validRows = 0;
    }
    int y = pad.top();
    auto put = [&](QWidget* widget, int height) {
        widget->setGeometry(pad.left(), y, inner, height);
        y += height;
    };
    if (m_options.header) {
        const int height = hauteurPour(m_options.header, inner);
        if (height != m_headerHeight) {
            m_headerHeight = height;
            m_validRows = 0;
        }
        put(m_options.header, height);
    }
    // The rows already placed stay where they are: a list of thousands scrolls without measuring them again.
    if (m_validRows > 0)
        y = m_bottoms.at(m_validRows - 1);
    // Rows are built in order until the bottom of the view (and half a view more) is covered.
    const int reach = verticalScrollBar()->value() + viewport()->height() * 3 / 2;
    const int rowTotal = (m_itemCount + m_columns - 1) / m_columns;
    for (int row = m_validRows; row < rowTotal; ++row) {
        if (row >= m_rows.size()) {
            if (y > reach) {
                const int builtHeight
                    = m_rows.isEmpty() ? 0 : m_bottoms.constLast() - m_bottoms.constFirst() + m_heights.constFirst();
                const int average = m_rows.isEmpty() ? estimatedRowHeight : builtHeight / qMax(1, int(m_rows.size()));
                y += average * (rowTotal - row);
                break;
            }
            if (m_spareRows.isEmpty()) {
                m_rows.append(buildRow(row));
            } else {
                QWidget* spare = m_spareRows.takeLast();
                fillRow(spare, row);
                spare->show();
                m_rows.append(spare);
            }
            m_heights.append(-1);
            m_bottoms.append(0);
        }
        if (m_heights.at(row) < 0)
            m_heights[row] = hauteurPour(m_rows.at(row), inner);
        put(m_rows.at(row), m_heights.at(row));
        m_bottoms[row] = y;
        m_validRows = row + 1;
    }
    if (m_validRows == rowTotal && rowTotal > 0)
        y = m_bottoms.at(rowTotal - 1);
    if (m_options.footer)
        put(m_options.footer, hauteurPour(m_options.footer, inner));
    m_canvas->resize(width, y + pad.bottom());
    m_rowsHolder->setGeometry(0, 0, width, y + pad.bottom());
    m_inLayout = false;
}

#include "moc_liste_en_colonnes.cpp"
