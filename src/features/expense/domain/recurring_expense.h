#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

// A monthly rule from which the server creates one expense on the chosen day.
struct RecurringExpense
{
    QString id;
    QString category;
    double amount = 0;
    QString currency = QStringLiteral("XAF");
    std::optional<QString> paymentMethod; // none: paid outside the till
    std::optional<QString> note;
    int dayOfMonth = 1;
    QDateTime nextDueOn; // local midnight of the day
    bool active = true;

    // Throws ArgumentError when a required key is missing or of another type.
    static RecurringExpense fromJson(const QJsonObject& json);
};
