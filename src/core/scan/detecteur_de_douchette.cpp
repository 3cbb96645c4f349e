/*
 * Recognizes a scanner by a run of one-character growths at most 50 ms apart, or by one change
 * adding four characters or more.
 */
#include "core/scan/detecteur_de_douchette.h"

#include <climits>

DetecteurDeDouchette::DetecteurDeDouchette(Clock& clock) : m_clock(clock)
{
}

bool DetecteurDeDouchette::texteChange(const QString& texte)
{
    return texteChange(texte, m_clock.now());
}

bool DetecteurDeDouchette::texteChange(const QString& texte, const QDateTime& instant)
{
    const qsizetype ecart = texte.size() - m_longueur;
    if (ecart == 1) {
        // The first change has no valid predecessor and starts at 1: characters at 0, 10, 20 and
        // 30 ms count 1 to 4, and the fourth returns true.
        const bool rapide = m_dernierChangement.isValid() && m_dernierChangement.msecsTo(instant) <= kIntervalleMaxMs;
        m_serie = rapide ? m_serie + 1 : 1;
        m_rapide = rapide;
    } else {
        // A paste or a scanner that delivers the whole code at once counts as a run of its length.
        m_serie = ecart >= kSerieMinimale ? int(qMin<qsizetype>(ecart, INT_MAX)) : 0;
        m_rapide = false;
    }
    m_longueur = texte.size();
    m_dernierChangement = instant;
    return m_serie >= kSerieMinimale;
}

void DetecteurDeDouchette::reinitialiser()
{
    m_dernierChangement = QDateTime();
    m_longueur = 0;
    m_serie = 0;
    m_rapide = false;
}
