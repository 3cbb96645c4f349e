/*
 * Draws a receipt's articles in one widget. The add calls fill a list of items, layoutFor turns
 * that list into one rectangle per item for a given width, and both the height reported to Qt and
 * the painting read those rectangles. They are kept per width and dropped when an item is added,
 * so an item and its rectangle share the same index.
 */
#include "features/sales/presentation/receipt_lines_view.h"

#include "design/app_theme.h"

#include <QFontMetrics>
#include <QHash>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

namespace {

constexpr int itemSpacing = 6;
constexpr int amountGap = 8;

} // namespace

ReceiptLinesView::ReceiptLinesView(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ReceiptLinesView::addTitle(const QString& text)
{
    m_items.append({ TextRole::titleSmall, AppColors::primary, text, {} });
    // Rectangles kept from before lack the new item: paintEvent walks the rectangles, so it would
    // stay undrawn and out of the height.
    m_laidOut.clear();
    updateGeometry();
}

void ReceiptLinesView::addLine(const QString& label, const QString& amount)
{
    m_items.append({ TextRole::bodyMedium, AppTypography::textTheme(TextRole::bodyMedium).color, label, amount });
    m_laidOut.clear();
    updateGeometry();
}

void ReceiptLinesView::addNote(const QString& text)
{
    m_items.append({ TextRole::bodySmall, AppColors::onSurfaceVariant, text, {} });
    m_laidOut.clear();
    updateGeometry();
}

QString ReceiptLinesView::drawnText() const
{
    QStringList texts;
    for (const Item& item : m_items)
        texts << (item.right.isEmpty() ? item.left : item.left + QLatin1Char('\t') + item.right);
    return texts.join(QLatin1Char('\n'));
}

// The reference points into m_laidOut, which a later call may clear or grow, so use it before
// asking for another width.
const QList<QRect>& ReceiptLinesView::layoutFor(int width) const
{
    if (const auto found = m_laidOut.constFind(width); found != m_laidOut.cend())
        return *found;
    // The layout asks for a few widths while the screen opens; each is worked out once.
    if (m_laidOut.size() >= 4)
        m_laidOut.clear();
    QList<QRect> rects;
    rects.reserve(m_items.size());
    QHash<int, QFontMetrics> metricsOf;
    int y = 0;
    for (const Item& item : m_items) {
        auto metrics = metricsOf.constFind(int(item.role));
        if (metrics == metricsOf.cend())
            metrics = metricsOf.insert(int(item.role), QFontMetrics(AppTypography::font(item.role)));
        const int amountWidth = item.right.isEmpty() ? 0 : metrics->horizontalAdvance(item.right) + amountGap;
        // In a width of 300, an amount 60 wide takes 68 with its gap and leaves 232 for the text;
        // at least 1 is kept.
        const int textWidth = std::max(1, width - amountWidth);
        // Most names hold on one line: measured once; only a longer one is wrapped.
        int height = metrics->height();
        if (metrics->horizontalAdvance(item.left) > textWidth)
            height = std::max(
                height, metrics->boundingRect(QRect(0, 0, textWidth, 100'000), Qt::TextWordWrap, item.left).height());
        if (!rects.isEmpty())
            y += itemSpacing;
        rects.append(QRect(0, y, width, height));
        y += height;
    }
    return *m_laidOut.insert(width, std::move(rects));
}

int ReceiptLinesView::heightForWidth(int width) const
{
    const QList<QRect>& rects = layoutFor(width);
    // QRect::bottom() is the last row inside, hence the + 1: two items 20 high cover rows 0-19 and
    // 26-45, a height of 46.
    return rects.isEmpty() ? 0 : rects.last().bottom() + 1;
}

QSize ReceiptLinesView::sizeHint() const
{
    const int width = std::max(200, this->width());
    return { width, heightForWidth(width) };
}

void ReceiptLinesView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QList<QRect>& rects = layoutFor(width());
    // Only the articles in view: a receipt of hundreds scrolls.
    const QRect shown = event->rect();
    // The rectangles are sorted and never overlap, so a binary search finds the first one reaching
    // the area: with rows 0-19 and 26-45 and a top of 22, the second.
    const auto first = std::lower_bound(
        rects.cbegin(), rects.cend(), shown.top(), [](const QRect& rect, int top) { return rect.bottom() < top; });
    for (auto at = first; at != rects.cend() && at->top() <= shown.bottom(); ++at) {
        const Item& item = m_items.at(at - rects.cbegin());
        const QRect rect = *at;
        const QFont font = AppTypography::font(item.role);
        painter.setFont(font);
        painter.setPen(item.colour);
        int textWidth = rect.width();
        if (!item.right.isEmpty()) {
            const int amountWidth = QFontMetrics(font).horizontalAdvance(item.right);
            painter.drawText(rect, Qt::AlignRight | Qt::AlignTop, item.right);
            // Same width as in layoutFor; a narrower one could wrap the text onto more lines than
            // its rectangle was measured for.
            textWidth = std::max(1, rect.width() - amountWidth - amountGap);
        }
        painter.drawText(QRect(rect.left(), rect.top(), textWidth, rect.height()),
            Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, item.left);
    }
}
