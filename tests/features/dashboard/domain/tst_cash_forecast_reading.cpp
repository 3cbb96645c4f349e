/*
 * Checks the decoding of a cash forecast and the reading built on it: running balances, status,
 * shortfall, customers to collect from, biggest payment due and chart labels. Most tests are
 * tables: small builders make a forecast from daily net changes, and the reading is created with a
 * balance, the date it was typed and a fixed clock. The balance date decides which days count, so
 * it affects the balances and the choice of payments alike. The expected figures can be worked out
 * by hand from the rows.
 */
#include "features/dashboard/domain/cash_forecast_reading.h"
#include "platform/errors/app_errors.h"
#include "test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

// Qt needs these declarations at global scope, before the types are used as columns of test data.
Q_DECLARE_METATYPE(ForecastToCollect)

Q_DECLARE_METATYPE(ForecastObligation)

namespace tst_cash_forecast_reading {

namespace {

// The device's clock in every case: 2 March 2026, 09:00 local time.
const QDateTime now(QDate(2026, 3, 2), QTime(9, 0));

// Midnight at the start of the day, the form in which the forecast's dates are compared.
QDateTime on(int day, int month = 3)
{
    return QDate(2026, month, day).startOfDay();
}

// Days from `first` on, one per net change: the usual case in sales, the prudent one in prudentSales.
CashForecast forecastOf(const QList<std::pair<double, double>>& nets, const QDateTime& first = on(2))
{
    CashForecast f;
    f.currency = QStringLiteral("XAF");
    // Stays 2 March even when the days start elsewhere, as in the row that begins on 28 February.
    f.today = on(2);
    f.historyDays = 28;
    for (qsizetype i = 0; i < nets.size(); ++i) {
        ForecastDay d;
        d.date = first.addDays(i);
        // The whole net change goes into sales, negative if need be; the other amounts keep their
        // defaults, so a day's change is exactly the number given.
        d.sales = nets[i].first;
        d.prudentSales = nets[i].second;
        f.days.append(d);
    }
    return f;
}

// Gives both cases the same changes, for rows where the prudent one should make no difference.
QList<std::pair<double, double>> same(const QList<double>& nets)
{
    QList<std::pair<double, double>> both;
    for (double n : nets)
        both.append({ n, n });
    return both;
}

ForecastToCollect customer(const QString& id, double overdue, int probability)
{
    ForecastToCollect c;
    c.customerId = id;
    c.name = id;
    // Kept 1000 above the overdue part, so a plan computed from the balance instead would give
    // different totals.
    c.balance = overdue + 1000;
    c.overdue = overdue;
    c.probabilityPercent = probability;
    return c;
}

ForecastObligation payment(const QString& label, const QDateTime& date, double amount)
{
    ForecastObligation o;
    o.label = label;
    o.date = date;
    o.amount = amount;
    return o;
}

using Nets = QList<std::pair<double, double>>;
using Balance = std::optional<double>;
using When = std::optional<QDateTime>;

// Valid, but with rough edges: decimals where whole numbers are expected, null for some optional
// values, and no "overdue" field in the obligation.
const QByteArray validAnswer = R"({
  "currency": "XAF", "today": "2026-03-02", "historyDays": 5.7, "horizonDays": 30, "trendPercent": null,
  "recoverable": 61500, "dailyVariableExpenses": 16000, "collectionsInHorizon": 90000,
  "days": [ { "date": "2026-03-02", "sales": 38000, "collections": null, "obligations": 0,
              "variableExpenses": 16000, "prudentSales": 30400, "prudentCollections": 1500 } ],
  "obligations": [ { "date": "2026-03-10", "kind": "RENT", "label": "Loyer", "amount": 120000 } ],
  "toCollect": [ { "customerId": "c1", "name": "Rose", "phone": null, "balance": 32500, "overdue": 25000,
                   "probabilityPercent": 80.9, "risk": "LOW", "oldestOverdueDays": 12 } ]
})";

QJsonObject answer()
{
    // Parsed anew at each call, so a test may alter its object without affecting the others.
    return QJsonDocument::fromJson(validAnswer).object();
}

} // namespace

} // namespace tst_cash_forecast_reading
// The macro must stand at global scope while the aliases live in the namespace, so the namespace
// is closed and reopened around each declaration.
Q_DECLARE_METATYPE(tst_cash_forecast_reading::Nets)
namespace tst_cash_forecast_reading {
} // namespace tst_cash_forecast_reading
Q_DECLARE_METATYPE(tst_cash_forecast_reading::Balance)
namespace tst_cash_forecast_reading {
} // namespace tst_cash_forecast_reading
Q_DECLARE_METATYPE(tst_cash_forecast_reading::When)
namespace tst_cash_forecast_reading {

class TestCashForecastReading : public QObject
{
    Q_OBJECT
private slots:
    void decodesTheAnswerWithItsDefaults()
    {
        const CashForecast f = CashForecast::fromJson(answer());
        // Decimals are cut, not rounded: 5.7 gives 5, and further down 80.9 gives 80.
        QCOMPARE(f.historyDays, 5);
        // A null number reads as 0, as does the null collections amount; the absent overdue mark
        // reads as false, and a null phone stays without a value.
        QCOMPARE(f.trendPercent, 0);
        QCOMPARE(f.today, on(2));
        QCOMPARE(f.days.at(0).collections, 0.0);
        QCOMPARE(f.obligations.at(0).overdue, false);
        QCOMPARE(f.toCollect.at(0).probabilityPercent, 80);
        QVERIFY(!f.toCollect.at(0).phone);
    }

    void refusesAMalformedAnswer_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonValue>("value");
        // An undefined value stands for a field to remove, which differs from setting it to null.
        const QJsonValue absent(QJsonValue::Undefined);
        QTest::newRow("no horizonDays") << "horizonDays" << absent;
        QTest::newRow("an amount as text") << "dailyVariableExpenses" << QJsonValue("16000");
        QTest::newRow("a day that is no date") << "days/0/date" << QJsonValue("bientôt");
        QTest::newRow("an obligation without kind") << "obligations/0/kind" << absent;
        QTest::newRow("a customer without probability") << "toCollect/0/probabilityPercent" << absent;
        QTest::newRow("risk of the wrong type") << "toCollect/0/risk" << QJsonValue(3);
        QTest::newRow("days not a list") << "days" << QJsonValue("aucun");
    }
    void refusesAMalformedAnswer()
    {
        QFETCH(QString, path);
        QFETCH(QJsonValue, value);
        QJsonObject json = answer();
        // A path is either one top-level field or a list, an index and a field: "days/0/date" is
        // the date of the first day.
        const QStringList parts = path.split('/');
        if (parts.size() == 1) {
            if (value.isUndefined())
                json.remove(path);
            else
                json.insert(path, value);
        } else {
            // Qt's JSON containers are values, so these are copies. The item must go back into the
            // list and the list into the object, or the change would be lost.
            QJsonArray list = json.value(parts[0]).toArray();
            QJsonObject item = list.at(parts[1].toInt()).toObject();
            if (value.isUndefined())
                item.remove(parts[2]);
            else
                item.insert(parts[2], value);
            list[parts[1].toInt()] = item;
            json.insert(parts[0], list);
        }
        QVERIFY_THROWS_EXCEPTION(ArgumentError, CashForecast::fromJson(json));
    }

    void countsOnlyTheDaysAfterTheBalanceDay_data()
    {
        QTest::addColumn<When>("balanceDate");
        QTest::addColumn<QDateTime>("firstCounted");
        QTest::addColumn<int>("counted");
        QTest::addColumn<bool>("older");
        // The forecast runs from 2 to 11 March. Without a balance date all ten days count.
        QTest::newRow("no balance date: every day") << When() << on(2) << 10 << false;
        // A balance typed today already includes today's movements, so counting starts on the 3rd
        // and nine days remain.
        QTest::newRow("typed today: today left out") << When(now) << on(3) << 9 << false;
        // Typed at 23:00 on the 1st: the calendar day matters and not the elapsed hours, so the
        // 2nd counts in full. This is also the row where the balance is older than the forecast.
        QTest::newRow("typed late yesterday: every day") << When(on(1).addSecs(23 * 3600)) << on(2) << 10 << true;
        // Typed on the 5th, so the 6th to the 11th remain, six days.
        QTest::newRow("typed after the forecast's day") << When(on(5).addSecs(60)) << on(6) << 6 << false;
    }
    void countsOnlyTheDaysAfterTheBalanceDay()
    {
        QFETCH(When, balanceDate);
        QFETCH(QDateTime, firstCounted);
        QFETCH(int, counted);
        QFETCH(bool, older);
        const CashForecastReading r(forecastOf(same(QList<double>(10, 100))), 1000, balanceDate, now);
        const QList<BalancePoint> points = r.series(ForecastScenario::probable);
        QCOMPARE(points.size(), counted);
        QCOMPARE(points.first().date, firstCounted);
        // Each day adds 100, so the first point is 1000 + 100 whatever day it falls on. A skipped
        // day that was still added up would show here.
        QCOMPARE(points.first().balance, 1100.0);
        QCOMPARE(r.balanceOlderThanForecast(), older);
    }

    void seriesAndTotalsUseEveryFieldOfTheScenario()
    {
        CashForecast f = forecastOf({});
        ForecastDay d;
        d.date = on(3);
        d.sales = 1000;
        d.collections = 200;
        d.prudentSales = 800;
        d.prudentCollections = 100;
        d.obligations = 300;
        d.variableExpenses = 50;
        // The same day twice, so that sums are told apart from single values.
        f.days = { d, d };
        const CashForecastReading r(f, 500, std::nullopt, now);
        // One usual day is 1000 + 200 - 300 - 50 = 850. The prudent one is 800 + 100 - 300 - 50 =
        // 550: obligations and expenses are the same in both.
        QCOMPARE(*r.endBalance(ForecastScenario::probable), 500 + 2 * 850.0);
        QCOMPARE(*r.endBalance(ForecastScenario::prudent), 500 + 2 * 550.0);
        const ForecastTotals t = r.totals(ForecastScenario::prudent);
        QCOMPARE(t.sales, 1600.0);
        QCOMPARE(t.collections, 200.0);
        QCOMPARE(t.obligations, 600.0);
        QCOMPARE(t.variableExpenses, 100.0);
        // Ties the two results together: starting from the balance, the totals must lead to the
        // last point of the series.
        QCOMPARE(500 + t.sales + t.collections - t.obligations - t.variableExpenses,
            *r.endBalance(ForecastScenario::prudent));
    }

    void statusAndShortfall_data()
    {
        QTest::addColumn<Nets>("nets");
        QTest::addColumn<Balance>("balance");
        QTest::addColumn<When>("balanceDate");
        QTest::addColumn<QDateTime>("firstDay");
        QTest::addColumn<QString>("status"); // empty: none
        QTest::addColumn<QDateTime>("shortDate"); // of the usual case, invalid: none
        QTest::addColumn<double>("shortLowest");
        QTest::addColumn<int>("daysUntil");
        QTest::addColumn<QDateTime>("lowestDate");

        // The balances are 0, 0, 50 and 0. Reaching 0 is not a shortfall, and of the equal lowest
        // points the first one is given.
        QTest::newRow("touching 0 in both cases") << same({ -100, 0, 50, -50 }) << Balance(100) << When() << on(2)
                                                  << "sain" << QDateTime() << 0.0 << 0 << on(2);
        // The usual case gives 50 then 60, the prudent one -50 then -40. The status turns to
        // "vigilance" while the usual case has no shortfall.
        QTest::newRow("short only if sales drop") << Nets { { -50, -150 }, { 10, 10 } } << Balance(100) << When()
                                                  << on(2) << "vigilance" << QDateTime() << 0.0 << 0 << on(2);
        // Typed today, so the -500 of the 2nd is left out: 300 - 400 = -100 on the 3rd, then -110
        // on the 4th. The shortfall is dated from the first negative day but carries the lowest
        // balance.
        QTest::newRow("first negative day tomorrow") << same({ -500, -400, -10, 300 }) << Balance(300) << When(now)
                                                     << on(2) << "alerte" << on(3) << -110.0 << 1 << on(4);
        // The balances are 200, -50, 50, -250 and -250. The account recovers in between, yet the
        // lowest value still comes from the later dip, on the 5th.
        QTest::newRow("short before the lowest point") << same({ 100, -250, 100, -300, 0 }) << Balance(100) << When()
                                                       << on(2) << "alerte" << on(3) << -250.0 << 1 << on(5);
        QTest::newRow("short today") << same({ -200 }) << Balance(100) << When() << on(2) << "alerte" << on(2) << -100.0
                                     << 0 << on(2);
        // The days are 28 February and 1 to 3 March, with the balance at -100 throughout. The
        // count of days is measured from the clock, so it is negative for a date already past.
        QTest::newRow("short two days ago, an old copy")
            << same({ -200, 0, 0, 0 }) << Balance(100) << When() << on(28, 2) << "alerte" << on(28, 2) << -100.0 << -2
            << on(28, 2);
        // The balances are -50, 0, -50 and -50; the tie goes to the 2nd.
        QTest::newRow("equal lowest balances: the earlier") << same({ -150, 50, -50, 0 }) << Balance(100) << When()
                                                            << on(2) << "alerte" << on(2) << -50.0 << 0 << on(2);
        // The series starts from 0 and gives -10 then -30. It has a lowest point, but without a
        // known balance neither a status nor a shortfall is announced.
        QTest::newRow("no balance: no status, series from 0")
            << same({ -10, -20 }) << Balance() << When() << on(2) << "" << QDateTime() << 0.0 << 0 << on(3);
    }
    void statusAndShortfall()
    {
        QFETCH(Nets, nets);
        QFETCH(Balance, balance);
        QFETCH(When, balanceDate);
        QFETCH(QDateTime, firstDay);
        QFETCH(QString, status);
        QFETCH(QDateTime, shortDate);
        QFETCH(double, shortLowest);
        QFETCH(int, daysUntil);
        QFETCH(QDateTime, lowestDate);
        const CashForecastReading r(forecastOf(nets, firstDay), balance, balanceDate, now);
        const std::optional<ForecastStatus> s = r.status();
        // No status is compared as an empty string, matching the last row.
        QCOMPARE(s ? nomDuStatut(*s) : QString(), status);
        const std::optional<Shortfall> gap = r.shortfall(ForecastScenario::probable);
        QCOMPARE(gap.has_value(), shortDate.isValid());
        if (gap) {
            QCOMPARE(gap->date, shortDate);
            QCOMPARE(gap->lowest, shortLowest);
            QCOMPARE(gap->daysUntil, daysUntil);
        }
        // Checked in every row, even when there is no shortfall or no balance.
        QCOMPARE(r.lowest(ForecastScenario::probable)->date, lowestDate);
    }

    void planToCover_data()
    {
        QTest::addColumn<QList<ForecastToCollect>>("customers");
        QTest::addColumn<double>("target");
        QTest::addColumn<QStringList>("planned");
        QTest::addColumn<double>("expected");
        QTest::addColumn<bool>("covered");
        const QList<ForecastToCollect> three { customer("a", 10000, 80), customer("b", 20000, 50),
            customer("c", 100000, 90) };
        // The expected amounts are 80% of 10000 and 50% of 20000, so 8000 + 10000 = 18000 passes
        // 15000. The third customer is worth more, but the given order is followed and not the
        // size.
        QTest::newRow("stops once reached, a larger third left out")
            << three << 15000.0 << QStringList { "a", "b" } << 18000.0 << true;
        // Reaching the target exactly is enough: 8000 out of 8000, so the second customer is not
        // added.
        QTest::newRow("reached by the first alone") << three << 8000.0 << QStringList { "a" } << 8000.0 << true;
        // The first customer owes nothing overdue and the second has a probability of 0, so
        // neither is listed. The last brings 10000, short of 30000: the plan is still returned,
        // marked as not covered.
        QTest::newRow("skips nothing overdue and no chance")
            << QList { customer("zero", 0, 90), customer("jamais", 5000, 0), customer("b", 20000, 50) } << 30000.0
            << QStringList { "b" } << 10000.0 << false;
        QTest::newRow("a target of 0: empty and covered") << three << 0.0 << QStringList {} << 0.0 << true;
    }
    void planToCover()
    {
        QFETCH(QList<ForecastToCollect>, customers);
        QFETCH(double, target);
        QFETCH(QStringList, planned);
        QFETCH(double, expected);
        QFETCH(bool, covered);
        // The forecast has no days, since the plan is built from the customers and the target.
        CashForecast f = forecastOf({});
        f.toCollect = customers;
        const CollectionPlan plan = CashForecastReading(f, 0, std::nullopt, now).planToCover(target);
        QStringList ids;
        for (const ForecastToCollect& c : plan.customers)
            ids << c.customerId;
        QCOMPARE(ids, planned);
        QCOMPARE(plan.expected, expected);
        QCOMPARE(plan.covered, covered);
    }

    void biggestObligationBefore_data()
    {
        QTest::addColumn<QList<ForecastObligation>>("obligations");
        QTest::addColumn<When>("balanceDate");
        QTest::addColumn<QDateTime>("until");
        QTest::addColumn<QString>("chosen"); // empty: none
        // Without a balance date the reference is 2 March: a payment on that day is out, one on
        // the end date is in, one a day later is out. The 900 and the 800 are larger but fall
        // outside.
        QTest::newRow("the reference day left out, the date itself in") << QList { payment("ce jour", on(2), 900),
            payment("le jour dit", on(6), 300), payment("après", on(7), 800) }
                                                                        << When() << on(6) << "le jour dit";
        // The first in the list wins, not the earliest date: "premier" is due on the 4th and
        // "second" on the 3rd.
        QTest::newRow("equal amounts: the first")
            << QList { payment("premier", on(4), 300), payment("second", on(3), 300) } << When() << on(6) << "premier";
        // The balance was typed on the 4th, so the payment of that day is taken as already in it,
        // and the smaller one of the 6th is chosen.
        QTest::newRow("from the balance's day")
            << QList { payment("avant le solde", on(4), 900), payment("ensuite", on(6), 100) }
            << When(on(4).addSecs(60)) << on(8) << "ensuite";
        // Due before the reference day, so it is left out in spite of its amount and the result is
        // empty.
        QTest::newRow("none qualifies") << QList { payment("déjà en retard", on(1), 900) } << When() << on(8) << "";
    }
    void biggestObligationBefore()
    {
        QFETCH(QList<ForecastObligation>, obligations);
        QFETCH(When, balanceDate);
        QFETCH(QDateTime, until);
        QFETCH(QString, chosen);
        CashForecast f = forecastOf({});
        f.obligations = obligations;
        const auto found = CashForecastReading(f, 100, balanceDate, now).biggestObligationBefore(until);
        QCOMPARE(found ? found->label : QString(), chosen);
    }

    void labelsTheChartAtItsSteps_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("labelled");
        // Every sixth point is labelled, and the last one, 29, goes without a label.
        QTest::newRow("30 points") << 30 << QList { 0, 6, 12, 18, 24 };
        QTest::newRow("29 points") << 29 << QList { 0, 6, 12, 18, 24 };
        // One point more than five moves the step from 1 to 2, so the number of labels drops to
        // three. In these rows there are never more than five.
        QTest::newRow("6 points") << 6 << QList { 0, 2, 4 };
        QTest::newRow("5 points") << 5 << QList { 0, 1, 2, 3, 4 };
        QTest::newRow("3 points") << 3 << QList { 0, 1, 2 };
    }
    void labelsTheChartAtItsSteps()
    {
        QFETCH(int, count);
        QFETCH(QList<int>, labelled);
        QList<int> found;
        for (int i = 0; i < count; ++i)
            if (repereDeDate(i, count))
                found << i;
        QCOMPARE(found, labelled);
    }
};

QUARNET_GUILESS_TEST(TestCashForecastReading)

} // namespace tst_cash_forecast_reading

#include "tst_cash_forecast_reading.moc"
