#pragma once

#include "core/scan/detecteur_de_douchette.h"

#include <QWidget>

class ClockTimer;
class QLineEdit;
class QToolButton;

// The code field of the counting screens: "Scanner ou saisir un code-barres". A scanner's burst is
// validated 150 ms after its last character; typing is validated by Enter or the button. Each validated
// code empties the field and resets the detector; the caller gives the focus back once it is handled.
class ChampDeCodeInventaire : public QWidget
{
    Q_OBJECT
public:
    static constexpr int delaiDuScanMs = 150;

    ChampDeCodeInventaire(Clock& clock, const QString& hintDuBouton, QWidget* parent = nullptr);

    QLineEdit* edit() const { return m_edit; }
    void reprendreLeFocus();
    // Validates the field's current text as the button does.
    void valider();

signals:
    void codeLu(const QString& code);

private:
    void surTexteChange(const QString& text);

    QLineEdit* m_edit;
    QToolButton* m_bouton;
    DetecteurDeDouchette m_detecteur;
    ClockTimer* m_minuterie;
};
