#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

// What is placed at one institution: totals in and out, and how many movements make them.
struct SoldeInstitution
{
    QString institution;
    double contributed = 0;
    double withdrawn = 0;
    QString currency = QStringLiteral("XAF");
    QDateTime lastAt; // local time
    int count = 0;

    // Always computed: a "balance" key in the JSON is not read.
    double solde() const { return contributed - withdrawn; }

    // Throws ArgumentError when a required key is missing or a value has the wrong type.
    static SoldeInstitution fromJson(const QJsonObject& json);
};
