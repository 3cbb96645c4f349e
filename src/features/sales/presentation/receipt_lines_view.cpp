#include "features/sales/presentation/receipt_lines_view.h"

#include "design/app_theme.h"

#include <QFontMetrics>
#include <QPainter>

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
    m_laidOutWidth = -1;
    updateGeometry();
}

void ReceiptLinesView::addLine(const QString& label, const QString& amount)
{
    m_items.append({ TextRole::bodyMedium, AppTypography::textTheme(TextRole::bodyMedium).color, label, amount });
    m_laidOutWidth = -1;
    updateGeometry();
}

void ReceiptLinesView::addNote(const QString& text)
{
    m_items.append({ TextRole::bodySmall, AppColors::onSurfaceVariant, text, {} });
    m_laidOutWidth = -1;
    updateGeometry();
}

QString ReceiptLinesView::drawnText() const
{
    QStringList texts;
    for (const Item& item : m_items)
        texts << (item.right.isEmpty() ? item.left : item.left + QLatin1Char('\t') + item.right);
    return texts.join(QLatin1Char('\n'));
}

const QList<QRect>& ReceiptLinesView::layoutFor(int width) const
{
    if (width == m_laidOutWidth)
        return m_laidOut;
    QList<QRect>& rects = m_laidOut;
    rects.clear();
    m_laidOutWidth = width;
    int y = 0;
    for (const Item& item : m_items) {
        const QFontMetrics metrics(AppTypography::font(item.role));
        const int amountWidth = item.right.isEmpty() ? 0 : metrics.horizontalAdvance(item.right) + amountGap;
        const int textWidth = std::max(1, width - amountWidth);
        const int height = std::max(metrics.height(),
            metrics.boundingRect(QRect(0, 0, textWidth, 100'000), Qt::TextWordWrap, item.left).height());
        if (!rects.isEmpty())
            y += itemSpacing;
        rects.append(QRect(0, y, width, height));
        y += height;
    }
    return rects;
}

int ReceiptLinesView::heightForWidth(int width) const
{
    const QList<QRect>& rects = layoutFor(width);
    return rects.isEmpty() ? 0 : rects.last().bottom() + 1;
}

QSize ReceiptLinesView::sizeHint() const
{
    const int width = std::max(200, this->width());
    return { width, heightForWidth(width) };
}

void ReceiptLinesView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QList<QRect>& rects = layoutFor(width());
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const Item& item = m_items.at(i);
        const QRect rect = rects.at(i);
        const QFont font = AppTypography::font(item.role);
        painter.setFont(font);
        painter.setPen(item.colour);
        int textWidth = rect.width();
        if (!item.right.isEmpty()) {
            const int amountWidth = QFontMetrics(font).horizontalAdvance(item.right);
            painter.drawText(rect, Qt::AlignRight | Qt::AlignTop, item.right);
            textWidth = std::max(1, rect.width() - amountWidth - amountGap);
        }
        painter.drawText(QRect(rect.left(), rect.top(), textWidth, rect.height()),
            Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, item.left);
    }
}

#include "moc_receipt_lines_view.cpp"
