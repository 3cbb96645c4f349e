#pragma once

#include <QColor>
#include <QString>

struct Shop;

// The shop's colour in the switcher: the same name gets the same colour on every device, whatever its
// case or surrounding spaces.
QColor couleurDeBoutique(const Shop& shop);

// The first user-perceived character of the trimmed name, upper-cased; "?" for a blank name.
QString initialeDeBoutique(const QString& name);
