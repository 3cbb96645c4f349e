/*
 * Draws one cart line by hand and lays its buttons over the drawing. setLine turns the line into
 * ready texts and flags, and sizing, placing and painting then work from those alone. nameRow and
 * detailRow give buttons and texts the same two rectangles, and paintEvent reads back the buttons'
 * positions to know where to cut the texts. A click leaves through the actions with m_index, so
 * setLine has to run whenever the line's position changes.
 */
#include "features/sales/presentation/counter_cart_line_tile.h"
#include "shared/widgets/carte.h"

#include "core/formatting/money_format.h"
#include "design/app_theme.h"
#include "design/app_typography.h"
#include "features/sales/presentation/counter_product_tile.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

namespace {

constexpr int lineMargin = 8;
constexpr int linePadding = 4;
constexpr int buttonSize = 40;
constexpr int nameRowHeight = 24;

QToolButton* lineButton(AppIcon glyph, const QColor& color, const QString& tip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(QIcon(counterIcon(glyph, color)));
    button->setIconSize(QSize(24, 24));
    button->setAutoRaise(true);
    button->setToolTip(tip);
    // The button shows nothing but an icon, so the tip also serves as the name a screen reader
    // speaks.
    button->setAccessibleName(tip);
    button->setFixedSize(buttonSize, buttonSize);
    return button;
}

// quantityWidth measures with this font and paintEvent draws with it. If the two differed, the
// number could run under the − and + buttons.
QFont quantityFont()
{
    return AppTypography::font(14, 700);
}

} // namespace

CartLineTile::CartLineTile(Actions actions, QWidget* parent) : QWidget(parent), m_actions(std::move(actions))
{
    // The fixed vertical policy makes the layout take the height of sizeHint exactly, which is why
    // setLine has to announce a change of height.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_minus = lineButton(AppIcon::removeCircle, AppColors::primary, QStringLiteral("Retirer une unité"), this);
    // m_index is read at the click, not at the connection, so a tile given another position
    // reports the new one. The adding and removing actions are called without a test and must be
    // set, since calling an empty std::function throws; onEditAmount alone may be left empty.
    connect(m_minus, &QToolButton::clicked, this, [this] { m_actions.onRemoveOne(m_index); });
    m_plus = lineButton(AppIcon::addCircle, AppColors::primary, QStringLiteral("Ajouter une unité"), this);
    connect(m_plus, &QToolButton::clicked, this, [this] { m_actions.onAddOne(m_index); });
    m_bin = lineButton(AppIcon::deleteBin, AppColors::neutralGrey, QStringLiteral("Retirer la ligne"), this);
    connect(m_bin, &QToolButton::clicked, this, [this] { m_actions.onRemoveLine(m_index); });
}

void CartLineTile::setLine(const CartLine& line, int index)
{
    m_index = index;
    // Without an edit action a free-price line is drawn like the others, with its total as plain
    // text and no hand cursor; only its "forfait" mark remains.
    m_freePrice = line.freePrice && m_actions.onEditAmount;
    const QString number = QString::number(index);
    // Object names follow the position (index 2 gives "ligne-2", "moins-2", "plus-2"), while the
    // "identity" property follows the line itself when it moves.
    setObjectName(QStringLiteral("ligne-") + number);
    setProperty("identity", line.identity());
    setCursor(m_freePrice ? Qt::PointingHandCursor : Qt::ArrowCursor);
    m_name = line.displayName();
    setToolTip(m_name);
    setAccessibleName(m_name);
    m_total = formatAmountExact(line.lineTotal());
    // The amount a free-price line lets the cashier change is a button; made for the first such line only.
    if (m_freePrice && !m_amount) {
        // A child made after its parent is on screen stays hidden until it is shown; the
        // setVisible call further down does that.
        m_amount = new QPushButton(this);
        m_amount->setProperty("variant", QStringLiteral("text"));
        m_amount->setCursor(Qt::PointingHandCursor);
        m_amount->setToolTip(QStringLiteral("Modifier le montant"));
        QFont underlined = m_amount->font();
        underlined.setUnderline(true);
        m_amount->setFont(underlined);
        connect(m_amount, &QPushButton::clicked, this, [this] {
            if (m_actions.onEditAmount)
                m_actions.onEditAmount(m_index);
        });
    }
    if (m_amount) {
        m_amount->setVisible(m_freePrice);
        // A tile that now holds an ordinary line gives up the name, so a search by name does not
        // find its hidden button.
        m_amount->setObjectName(m_freePrice ? QStringLiteral("montant-ligne-") + number : QString());
        m_amount->setText(m_total);
    }
    m_detail = formatMoneyForDocument(line.effectiveUnitPrice(), line.currency) + QStringLiteral(" × ")
        + formatQuantity(line.quantity);
    if (line.isAtWholesaleRate())
        m_detail += QStringLiteral("  •  tarif de gros");
    if (line.freePrice)
        m_detail += QStringLiteral("  •  forfait");
    m_serial = line.isSerialTracked();
    m_quantity = formatQuantity(line.quantity);
    m_serials = m_serial ? QStringLiteral("IMEI : ") + line.serialNumbers.join(QStringLiteral(", ")) : QString();
    // drawnText reads the name, total, detail, quantity and serial fields, so this must come after
    // all of them are set.
    setAccessibleDescription(drawnText());
    m_minus->setVisible(!m_serial);
    m_plus->setVisible(!m_serial);
    m_minus->setObjectName(QStringLiteral("moins-") + number);
    m_plus->setObjectName(QStringLiteral("plus-") + number);
    m_bin->setObjectName(QStringLiteral("retirer-") + number);
    // Serial numbers make the tile taller, so the layout must ask for sizeHint again. placeButtons
    // is also called directly: a tile that keeps its size gets no resizeEvent, yet the width of
    // its quantity or of its amount may have changed.
    updateGeometry();
    placeButtons();
    update();
}

// Gives the texts uncut, since the ellipsis is put in only while painting. The total is included
// even when the amount button shows it in place of the painter.
QString CartLineTile::drawnText() const
{
    QStringList lines { m_name, m_total, m_detail };
    if (!m_serial)
        lines << m_quantity;
    else
        lines << m_serials;
    return lines.join(QLatin1Char('\n'));
}

int CartLineTile::quantityWidth() const
{
    // The 8 extra pixels keep the number off the buttons, and 24 is the least width: a text of 9
    // pixels gives 24, one of 30 gives 38. A serial-tracked line shows no quantity and needs no
    // room for it.
    return m_serial ? 0 : std::max(24, QFontMetrics(quantityFont()).horizontalAdvance(m_quantity) + 8);
}

QRect CartLineTile::nameRow() const
{
    // The row starts at 5: one pixel for the separator, then the padding. The lower bound keeps
    // the width positive in a very narrow tile, where a width of 10 would give 10 - 16 = -6.
    return QRect(lineMargin, 1 + linePadding, std::max(1, width() - 2 * lineMargin), nameRowHeight);
}

QRect CartLineTile::detailRow() const
{
    // QRect::bottom() is the last row inside the rectangle, so + 1 gives the first one below: the
    // name covers 5 to 28 and this row starts at 29.
    return QRect(lineMargin, nameRow().bottom() + 1, std::max(1, width() - 2 * lineMargin), buttonSize);
}

QSize CartLineTile::sizeHint() const
{
    // 1 + 4 + 24 + 40 + 4 = 73 pixels, the sum of what nameRow and detailRow take up. A change in
    // either must be made here too, as must one in the two text lines paintEvent keeps for the
    // serial numbers.
    int height = 1 + linePadding + nameRowHeight + buttonSize + linePadding;
    if (m_serial)
        height += fontMetrics().lineSpacing() * 2;
    return { 200, height };
}

QSize CartLineTile::minimumSizeHint() const
{
    return { 120, sizeHint().height() };
}

void CartLineTile::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeButtons();
}

void CartLineTile::placeButtons()
{
    const QRect row = detailRow();
    // Works from the right edge to the left. In a tile 300 wide the row ends at 292, so the bin
    // goes to 252 and + to 212; with a quantity 24 wide, − goes to 148 and the number fills 188 to
    // 211.
    int right = row.right() + 1;
    right -= buttonSize;
    m_bin->move(right, row.top());
    if (!m_serial) {
        right -= buttonSize;
        m_plus->move(right, row.top());
        right -= quantityWidth() + buttonSize;
        m_minus->move(right, row.top());
    }
    if (m_amount && m_freePrice) {
        // The button keeps its natural size at the right end of the name row; paintEvent reads its
        // width to know where the name must stop.
        const QSize size = m_amount->sizeHint();
        const QRect name = nameRow();
        m_amount->setGeometry(name.right() + 1 - size.width(), name.top() + (name.height() - size.height()) / 2,
            size.width(), size.height());
    }
}

void CartLineTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The separator belongs to the line below it, so the first line of the cart has none.
    if (m_index > 0)
        painter.fillRect(QRect(0, 0, width(), 1), AppColors::outlineVariant);
    painter.setPen(AppColors::onSurface);
    const QFontMetrics metrics = fontMetrics();

    // The name, cut where the total begins.
    const QRect name = nameRow();
    int totalWidth = 0;
    if (m_freePrice && m_amount)
        totalWidth = m_amount->width();
    else
        totalWidth = metrics.horizontalAdvance(m_total);
    if (!m_freePrice)
        painter.drawText(name, Qt::AlignRight | Qt::AlignVCenter, m_total);
    // With a name row of 284 and a total of 60, the name gets 284 - 60 - 8 = 216 pixels before the
    // ellipsis.
    const int nameWidth = std::max(1, name.width() - totalWidth - lineMargin);
    painter.drawText(QRect(name.left(), name.top(), nameWidth, name.height()), Qt::AlignLeft | Qt::AlignVCenter,
        metrics.elidedText(m_name, Qt::ElideRight, nameWidth));

    // The unit price × quantity, cut where the buttons begin; the quantity between − and +.
    const QRect row = detailRow();
    // On a serial-tracked line − and + are hidden and placeButtons leaves them where they were, so
    // only the bin's position can be relied on.
    const int buttonsLeft = m_serial ? m_bin->x() : m_minus->x();
    const int detailWidth = std::max(1, buttonsLeft - row.left() - lineMargin);
    painter.drawText(QRect(row.left(), row.top(), detailWidth, row.height()), Qt::AlignLeft | Qt::AlignVCenter,
        metrics.elidedText(m_detail, Qt::ElideRight, detailWidth));
    if (!m_serial) {
        // The font stays set on the painter, so the quantity is drawn after the texts that use the
        // widget's own font.
        painter.setFont(quantityFont());
        painter.drawText(
            QRect(m_minus->x() + buttonSize, row.top(), quantityWidth(), row.height()), Qt::AlignCenter, m_quantity);
    } else {
        const QRect serials(
            lineMargin, row.bottom() + 1, std::max(1, width() - 2 * lineMargin), metrics.lineSpacing() * 2);
        painter.drawText(serials, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_serials);
    }
}

void CartLineTile::mouseReleaseEvent(QMouseEvent* event)
{
    // A tap on the line itself edits the amount as its button does. m_freePrice is true only when
    // onEditAmount is set, so the call needs no test of its own.
    if (m_freePrice && estUnTape(this, event))
        m_actions.onEditAmount(m_index);
}

#include "moc_counter_cart_line_tile.cpp"
