#pragma once

#include "features/dashboard/domain/cash_forecast.h"

#include <QDateTime>
#include <QList>
#include <optional>

// The money expected at the end of a forecast day.
struct BalancePoint
{
    QDateTime date;
    double balance = 0;
};

// The first day the money runs out, how deep it goes over the whole series, and how many whole days away
// the first day is (0 today, below 0 when already past).
struct Shortfall
{
    QDateTime date;
    double lowest = 0;
    int daysUntil = 0;
};

struct ForecastTotals
{
    double sales = 0;
    double collections = 0;
    double obligations = 0;
    double variableExpenses = 0;
};

// The late customers to chase, in the server's order, until what they are likely to pay reaches a target.
struct CollectionPlan
{
    QList<ForecastToCollect> customers;
    double expected = 0;
    bool covered = false;
};

// What the forecast says once the owner's money at hand is known. Pure: every value is computed on demand
// from the forecast, the starting balance, the date it was typed and the device's current time.
class CashForecastReading
{
public:
    CashForecastReading(CashForecast forecast, std::optional<double> startingBalance,
        std::optional<QDateTime> balanceDate, QDateTime now);

    const CashForecast& forecast() const { return m_forecast; }
    std::optional<double> startingBalance() const { return m_startingBalance; }

    QList<BalancePoint> series(ForecastScenario scenario) const;
    std::optional<double> endBalance(ForecastScenario scenario) const;
    // Among equal lowest balances, the earliest point.
    std::optional<BalancePoint> lowest(ForecastScenario scenario) const;
    // Only with a starting balance; a balance of exactly 0 is not a shortfall.
    std::optional<Shortfall> shortfall(ForecastScenario scenario) const;
    std::optional<ForecastStatus> status() const;
    ForecastTotals totals(ForecastScenario scenario) const;
    // The largest payment due after the reference day (the balance's day, else the forecast's) up to `date`
    // included; the first of equal amounts.
    std::optional<ForecastObligation> biggestObligationBefore(const QDateTime& date) const;
    // Overdue × probability ÷ 100 per customer, stopping once `target` is reached.
    CollectionPlan planToCover(double target) const;
    // The balance was typed on a day before the one the forecast was computed for.
    bool balanceOlderThanForecast() const;

private:
    // The days after the balance's calendar day: a typed balance already holds everything of its own day.
    QList<ForecastDay> days() const;

    CashForecast m_forecast;
    std::optional<double> m_startingBalance;
    std::optional<QDateTime> m_balanceDate;
    QDateTime m_now;
};

// Whether the chart labels the point at `index` among `count`: every point up to 5, else every
// ceil(count ÷ 5) points from the first.
bool repereDeDate(int index, int count);
