#pragma once

#include "design/app_icons.h"
#include "features/catalog/domain/product.h"
#include "shared/widgets/carte.h"

#include <QColor>
#include <functional>

class QLabel;

// An icon of the guided inventory, `size` pixels square.
QLabel* iconeDInventaire(AppIcon icon, const QColor& color, int size = 24);

// One product of the rayon being counted: counted or not, its name and system stock, and how it is counted
// here (a field for the quantity, "Scanner" for a product followed by IMEI, or a tap for the others).
struct GestesDeLigneDInventaire
{
    std::function<void()> ouvrir; // the tap on the row
    std::function<void()> valider; // the check button, Enter in the field, or "Scanner"
    std::function<void(const QString&)> saisie; // the field's text as typed
};

class LigneDInventaire : public CarteATaper
{
public:
    // `saisie` is the field's text to show, for products counted in the field.
    LigneDInventaire(const Product& product, bool compte, const QString& saisie, GestesDeLigneDInventaire gestes);
};
