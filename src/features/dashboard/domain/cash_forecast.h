#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// The 30-day cash forecast as the server computes it for one shop. Read-only: no encoder, the device keeps
// the server's answer as received. Every decoder throws on a malformed object, so a bad answer is refused
// whole.

// One coming day: what comes in (usual and prudent case) and what goes out.
struct ForecastDay
{
    QDateTime date; // the day's local midnight
    double sales = 0;
    double collections = 0;
    double obligations = 0;
    double variableExpenses = 0;
    double prudentSales = 0;
    double prudentCollections = 0;

    static ForecastDay fromJson(const QJsonObject& json);
};

// A customer who owes the shop money.
struct ForecastToCollect
{
    QString customerId;
    QString name;
    std::optional<QString> phone;
    double balance = 0;
    double overdue = 0; // the past-due part of the balance
    int probabilityPercent = 0; // the chance, 0 to 100, that the customer pays

    static ForecastToCollect fromJson(const QJsonObject& json);
};

// A payment the shop has to make.
struct ForecastObligation
{
    QDateTime date;
    QString label;
    double amount = 0;
    bool overdue = false;

    static ForecastObligation fromJson(const QJsonObject& json);
};

struct CashForecast
{
    QString currency;
    QDateTime today;
    int historyDays = 0;
    int trendPercent = 0;
    double recoverable = 0;
    double dailyVariableExpenses = 0;
    QList<ForecastDay> days;
    QList<ForecastObligation> obligations;
    QList<ForecastToCollect> toCollect;

    static CashForecast fromJson(const QJsonObject& json);
};

// Which money comes in: the usual case, or sales lower than usual.
enum class ForecastScenario { probable, prudent };

// sain: the money lasts in both cases; vigilance: only in the usual case; alerte: not even in the usual case.
enum class ForecastStatus { sain, vigilance, alerte };
QString nomDuStatut(ForecastStatus status);
