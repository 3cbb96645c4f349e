#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// Fills a rounded box, antialiased.
void remplirArrondi(QPainter& painter, const QRectF& box, qreal radius, const QColor& color);
