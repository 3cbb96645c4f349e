#pragma once

#include "features/sales/domain/cart_line.h"
#include "features/sales/presentation/counter_cart_line_tile.h"

#include <QList>
#include <QWidget>

class QLabel;
class QScrollArea;
class QVBoxLayout;

// The counter's cart side: the band "Panier (n)" over the list of line tiles, or the empty cart's hint.
// The tiles are kept and given their lines' new state; only added or removed lines build or drop one.
class CounterCartPane : public QWidget
{
    Q_OBJECT
public:
    explicit CounterCartPane(CartLineTile::Actions actions, QWidget* parent = nullptr);

    void setLines(const QList<CartLine>& lines);

private:
    CartLineTile::Actions m_actions;
    QLabel* m_band;
    QScrollArea* m_scroll;
    QVBoxLayout* m_list;
    QWidget* m_empty;
    QList<CartLineTile*> m_tiles;
};
