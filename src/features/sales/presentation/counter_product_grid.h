#pragma once

#include "shared/widgets/liste_en_colonnes.h"

// The counter's product tiles: as many columns as tiles of at most `maxTileWidth` fit, tiles of one fixed
// height. Only the tiles in view (and a margin around them) exist, so a catalogue of any size scrolls and
// repaints at the cost of one screenful.
class CounterProductGrid : public ListeEnColonnes
{
    Q_OBJECT
public:
    static constexpr int maxTileWidth = 190;
    static constexpr int spacing = 8;

    CounterProductGrid(std::function<QWidget*(int)> tileBuilder, int tileHeight, QWidget* parent = nullptr);
};
