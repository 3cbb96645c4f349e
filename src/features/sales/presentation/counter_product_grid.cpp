#include "features/sales/presentation/counter_product_grid.h"

#include <QScrollBar>
#include <algorithm>

CounterProductGrid::CounterProductGrid(std::function<QWidget*(int)> tileBuilder, int tileHeight, QWidget* parent)
    : QScrollArea(parent), m_builder(std::move(tileBuilder)), m_tileHeight(tileHeight), m_canvas(new QWidget)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(m_canvas);
    verticalScrollBar()->setSingleStep(m_tileHeight / 2);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &CounterProductGrid::relayout);
}

void CounterProductGrid::setItemCount(int itemCount)
{
    m_itemCount = std::max(0, itemCount);
    dropTiles();
    verticalScrollBar()->setValue(0);
    relayout();
}

void CounterProductGrid::rebuildWhere(const std::function<bool(int index, QWidget* tile)>& stale)
{
    for (auto it = m_tiles.begin(); it != m_tiles.end();) {
        if (stale(it.key(), it.value())) {
            drop(it.value());
            it = m_tiles.erase(it);
        } else {
            ++it;
        }
    }
    relayout();
}

void CounterProductGrid::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    relayout();
}

void CounterProductGrid::dropTiles()
{
    for (QWidget* tile : std::as_const(m_tiles))
        drop(tile);
    m_tiles.clear();
}

void CounterProductGrid::drop(QWidget* tile)
{
    // A tile's own tap may be what rebuilds the grid: it goes once its event has returned.
    tile->hide();
    tile->setParent(nullptr);
    tile->deleteLater();
}

void CounterProductGrid::relayout()
{
    const int width = viewport()->width();
    // As many columns as tiles no wider than the maximum need, the tiles sharing the width.
    const int columns = std::max(1, (width + spacing + maxTileWidth + spacing - 1) / (maxTileWidth + spacing));
    m_columns = columns;
    const int tileWidth = std::max(1, (width - spacing * (columns - 1)) / columns);
    const int pitch = m_tileHeight + spacing;
    const int rows = (m_itemCount + columns - 1) / columns;
    m_canvas->resize(width, std::max(0, rows * pitch - spacing));

    const int top = verticalScrollBar()->value();
    const int firstRow = std::max(0, top / pitch - 1);
    const int lastRow = std::min(rows - 1, (top + viewport()->height()) / pitch + 1);
    const int first = firstRow * columns;
    const int last = std::min(m_itemCount - 1, (lastRow + 1) * columns - 1);
    for (auto it = m_tiles.begin(); it != m_tiles.end();) {
        if (it.key() < first || it.key() > last) {
            drop(it.value());
            it = m_tiles.erase(it);
        } else {
            ++it;
        }
    }
    for (int i = first; i <= last; ++i) {
        QWidget*& tile = m_tiles[i];
        if (!tile) {
            tile = m_builder(i);
            tile->setParent(m_canvas);
        }
        tile->setGeometry((i % columns) * (tileWidth + spacing), (i / columns) * pitch, tileWidth, m_tileHeight);
        tile->show();
    }
}

#include "moc_counter_product_grid.cpp"
