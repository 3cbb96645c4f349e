/*
 * Divides a width into one to three card columns and lays widgets out in rows of those columns.
 * sizeHint, heightForWidth and setGeometry all end in arrange, which either only measures or also
 * places the items, so the height announced and the height used come from the same computation.
 * The layout holds its items in a plain list, and an item's index alone decides its row and
 * column.
 */
#include "shared/widgets/colonnes_de_cartes.h"

#include <QWidget>
#include <cmath>

int colonnesDeCartes(double width, double minimum)
{
    // Written as !(width > 0) so that NaN is caught too. An infinite width gives 1 column, not 3.
    if (!(width > 0) || !std::isfinite(width) || !(minimum > 0))
        return 1;
    // 800 / 360 = 2.2 gives 2, and 1500 / 360 = 4.1 is cut to 3. Clamping before the cast keeps
    // the value within an int.
    return static_cast<int>(std::clamp(std::floor(width / minimum), 1.0, 3.0));
}

int hauteurPour(const QWidget* widget, int width)
{
    if (widget->hasHeightForWidth())
        return widget->heightForWidth(width);
    if (widget->layout() && widget->layout()->hasHeightForWidth())
        return widget->layout()->totalHeightForWidth(width);
    return widget->sizeHint().height();
}

CardGridLayout::CardGridLayout(QWidget* parent, int spacing, int minColumn, int fixedColumns)
    : QLayout(parent), m_spacing(spacing), m_minColumn(minColumn), m_fixedColumns(fixedColumns)
{
    setContentsMargins(0, 0, 0, 0);
}

CardGridLayout::~CardGridLayout()
{
    // Deletes the layout items only; the widgets they wrap belong to their parent widget.
    qDeleteAll(m_items);
}

int CardGridLayout::columnsFor(int width) const
{
    return m_fixedColumns > 0 ? m_fixedColumns : colonnesDeCartes(width, m_minColumn);
}

void CardGridLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

QLayoutItem* CardGridLayout::takeAt(int index)
{
    return (index >= 0 && index < m_items.size()) ? m_items.takeAt(index) : nullptr;
}

// The returned item is no longer in the list, so the caller must delete it and settle what becomes
// of its widget.
QLayoutItem* CardGridLayout::replaceWidgetAt(int index, QWidget* widget)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    addChildWidget(widget);
    QLayoutItem* old = m_items.at(index);
    m_items[index] = new QWidgetItem(widget);
    invalidate();
    return old;
}

QSize CardGridLayout::sizeHint() const
{
    int width = 0;
    for (const auto* item : m_items)
        width = qMax(width, item->sizeHint().width());
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), heightForWidth(width + m.left() + m.right()));
}

QSize CardGridLayout::minimumSize() const
{
    int width = 0;
    for (const auto* item : m_items)
        width = qMax(width, item->minimumSize().width());
    const QMargins m = contentsMargins();
    // No minimum height is given, since the height depends on the width and comes from
    // heightForWidth.
    return QSize(width + m.left() + m.right(), 0);
}

int CardGridLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

void CardGridLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

namespace {

// What an item asks to be at a width, within its own bounds; an empty one takes no room.
int ownHeight(const QLayoutItem* item, int width)
{
    if (item->isEmpty())
        return 0;
    const int wanted = item->hasHeightForWidth() ? item->heightForWidth(width) : -1;
    return wanted >= 0 ? wanted : item->sizeHint().height();
}

} // namespace

// Returns the full height, margins included. With `apply` false nothing is written, not even
// m_columns, so measuring another width leaves columnCount as it was.
int CardGridLayout::arrange(const QRect& outer, bool apply) const
{
    const QRect rect = outer.marginsRemoved(contentsMargins());
    const int columns = columnsFor(rect.width());
    if (apply)
        m_columns = columns;
    // Width 800, spacing 16 and 2 columns give cells of (800 - 16) / 2 = 392, placed at 0 and 408.
    const int cell = qMax(0, (rect.width() - (columns - 1) * m_spacing) / columns);
    int y = rect.top();
    for (int start = 0; start < m_items.size(); start += columns) {
        const int end = qMin(start + columns, int(m_items.size()));
        int rowHeight = m_rowHeight;
        for (int i = start; m_rowHeight <= 0 && i < end; ++i)
            rowHeight = qMax(rowHeight, ownHeight(m_items.at(i), cell));
        // Each item keeps its own height, at the row's top: a short card beside a tall one is not stretched.
        for (int i = start; apply && i < end; ++i) {
            QLayoutItem* item = m_items.at(i);
            // A hidden widget is skipped but keeps its cell: the next ones do not move up.
            if (!item->isEmpty())
                item->setGeometry(QRect(rect.left() + (i - start) * (cell + m_spacing), y, cell,
                    m_rowHeight > 0 ? m_rowHeight : ownHeight(item, cell)));
        }
        // m_spacing separates columns only; rows follow each other without a gap.
        y += rowHeight;
    }
    return y - rect.top() + contentsMargins().top() + contentsMargins().bottom();
}
