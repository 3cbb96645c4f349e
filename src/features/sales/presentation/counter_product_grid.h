#pragma once

#include <QHash>
#include <QScrollArea>
#include <functional>

// The counter's product tiles: as many columns as tiles of at most `maxTileWidth` fit, tiles of one fixed
// height. Only the tiles in view (and a row either side) exist, so a catalogue of any size scrolls and
// repaints at the cost of one screenful.
class CounterProductGrid : public QScrollArea
{
    Q_OBJECT
    // Read by name from outside the screen's code (the cold-start benchmark's probe in the running application).
    Q_PROPERTY(int itemCount READ itemCount)
public:
    static constexpr int maxTileWidth = 190;
    static constexpr int spacing = 8;

    CounterProductGrid(std::function<QWidget*(int)> tileBuilder, int tileHeight, QWidget* parent = nullptr);

    // Another list of tiles: every tile is built again as it comes into view.
    void setItemCount(int itemCount);
    // The tiles in view that `stale` names (given an item and its tile) are built again: their data changed,
    // not the list.
    void rebuildWhere(const std::function<bool(int index, QWidget* tile)>& stale);

    int itemCount() const { return m_itemCount; }
    int columnCount() const { return m_columns; }
    int builtCount() const { return int(m_tiles.size()); }
    // The tile of item `index` when it is built, else none.
    QWidget* tile(int index) const { return m_tiles.value(index); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();
    void dropTiles();
    static void drop(QWidget* tile);

    std::function<QWidget*(int)> m_builder;
    int m_tileHeight;
    int m_itemCount = 0;
    int m_columns = 1;
    QWidget* m_canvas;
    QHash<int, QWidget*> m_tiles;
};
