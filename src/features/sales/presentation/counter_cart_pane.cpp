/*
 * Shows the cart as a column of tiles matched to the lines by position: tile i always receives
 * lines[i]. Removing a line from the middle therefore moves the later states up one tile and drops
 * the last tile. The list's layout holds the empty cart's row first, then the tiles, then a
 * stretch, and the positions computed in setLines rely on that order.
 */
#include "features/sales/presentation/counter_cart_pane.h"

#include "design/app_theme.h"
#include "features/sales/presentation/counter_product_tile.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

CounterCartPane::CounterCartPane(CartLineTile::Actions actions, QWidget* parent)
    : QWidget(parent), m_actions(std::move(actions))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_band = new QLabel(QStringLiteral("Panier"));
    m_band->setObjectName(QStringLiteral("bandeau-panier"));
    m_band->setFixedHeight(28);
    QFont bold = m_band->font();
    bold.setBold(true);
    m_band->setFont(bold);
    m_band->setContentsMargins(12, 0, 12, 0);
    layout->addWidget(m_band);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("cart-area"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    layout->addWidget(m_scroll, 1);
    auto* cartList = new QWidget;
    cartList->setObjectName(QStringLiteral("cart-list"));
    m_list = new QVBoxLayout(cartList);
    m_empty = new QWidget;
    m_empty->setObjectName(QStringLiteral("panier-vide"));
    auto* emptyRow = new QHBoxLayout(m_empty);
    emptyRow->addStretch();
    auto* cartIcon = new QLabel;
    cartIcon->setPixmap(counterIcon(AppIcon::cart, AppColors::onSurfaceVariant));
    emptyRow->addWidget(cartIcon);
    emptyRow->addWidget(new QLabel(QStringLiteral("Panier vide — touchez un produit pour l'ajouter.")));
    emptyRow->addStretch();
    m_list->addWidget(m_empty);
    // Takes up the spare height, so that a short cart stays at the top of the area.
    m_list->addStretch();
    m_scroll->setWidget(cartList);
}

void CounterCartPane::setLines(const QList<CartLine>& lines)
{
    m_band->setText(lines.isEmpty() ? QStringLiteral("Panier")
                                    : QStringLiteral("Panier (") + QString::number(lines.size()) + QStringLiteral(")"));
    m_empty->setVisible(lines.isEmpty());
    while (m_tiles.size() < lines.size()) {
        auto* tile = new CartLineTile(m_actions);
        // The + 1 steps over the empty cart's row: with 2 tiles present, the third goes in at 3,
        // still ahead of the stretch. The layout also gives the tile its parent.
        m_list->insertWidget(int(m_tiles.size()) + 1, tile);
        m_tiles.append(tile);
    }
    while (m_tiles.size() > lines.size()) {
        // Out of the layout at once, from its end (the tiles follow the empty cart's row): a cart of hundreds of
        // lines emptied by a sale goes in one pass. Its own bin may be what removed the line: the tile itself
        // goes once that click has returned.
        CartLineTile* tile = m_tiles.takeLast();
        // takeLast has already shortened the list: of 5 tiles 4 remain, and 4 + 1 = 5 is where the
        // fifth one sits.
        const int at = int(m_tiles.size()) + 1;
        if (QLayoutItem* item = m_list->itemAt(at); item && item->widget() == tile)
            delete m_list->takeAt(at);
        else
            m_list->removeWidget(tile);
        // Out of the layout, the tile is still a child of the list and would stay painted until
        // its deletion.
        tile->hide();
        tile->deleteLater();
    }
    // Unchanged lines are set again too, because their position may have shifted and the actions
    // send it.
    for (int i = 0; i < lines.size(); ++i)
        m_tiles[i]->setLine(lines[i], i);
}

#include "moc_counter_cart_pane.cpp"
