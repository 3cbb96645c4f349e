#pragma once

#include "shared/widgets/cadre_a_taper.h"

#include <QColor>
#include <QString>
#include <exception>

class FormActionBar;
class LoadingFilledButton;
class QLabel;
class QWidget;

// Small pieces the supplier screens share.
namespace supplier_ui {

// A snack bar of 4 seconds over the navigator that holds `from`.
void annoncer(QWidget* from, const QString& text);
// A bold section heading ("Commandes", "Factures", ...).
QLabel* titre(const QString& text);
// A small label in a colour.
QLabel* petitTexte(const QString& text, const QColor& color);
// A form's save starts: its button busy, the last failure gone from under the form.
void envoiCommence(LoadingFilledButton* button, FormActionBar* actions);
// A form's save failed: its button free again, the server's message (else `fallback`) under the form.
void envoiEchoue(
    LoadingFilledButton* button, FormActionBar* actions, std::exception_ptr failure, const QString& fallback);

} // namespace supplier_ui

// A white bordered card that answers a click anywhere on it.
class CarteCliquable : public CadreATaper
{
    Q_OBJECT
public:
    explicit CarteCliquable(std::function<void()> onTap, QWidget* parent = nullptr);
};
