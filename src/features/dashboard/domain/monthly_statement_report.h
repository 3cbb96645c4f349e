#pragma once

#include "core/pdf/polices_facture.h"
#include "features/dashboard/domain/monthly_statement.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The statement as a multi-page A4 report, made on the device from the statement and the shop's month
// summaries (any order; they feed the twelve-month chart and the comparison with the month before). Throws
// what composing or writing throws (an unreadable font, a writer failure).
QByteArray formatBilanMensuelPdf(
    const MonthlyStatement& bilan, const QList<MonthlyStatementSummary>& historique, const PolicesDocument& polices);

namespace rapport_du_bilan {

// The latest month of the history strictly before `mois` (keys compared as text), if any.
std::optional<MonthlyStatementSummary> moisPrecedent(
    const QList<MonthlyStatementSummary>& historique, const QString& mois);
// "+10 % vs mois précédent", "stable vs mois précédent", "-4 % vs mois précédent"; none without a base.
std::optional<QString> ecart(double courant, std::optional<double> base);
// The values of the chart's value axis: round steps from the lowest to the highest of 0, revenues and results.
QList<double> graduations(const QList<MonthlyStatementSummary>& serie);
// The round step for a quarter of the value range.
double plafond(double x);
// "1,2 M", "400 k", "999".
QString court(double valeur);
// The names joined by ", ", then " (+R autres)" for those left out of a count.
QString liste(const QStringList& noms, qint64 total);

} // namespace rapport_du_bilan
