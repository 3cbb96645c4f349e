/*
 * Turns a product into the texts, icon and flags of a counter tile, paints them by hand and tells
 * a tap from a long press. `counterTileLook` gathers what is shown into one CounterTileLook, so
 * painting needs that value and not the product. `paintEvent` works down from the top left, icon
 * and name first, then the price row, while the stock line is anchored to the bottom edge. A left
 * press stores the clock's time, and the release compares it with `m_longPressMs` to choose the
 * callback.
 */
#include "features/sales/presentation/counter_product_tile.h"

#include "core/formatting/money_format.h"
#include "core/formatting/pluriel.h"
#include "core/time/clock.h"
#include "design/app_theme.h"
#include "design/app_typography.h"
#include "design/palette_produits.h"
#include "features/catalog/domain/units_of_measure.h"

#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace {

constexpr int margin = 8;
// The name starts to the right of this square and the price row below it, so changing the size
// moves both.
constexpr int kindSize = 34;
constexpr int actionSize = 18;

} // namespace

QPixmap counterIcon(AppIcon icon, const QColor& color, int size)
{
    // One cache serves every caller. It is a plain static without a lock and holds pixmaps, so it
    // belongs to the GUI thread.
    static QHash<QString, QPixmap> cache;
    // The colour is written as #AARRGGBB, nine characters long, so the three parts cannot run into
    // each other: icon 3 in opaque black at size 18 gives "3#ff00000018".
    const QString key = QString::number(int(icon)) + color.name(QColor::HexArgb) + QString::number(size);
    auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;
    const QPixmap pixmap = appIcon(icon, color, size).pixmap(size, size);
    cache.insert(key, pixmap);
    return pixmap;
}

namespace {

// The icon of a product's kind, the first that applies.
AppIcon productKindIcon(const Product& product)
{
    // The order decides when several flags are set: a composed product that also has variants gets
    // the label icon.
    if (product.isService)
        return AppIcon::tools;
    if (product.tracksSerialNumbers)
        return AppIcon::qrCode;
    if (product.variantAxis1Label)
        return AppIcon::label;
    if (product.composed)
        return AppIcon::puzzle;
    return AppIcon::box;
}

} // namespace

// The first case that applies gives the line, so a service with a free price reads "forfait". Each
// line must start with the dot and a space, because `counterTileLook` cuts at that space.
QString counterStockLine(const Product& product)
{
    if (product.freePrice)
        return QStringLiteral("· forfait, montant à saisir");
    if (product.isService)
        return QStringLiteral("· service, sans stock");
    if (product.composed) {
        // Composed products return from this block, so neither variants nor packaging are added.
        // Parts left over follow the complete sets, as in "· 3 complets · 1 couvercle seul".
        QString line = QStringLiteral("· ") + formatQuantity(product.stockOnHand()) + QStringLiteral(" complets");
        for (const auto& [name, quantity] : product.orphanParts())
            line += QStringLiteral(" · ") + formatQuantity(quantity) + QStringLiteral(" ") + name.toLower()
                + QStringLiteral(" seul");
        return line;
    }
    QString line = QStringLiteral("· stock : ") + formatQuantity(product.stockOnHand());
    if (product.variantAxis1Label) {
        // A product with variants but no known count shows 0.
        const int count = product.variantCount.value_or(0);
        line
            += QStringLiteral(" · ") + QString::number(count) + QStringLiteral(" déclinaison") + marqueDuPluriel(count);
    }
    if (product.isDivisibleForRetail()) {
        // Two whole sacks and 5 kg over add " (= 2 sac + 5 kg)"; without an equivalent the line
        // stays as it is.
        if (const std::optional<PackagingEquivalent> packaging = product.packagingEquivalent())
            line += QStringLiteral(" (= ") + formatQuantity(packaging->wholePackagings) + QStringLiteral(" ")
                + unitLabelFor(product.unitOfMeasure).toLower() + QStringLiteral(" + ")
                + formatQuantity(packaging->remainder) + QStringLiteral(" ")
                + product.retailUnitLabel().value_or(QString()) + QStringLiteral(")");
    }
    return line;
}

CounterTileLook counterTileLook(const Product& product, bool outOfStock)
{
    CounterTileLook look;
    look.name = product.name;
    look.price = formatMoneyForDocument(product.salePrice, product.currency);
    const QString stock = counterStockLine(product);
    // The first space of "· stock : 12" is at index 1, so the text from index 2 is kept: "stock :
    // 12".
    look.stock = stock.mid(stock.indexOf(QLatin1Char(' ')) + 1);
    look.kind = productKindIcon(product);
    // The colour depends on the id alone, so renaming a product does not change it.
    look.kindColor = couleurDeProduit(product.id);
    look.outOfStock = outOfStock;
    // Being out of stock wins, so the two flags are never set together.
    look.lowStock = !look.outOfStock && product.isLowStock();
    look.choice = product.variantAxis1Label || product.composed;
    return look;
}

namespace {

// The text cut to at most `lines` lines of `width`, the last one ending with an ellipsis when cut.
QStringList lignesCoupees(const QString& text, const QFont& font, int width, int lines)
{
    // Takes the lines one by one from Qt's own text layout, which also breaks inside a word too
    // long for the width. `lines` must be at least 1, otherwise the test for the last line never
    // succeeds and nothing is cut.
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList result;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width comes before the start and length are read, since it decides how much text the
        // line takes.
        line.setLineWidth(width);
        // The last allowed line receives all the remaining text, not just what fits, so that
        // eliding can see the excess and add the ellipsis.
        if (result.size() == lines - 1) {
            result.append(QFontMetrics(font).elidedText(text.mid(line.textStart()), Qt::ElideRight, width));
            break;
        }
        result.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return result;
}

} // namespace

CounterProductTile::CounterProductTile(CounterTileLook look, Clock& clock, int longPressMs, std::function<void()> tap,
    std::function<void()> longPress, QWidget* parent)
    : QWidget(parent),
      m_look(std::move(look)),
      m_clock(clock),
      m_longPressMs(longPressMs),
      m_tap(std::move(tap)),
      m_longPress(std::move(longPress))
{
    setCursor(Qt::PointingHandCursor);
    // The card has rounded corners and does not cover the whole widget, so Qt must not assume that
    // every pixel is painted.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // `m_look` is read from here on, because `look` has been moved from. The texts are painted and
    // not held by labels, so assistive tools get them through these properties.
    setAccessibleName(m_look.name);
    setAccessibleDescription(m_look.price + QStringLiteral(", ") + m_look.stock
        + (m_look.outOfStock ? QStringLiteral(", Rupture") : QString()));
    setToolTip(m_look.name + QLatin1Char('\n') + m_look.stock);
}

void CounterProductTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards on each side puts the one pixel outline on whole pixels and keeps it
    // inside the widget.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(AppColors::outlineVariant, 1));
    painter.setBrush(m_look.outOfStock ? AppColors::surfaceContainer : AppColors::surface);
    painter.drawRoundedRect(card, 12, 12);

    const QColor muted = AppColors::neutralGrey;
    const QColor kindColor = m_look.outOfStock ? muted : m_look.kindColor;
    QColor tint = kindColor;
    tint.setAlpha(36);
    const QRect kindRect(margin, margin - 2, kindSize, kindSize);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawRoundedRect(kindRect, 8, 8);
    // QRect::center() rounds down on an even size, hence the extra pixel: the square starts at 8
    // and is 34 wide, its centre reads 24, and the icon lands at 24 - 10 + 1 = 15, with 7 pixels
    // free on both sides.
    painter.drawPixmap(kindRect.center() - QPoint(10, 10) + QPoint(1, 1), counterIcon(m_look.kind, kindColor, 20));

    // The name beside the icon, on two lines at most.
    const QFont nameFont = AppTypography::font(13, 600);
    const QFontMetrics nameMetrics(nameFont);
    const int nameLeft = kindRect.right() + 1 + margin;
    const int nameWidth = std::max(1, width() - nameLeft - margin);
    painter.setFont(nameFont);
    painter.setPen(m_look.outOfStock ? muted : AppColors::onSurface);
    const QStringList lines = lignesCoupees(m_look.name, nameFont, nameWidth, 2);
    // A single line is centred on the icon's height; two lines start level with its top.
    int y = kindRect.top() + (lines.size() == 1 ? (kindSize - nameMetrics.height()) / 2 : 0);
    for (const QString& line : lines) {
        painter.drawText(QRect(nameLeft, y, nameWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += nameMetrics.lineSpacing();
    }

    // The price, drawn smaller when it is too wide, and at its right "Rupture" or the action sign.
    const int priceTop = kindRect.bottom() + 6;
    // Right limit of the price, moved left by whichever branch runs. In a tile 190 wide it starts
    // at 182, the action icon brings it to 158, and the price gets 150.
    int right = width() - margin;
    if (m_look.outOfStock) {
        const QFont pillFont = AppTypography::font(11, 700);
        const QFontMetrics pillMetrics(pillFont);
        const QString rupture = QStringLiteral("Rupture");
        const int pillWidth = pillMetrics.horizontalAdvance(rupture) + 12;
        const QRect pill(right - pillWidth, priceTop + 3, pillWidth, pillMetrics.height() + 4);
        painter.setPen(QPen(AppColors::error, 1));
        painter.setBrush(AppColors::errorContainer);
        painter.drawRoundedRect(QRectF(pill).adjusted(0.5, 0.5, -0.5, -0.5), pill.height() / 2.0, pill.height() / 2.0);
        painter.setFont(pillFont);
        painter.setPen(AppColors::error);
        painter.drawText(pill, Qt::AlignCenter, rupture);
        right = pill.left() - 6;
    } else {
        const QPixmap action
            = counterIcon(m_look.choice ? AppIcon::chevronRight : AppIcon::add, AppColors::primary, actionSize);
        painter.drawPixmap(right - actionSize, priceTop + 3, action);
        right -= actionSize + 6;
    }
    QFont priceFont = AppTypography::font(18, 700);
    const int priceWidth = std::max(1, right - margin);
    const int natural = QFontMetrics(priceFont).horizontalAdvance(m_look.price);
    // A price 200 wide in 150 is drawn at int(18 × 150 / 200) = 13 pixels, with 8 as the floor.
    // The 18.0 has to follow the font size set above.
    if (natural > priceWidth)
        priceFont.setPixelSize(std::max(8, int(18.0 * priceWidth / natural)));
    painter.setFont(priceFont);
    painter.setPen(m_look.outOfStock ? muted : AppColors::onSurface);
    painter.drawText(QRect(margin, priceTop, priceWidth, 24), Qt::AlignLeft | Qt::AlignVCenter, m_look.price);

    // The stock line: red when out of stock, orange when low.
    const bool strong = m_look.outOfStock || m_look.lowStock;
    const QFont stockFont = AppTypography::font(12, strong ? 700 : 400);
    painter.setFont(stockFont);
    painter.setPen(m_look.outOfStock ? AppColors::error : m_look.lowStock ? AppColors::warning : muted);
    const int stockWidth = std::max(1, width() - 2 * margin);
    // Placed from the bottom edge, so a taller tile widens the gap above this line and leaves it
    // at the foot.
    painter.drawText(QRect(margin, height() - margin - QFontMetrics(stockFont).height(), stockWidth,
                         QFontMetrics(stockFont).height()),
        Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(stockFont).elidedText(m_look.stock, Qt::ElideRight, stockWidth));
}

void CounterProductTile::mousePressEvent(QMouseEvent* event)
{
    // Qt's default double-click handler calls this method as well, so two quick taps count as two
    // presses.
    if (event->button() == Qt::LeftButton)
        m_pressed = m_clock.now();
}

void CounterProductTile::mouseReleaseEvent(QMouseEvent* event)
{
    // A left release counts only after a recorded press and inside the tile, so sliding off before
    // letting go triggers nothing.
    if (event->button() != Qt::LeftButton || !m_pressed || !rect().contains(event->position().toPoint()))
        return;
    const qint64 held = m_pressed->msecsTo(m_clock.now());
    // Cleared before the callback, so another release without a new press does nothing.
    m_pressed.reset();
    // The choice is made on release, with no timer running while the tile is held. With a limit of
    // 500, 499 ms is a tap and 500 ms a long press.
    if (held >= m_longPressMs)
        m_longPress();
    else
        m_tap();
}

#include "moc_counter_product_tile.cpp"
