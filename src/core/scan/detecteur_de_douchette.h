#pragma once

#include "core/time/clock.h"

#include <QDateTime>
#include <QString>

// Tells a keyboard-wedge scanner's burst from typing, fed with every change of a text field.
class DetecteurDeDouchette
{
public:
    static constexpr int kSerieMinimale = 4;
    static constexpr qint64 kIntervalleMaxMs = 50;

    explicit DetecteurDeDouchette(Clock& clock = Clock::system());

    // The field's whole text after a change, at the clock's time; true when the change completes scanner input.
    bool texteChange(const QString& texte);
    bool texteChange(const QString& texte, const QDateTime& instant);
    // Back to the start, once a code has been consumed and the field cleared.
    void reinitialiser();

    // Whether the last change came within the interval of the one before.
    bool rapide() const { return m_rapide; }
    int serie() const { return m_serie; }

private:
    Clock& m_clock;
    QDateTime m_dernierChangement;
    qsizetype m_longueur = 0;
    int m_serie = 0;
    bool m_rapide = false;
};
