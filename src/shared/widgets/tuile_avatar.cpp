/*
 * Paints a fixed square tile: a rounded background, then an icon or the label's text in the
 * middle. The icon constructor delegates to the text one with no text, and paintEvent() draws the
 * icon alone whenever there is one.
 */
#include "shared/widgets/tuile_avatar.h"

#include "design/app_typography.h"
#include "shared/widgets/fond_arrondi.h"

#include <QPainter>

TuileAvatar::TuileAvatar(
    const QString& text, int side, const QColor& background, const QColor& foreground, QWidget* parent)
    : QLabel(text, parent), m_background(background), m_foreground(foreground)
{
    setFixedSize(side, side);
    setFont(AppTypography::font(16, 700));
}

TuileAvatar::TuileAvatar(
    const QIcon& icon, int side, const QColor& background, const QColor& foreground, QWidget* parent)
    : TuileAvatar(QString(), side, background, foreground, parent)
{
    m_icon = icon;
}

void TuileAvatar::setColors(const QColor& background, const QColor& foreground)
{
    m_background = background;
    m_foreground = foreground;
    // The colours are read in paintEvent(), so a repaint must be asked for.
    update();
}

void TuileAvatar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    remplirArrondi(painter, QRectF(rect()), 10, m_background);
    if (!m_icon.isNull()) {
        // With a side of 40, the 20-pixel box starts at (10, 10).
        const QRect box((width() - 20) / 2, (height() - 20) / 2, 20, 20);
        m_icon.paint(&painter, box);
        return;
    }
    painter.setPen(m_foreground);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

#include "moc_tuile_avatar.cpp"
