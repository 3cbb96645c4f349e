/*
 * Turns a forecast and the owner's typed balance into a running balance per day, and reads the
 * end, the lowest point, the shortfall and the status from that series. The days up to the
 * balance's own day are dropped first, so the series and the totals cover the same days. Nothing
 * is cached: each question walks the days again.
 */
#include "features/dashboard/domain/cash_forecast_reading.h"

#include <cmath>

namespace {

double inflow(const ForecastDay& day, ForecastScenario scenario)
{
    return scenario == ForecastScenario::probable ? day.sales + day.collections
                                                  : day.prudentSales + day.prudentCollections;
}

QDateTime midnightOf(const QDateTime& instant)
{
    return instant.date().startOfDay();
}

} // namespace

CashForecastReading::CashForecastReading(
    CashForecast forecast, std::optional<double> startingBalance, std::optional<QDateTime> balanceDate, QDateTime now)
    : m_forecast(std::move(forecast)),
      m_startingBalance(startingBalance),
      m_balanceDate(std::move(balanceDate)),
      m_now(std::move(now))
{
}

QList<ForecastDay> CashForecastReading::days() const
{
    if (!m_balanceDate)
        return m_forecast.days;
    const QDateTime balanceDay = midnightOf(*m_balanceDate);
    QList<ForecastDay> counted;
    for (const ForecastDay& day : m_forecast.days)
        if (day.date > balanceDay)
            counted.append(day);
    return counted;
}

QList<BalancePoint> CashForecastReading::series(ForecastScenario scenario) const
{
    QList<BalancePoint> points;
    // Without a typed balance the series starts from 0 and shows only the change in money, which
    // is why shortfall and status refuse to answer then.
    double balance = m_startingBalance.value_or(0);
    for (const ForecastDay& day : days()) {
        balance = balance + ((inflow(day, scenario) - day.obligations) - day.variableExpenses);
        points.append({ day.date, balance });
    }
    return points;
}

std::optional<double> CashForecastReading::endBalance(ForecastScenario scenario) const
{
    const QList<BalancePoint> points = series(scenario);
    if (points.isEmpty())
        return std::nullopt;
    return points.last().balance;
}

std::optional<BalancePoint> CashForecastReading::lowest(ForecastScenario scenario) const
{
    std::optional<BalancePoint> lowest;
    for (const BalancePoint& point : series(scenario))
        if (!lowest || point.balance < lowest->balance)
            lowest = point;
    return lowest;
}

std::optional<Shortfall> CashForecastReading::shortfall(ForecastScenario scenario) const
{
    if (!m_startingBalance)
        return std::nullopt;
    for (const BalancePoint& point : series(scenario)) {
        if (point.balance >= 0)
            continue;
        // Measured from today's midnight, not from the current hour: at 15:00 tomorrow's midnight
        // is 9 hours away and would truncate to 0 instead of 1.
        const qint64 elapsed = midnightOf(m_now).msecsTo(point.date);
        const int daysUntil = int(std::trunc(double(elapsed) / 86'400'000.0));
        // The date is the first negative day but the depth is that of the whole series: balances
        // of -50, -100 and 100 give the first day with -100. The lowest point exists, as the
        // series holds at least this one.
        return Shortfall { point.date, lowest(scenario)->balance, daysUntil };
    }
    return std::nullopt;
}

std::optional<ForecastStatus> CashForecastReading::status() const
{
    if (!m_startingBalance)
        return std::nullopt;
    // Tested first, so a shortfall in the usual case gives alerte whatever the prudent case says.
    if (shortfall(ForecastScenario::probable))
        return ForecastStatus::alerte;
    if (shortfall(ForecastScenario::prudent))
        return ForecastStatus::vigilance;
    return ForecastStatus::sain;
}

ForecastTotals CashForecastReading::totals(ForecastScenario scenario) const
{
    ForecastTotals totals;
    const bool probable = scenario == ForecastScenario::probable;
    for (const ForecastDay& day : days()) {
        totals.sales += probable ? day.sales : day.prudentSales;
        totals.collections += probable ? day.collections : day.prudentCollections;
        totals.obligations += day.obligations;
        totals.variableExpenses += day.variableExpenses;
    }
    return totals;
}

std::optional<ForecastObligation> CashForecastReading::biggestObligationBefore(const QDateTime& date) const
{
    const QDateTime reference = midnightOf(m_balanceDate.value_or(m_forecast.today));
    std::optional<ForecastObligation> biggest;
    for (const ForecastObligation& obligation : m_forecast.obligations) {
        // The reference day is excluded and the end date included.
        if (obligation.date <= reference || obligation.date > date)
            continue;
        if (!biggest || obligation.amount > biggest->amount)
            biggest = obligation;
    }
    return biggest;
}

CollectionPlan CashForecastReading::planToCover(double target) const
{
    CollectionPlan plan;
    for (const ForecastToCollect& customer : m_forecast.toCollect) {
        // Tested before each customer. For a target of 6000, 10000 overdue at 50 % brings 5000,
        // then 8000 at 25 % brings 2000: the plan stops at 7000, covered. A target of 0 or less
        // gives an empty plan that is covered.
        if (plan.expected >= target)
            break;
        const double expected = customer.overdue * customer.probabilityPercent / 100.0;
        if (expected > 0) {
            plan.customers.append(customer);
            plan.expected += expected;
        }
    }
    plan.covered = plan.expected >= target;
    return plan;
}

bool CashForecastReading::balanceOlderThanForecast() const
{
    return m_balanceDate && m_balanceDate->date() < m_forecast.today.date();
}

bool repereDeDate(int index, int count)
{
    // Adding 4 rounds the division up: 30 points give a step of 6 and labels at 0, 6, 12, 18 and
    // 24. The first branch also keeps the step at 1 for a count of 0, where the division would
    // give 0.
    const int step = count <= 5 ? 1 : (count + 4) / 5;
    return index % step == 0;
}
