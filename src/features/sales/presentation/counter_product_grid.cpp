/*
 * Sets up the column list for product tiles, with one same gap between columns and between rows
 * and the tile height given by the caller.
 */
#include "features/sales/presentation/counter_product_grid.h"

#include <QScrollBar>

namespace {

ListeEnColonnesOptions tiles(int tileHeight)
{
    ListeEnColonnesOptions options;
    options.spacing = CounterProductGrid::spacing;
    options.rowSpacing = CounterProductGrid::spacing;
    options.maxColumn = CounterProductGrid::maxTileWidth;
    options.itemHeight = tileHeight;
    return options;
}

} // namespace

CounterProductGrid::CounterProductGrid(std::function<QWidget*(int)> tileBuilder, int tileHeight, QWidget* parent)
    : ListeEnColonnes(0, std::move(tileBuilder), tiles(tileHeight), parent)
{
    // One scroll bar step moves half a tile: 60 pixels for a height of 120.
    verticalScrollBar()->setSingleStep(tileHeight / 2);
}

#include "moc_counter_product_grid.cpp"
