/*
 * Fills a rounded rectangle through a path; the antialiasing hint stays set on the caller's
 * painter afterwards.
 */
#include "shared/widgets/fond_arrondi.h"

#include <QPainter>
#include <QPainterPath>

void remplirArrondi(QPainter& painter, const QRectF& box, qreal radius, const QColor& color)
{
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    painter.fillPath(path, color);
}
