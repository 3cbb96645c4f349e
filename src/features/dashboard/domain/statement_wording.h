#pragma once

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

} // namespace bilan_mensuel

// 1 = "lundi" … 7 = "dimanche"; below 1 counts as 1, above 7 as 7.
QString nomDuJourDeSemaine(qint64 jour);
// "mardi 4 mars" for 2025-03-04; a text that is not a date unchanged.
QString jourEnClair(const QString& jour);
