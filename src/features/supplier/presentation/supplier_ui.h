#pragma once

#include "shared/widgets/cadre_a_taper.h"

#include <QColor>
#include <QString>

class QLabel;
class QWidget;

// Small pieces the supplier screens share.
namespace supplier_ui {

// A snack bar of 4 seconds over the navigator that holds `from`.
void annoncer(QWidget* from, const QString& text);
QColor teinte(const QColor& color, double opacity);
// A bold section heading ("Commandes", "Factures", ...).
QLabel* titre(const QString& text);
// A small label in a colour.
QLabel* petitTexte(const QString& text, const QColor& color);

} // namespace supplier_ui

// A white bordered card that answers a click anywhere on it.
class CarteCliquable : public CadreATaper
{
    Q_OBJECT
public:
    explicit CarteCliquable(std::function<void()> onTap, QWidget* parent = nullptr);
};
