#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

struct MonthlyStatement;

// The one way the statement's screen and report write days, months and a few sentences.
namespace bilan_mensuel {

// "2025-03-31" written 31/03/2025; a text of fewer than three pieces unchanged.
QString jour(const QString& cle);
// The text with its first character in upper case.
QString avecMajuscule(const QString& texte);
// "2025-03" written 03/25; a text of fewer than two pieces unchanged.
QString moisCourt(const QString& cle);

// "Les écarts sont ceux du mois d’avant (…)." with the caution on estimated profits; none without a
// previous month.
std::optional<QString> noteDeComparaison(const MonthlyStatement& bilan);
// "Sur 100 FCFA vendus, la marchandise en coûte … et il vous en reste ….".
QString phraseSurCent(const MonthlyStatement& bilan);

// A slice of the sellers' pie: a seller (or the grouped rest) with revenue, and its colour.
struct PartDeVendeur
{
    QString nom;
    double valeur = 0;
    QColor couleur;
    bool operator==(const PartDeVendeur&) const = default;
};
// The sellers with revenue, in the statement's order: at most 8 parts, the first 7 and "N autres" beyond 8.
// A part takes the palette colour of its position; "Non attribué", the grouped part and a seller beyond the
// palette take `neutre`.
QList<PartDeVendeur> partsDesVendeurs(
    const MonthlyStatement& bilan, const QList<QColor>& palette, const QColor& neutre);

} // namespace bilan_mensuel

// 1 = "lundi" … 7 = "dimanche"; below 1 counts as 1, above 7 as 7.
QString nomDuJourDeSemaine(qint64 jour);
// "mardi 4 mars" for 2025-03-04; a text that is not a date unchanged.
QString jourEnClair(const QString& jour);
