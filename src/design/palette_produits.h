#pragma once

#include <QColor>
#include <QList>
#include <QString>

// The six product colours, in order.
QList<QColor> paletteProduits();

// A product's colour from its identifier, the same on every run.
QColor couleurDeProduit(const QString& productId);
