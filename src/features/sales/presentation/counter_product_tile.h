#pragma once

#include "design/app_icons.h"
#include "features/catalog/domain/product.h"

#include <QColor>
#include <QDateTime>
#include <QPixmap>
#include <QWidget>
#include <functional>
#include <optional>

class Clock;

// An icon of the counter: drawn from its vector shape once per colour and size, then reused, so that
// rebuilding tiles and cart lines draws nothing again.
QPixmap counterIcon(AppIcon icon, const QColor& color, int size = 24);

// What one product tile of the counter shows.
struct CounterTileLook
{
    QString name;
    QString price;
    // The stock line, without its leading "·".
    QString stock;
    AppIcon kind = AppIcon::box;
    QColor kindColor;
    bool outOfStock = false;
    bool lowStock = false;
    // A choice follows a tap (variants, parts): a chevron instead of a plus.
    bool choice = false;

    bool operator==(const CounterTileLook&) const = default;
};

// The stock line of a product's tile, from "· ": "· stock : 12", "· 3 complets", "· service, sans stock".
QString counterStockLine(const Product& product);
// What the tile of a product shows; `outOfStock` when the cart already takes its whole stock.
CounterTileLook counterTileLook(const Product& product, bool outOfStock);

// A product tile, painted in one piece so that a screenful is cheap to build again: the kind icon on its
// tint, the name on two lines at most, the price shrunk to fit with "Rupture" or the action sign, and the
// stock line. A short press is a tap, a press held for `longPressMs` of the clock a long press.
class CounterProductTile : public QWidget
{
    Q_OBJECT
public:
    CounterProductTile(CounterTileLook look, Clock& clock, int longPressMs, std::function<void()> tap,
        std::function<void()> longPress, QWidget* parent = nullptr);

    const CounterTileLook& look() const { return m_look; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CounterTileLook m_look;
    Clock& m_clock;
    int m_longPressMs;
    std::function<void()> m_tap;
    std::function<void()> m_longPress;
    std::optional<QDateTime> m_pressed;
};
