#include "shared/widgets/texte_ajuste.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

TexteAjuste::TexteAjuste(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
    : QLabel(text, parent), m_color(color)
{
    setFont(font);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void TexteAjuste::setColor(const QColor& color)
{
    m_color = color;
    update();
}

qreal TexteAjuste::drawnPixelSize() const
{
    const qreal natural = QFontMetricsF(font()).horizontalAdvance(text());
    // A font given in points has no pixel size of its own.
    const qreal size = font().pixelSize() > 0 ? font().pixelSize() : QFontInfo(font()).pixelSize();
    if (natural <= 0 || natural <= width())
        return size;
    return size * width() / natural;
}

QSize TexteAjuste::sizeHint() const
{
    // Rounded up: a hint narrower than the text by a fraction of a pixel would draw it a size smaller.
    const QFontMetricsF metrics(font());
    return QSize(int(std::ceil(metrics.horizontalAdvance(text()))), int(std::ceil(metrics.height())));
}

QSize TexteAjuste::minimumSizeHint() const
{
    return QSize(0, QFontMetrics(font()).height());
}

void TexteAjuste::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont drawn = font();
    drawn.setPixelSize(qMax(1, static_cast<int>(drawnPixelSize())));
    painter.setFont(drawn);
    painter.setPen(m_color);
    painter.drawText(rect(), int(alignment()) | Qt::TextSingleLine, text());
}

#include "moc_texte_ajuste.cpp"
