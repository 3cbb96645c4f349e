#pragma once

#include "core/formatting/taux_format.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// One employee's commission for a month, as the server computed it.
struct LigneCommission
{
    QString employeeId;
    QString employeeName;
    int salesCount = 0;
    double returned = 0;
    double net = 0;
    // None when the server sends no margin: the commission is then a rate of the net sales.
    std::optional<double> margin;
    int uncostedLines = 0;
    double rate = 0;
    double commission = 0;

    // Throws ArgumentError on a missing or mistyped required key.
    static LigneCommission fromJson(const QJsonObject& json);
};

// One month of commissions of a shop, or of the signed-in employee alone.
struct MoisDeCommissions
{
    QString currency;
    QList<LigneCommission> employees;

    static MoisDeCommissions fromJson(const QJsonObject& json);
    // Every row counts, whatever a screen's filter shows.
    double totalDesCommissions() const;
};

// How a row's commission was worked out, in the personal view's words or the shop's.
QString phraseDeCalcul(const LigneCommission& ligne, const QString& currency, bool mine);
