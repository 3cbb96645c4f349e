#pragma once

#include "features/dashboard/domain/bilan_action.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One till closing of the day; a discrepancy of none means the till was not counted.
struct EveningCashClosing
{
    std::optional<QString> closedByName;
    std::optional<QDateTime> closedAt;
    std::optional<double> discrepancy;
    bool alert = false;

    static EveningCashClosing fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const EveningCashClosing&) const = default;
};

struct EveningCancellation
{
    std::optional<QString> documentNumber;
    double total = 0;
    std::optional<QString> cancelledByName;
    std::optional<QDateTime> cancelledAt;

    static EveningCancellation fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const EveningCancellation&) const = default;
};

// A shop's day as the server established it in the evening.
struct EveningSummary
{
    QString shopId;
    QString shopName;
    QString date; // yyyy-MM-dd
    QDateTime generatedAt;
    QString currency;
    qint64 salesCount = 0;
    double revenue = 0;
    double profit = 0;
    qint64 returnsCount = 0;
    double returnsTotal = 0;
    QList<EveningCashClosing> cashClosings;
    qint64 openCashSessions = 0;
    QList<EveningCancellation> cancellations;
    qint64 priceChangedSalesCount = 0;
    double discountsGiven = 0;
    qint64 lowStockCount = 0;
    QList<QString> lowStockNames;
    qint64 overdueCustomersCount = 0;
    double overdueAmount = 0;
    double cashAlertThreshold = 0;
    bool hasCashAlert = false;
    QString title;
    QString body;
    qint64 dormantCount = 0;
    double dormantValue = 0;
    bool dormantValueIsPartial = false;
    qint64 mobileMoneyUncheckedCount = 0;
    double mobileMoneyUncheckedAmount = 0;
    double savingsContributions = 0;
    double savingsWithdrawals = 0;
    double savingsPlaced = 0;
    QList<BilanAction> actions;

    static EveningSummary fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    // The title, a line break, the body.
    QString texteAPartager() const;
    bool operator==(const EveningSummary&) const = default;
};

// A shop's settings as the server gives them.
struct EveningSummarySettings
{
    bool enabled = true;
    int sendHour = 22;
    double cashAlertThreshold = 1000;
    double stockAlertThreshold = 1000;
    int minSendHour = 17;
    int maxSendHour = 23;

    static EveningSummarySettings fromJson(const QJsonObject& json);
};

// One read of a summary: none when there is none; `depuisLaCopie` when the server was not asked or did not
// answer.
struct BilanLu
{
    std::optional<EveningSummary> bilan;
    bool depuisLaCopie = false;
    // The server's summary did not read: `bilan` is the copy kept on the phone.
    bool illisible = false;
};
