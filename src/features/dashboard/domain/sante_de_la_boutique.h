#pragma once

#include "features/dashboard/domain/shop_dashboard.h"

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

// The health bands of a score, decided on the unrounded score.
enum class BandeDeSante { bonne, aSurveiller, critique };
BandeDeSante bandeDe(double score);
QColor couleurDe(BandeDeSante bande);
QString verdictDe(BandeDeSante bande);
QString phraseDe(BandeDeSante bande);
// The score rounded to the nearest whole number (halves away from zero) followed by " %".
QString scoreEcrit(double score);

// The six criteria, in the order that breaks ties.
enum class CritereSante { stock, dettes, ventes, ruptures, depenses, inventaire };
// "stock", "dettes", … as used in element names.
QString nomDuCritere(CritereSante critere);

struct LigneSante
{
    CritereSante critere;
    QString titre;
    QString mesure;
    std::optional<QString> detail;
    double score = 0;
    int poids = 0;
    QString conseil;
    QString action;

    // The points of the overall score this criterion loses; the score counts within 0..100.
    double pointsPerdus() const;
};

// The six lines, the one losing most points first, the earlier criterion on a tie.
QList<LigneSante> lignesDeSante(const ShopHealthScore& score, const CustomerDebtSummary& dettes,
    const QString& currency, const StockSummary& stock);
// Among the lines below 70, the first of the ranking; none when all are at 70 or more.
std::optional<LigneSante> aCorrigerEnPremier(const QList<LigneSante>& lignes);
// "Il vous fait perdre 10 points sur 100. " followed by the line's advice.
QString texteACorriger(const LigneSante& ligne);
