/*
 * Checks the sales trend of the dashboard at three levels: the card and the chart built straight
 * from a SalesTrend, the plain functions that choose labels and shape the curve, and the whole
 * dashboard screen against a fake server. The card and chart tests parse the JSON built here with
 * SalesTrend::fromJson, and the late-answer test serves the same JSON as a server answer. The
 * screen tests register their answer before they create the screen, because the screen sends its
 * request without being asked.
 */
#include "boutique_de_test.h"
#include "core/formatting/money_format.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/dashboard/presentation/sales_trend_section.h"
#include "screen_test.h"
#include "signed_in_fixture.h"
#include "test_registry.h"

#include <QAreaSeries>
#include <QLineSeries>
#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QTest>

namespace tst_sales_trend_section {

using namespace tendance;

namespace {

// The revenues cycle through 100, 150, 200 and 250, and the totals are the caller's own figures,
// not the sum of the points. A test can thus set a growth or a fall without touching the curve.
QJsonObject trendJson(const QString& period, int points, double total, double previous)
{
    QJsonArray pts;
    // The label test relies on this date: its first label must read 6. Points are one day apart
    // whatever the period, so 30 of them end on 4 February.
    const QDate start(2025, 1, 6);
    for (int i = 0; i < points; ++i)
        pts.append(QJsonObject { { "periodStart", start.addDays(i).toString(Qt::ISODate) }, { "salesCount", 2 },
            { "revenue", 100.0 + (i % 4) * 50 } });
    // QJsonObject keeps its keys sorted, so CARD comes out before CASH; a card that merely
    // followed the object would put cash second.
    return { { "currency", "XAF" }, { "period", period }, { "points", pts }, { "totalRevenue", total },
        { "totalSalesCount", 10 }, { "previousTotalRevenue", previous }, { "previousTotalSalesCount", 8 },
        { "revenueByPaymentMethod", QJsonObject { { "CARD", 10 }, { "CASH", 990 } } } };
}

SalesTrend trend(const QString& period, int points, double total, double previous)
{
    return SalesTrend::fromJson(trendJson(period, points, total, previous));
}

// A label that is not found gives an empty text, so the comparison fails with a readable message
// instead of dereferencing null.
QString texte(QWidget* racine, const QString& nom)
{
    auto* l = racine->findChild<QLabel*>(nom);
    return l ? l->text() : QString();
}

} // namespace

class TestSalesTrendSection : public QObject
{
    Q_OBJECT
private slots:
    void theCardComparesWithTheSpanBefore_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("previous");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QString>("badgeColour");
        // The percentage is taken on the earlier total: (1000 - 800) / 800 gives 25 %.
        QTest::newRow("growth") << 1000.0 << 800.0 << "25 %"
                                << formatMoneyForDocument(200, "XAF") + " de plus que les 30 jours d’avant"
                                << "#3d7a5c"
                                << "#3d7a5c";
        // (800 - 1000) / 1000 is -20 %, but the badge carries no sign: the direction is told by
        // the colour and by the words of the sentence.
        QTest::newRow("fall") << 800.0 << 1000.0 << "20 %"
                              << formatMoneyForDocument(200, "XAF") + " de moins que les 30 jours d’avant"
                              << "#d32f2f"
                              << "#d32f2f";
        // With equal totals the sentence turns grey while the badge keeps the colour of a growth,
        // which is why the two colours have separate columns.
        QTest::newRow("same") << 1000.0 << 1000.0 << "0 %"
                              << "Autant que les 30 jours d’avant."
                              << "#757575"
                              << "#3d7a5c";
        // An earlier total of zero gives no percentage to divide by, so the badge holds words
        // instead of a number.
        QTest::newRow("nothing before") << 1000.0 << 0.0 << "Sans comparaison"
                                        << "Rien à comparer : aucune vente sur les 30 jours d’avant."
                                        << "#757575"
                                        << "#757575";
    }
    void theCardComparesWithTheSpanBefore()
    {
        QFETCH(double, total);
        QFETCH(double, previous);
        QFETCH(QString, badge);
        QFETCH(QString, phrase);
        QFETCH(QString, colour);
        QFETCH(QString, badgeColour);
        // The expected sentences are built with this same formatter, so its output is pinned once
        // as a literal; otherwise a change of format would alter both sides unnoticed.
        QCOMPARE(formatMoneyForDocument(200, "XAF"), QString("200 FCFA"));
        SalesTrendCard card(TrendPeriod::month, [](TrendPeriod) {}, trend("MONTH", 30, total, previous), false,
            std::nullopt, std::nullopt, {});
        // These two comparisons also guard the lines below, which dereference the same labels: a
        // missing label gives an empty text and ends the test here.
        QCOMPARE(texte(&card, "tendance-evolution-texte"), badge);
        QCOMPARE(texte(&card, "tendance-comparaison"), phrase);
        QVERIFY(card.findChild<QLabel*>("tendance-comparaison")->styleSheet().contains(colour));
        QVERIFY(card.findChild<QLabel*>("tendance-evolution-texte")->styleSheet().contains(badgeColour));
        // The methods come cash first, whatever the object's order.
        QVERIFY(card.findChild<QWidget*>("tendance-moyen-CASH")->y()
            <= card.findChild<QWidget*>("tendance-moyen-CARD")->y());
        // The weights must follow the order of the methods, cash first, and not the order of the
        // keys.
        QCOMPARE(
            poidsDesMoyens(moyensDansLOrdre(trend("MONTH", 1, 1, 1).revenueByPaymentMethod)), (QList<int> { 990, 10 }));
    }

    // Deleting the chart must delete its series too. Each QPointer turns null when its object is
    // destroyed, so one that is still set shows a series left behind.
    void everySeriesGoesWithItsChart()
    {
        auto* chart = new SalesTrendChart(trend("MONTH", 30, 1000, 800), std::nullopt);
        QList<QPointer<QAbstractSeries>> series;
        for (QAbstractSeries* s : chart->chart()->series()) {
            series.append(s);
            if (auto* area = qobject_cast<QAreaSeries*>(s))
                series.append(area->upperSeries());
        }
        // Without this check the test could pass while watching only the series the chart lists,
        // and never the line under the area.
        QVERIFY(series.size() > chart->chart()->series().size()); // the area's line is among them
        delete chart;
        for (const QPointer<QAbstractSeries>& s : std::as_const(series))
            QVERIFY(!s);
    }

    void aMonthIsLabelledEveryFiveDaysAndTheLast()
    {
        ScreenHarness harness;
        SalesTrendChart* chart = new SalesTrendChart(trend("MONTH", 30, 1000, 800), std::nullopt);
        harness.show(chart);
        QList<int> indexes;
        for (const auto& [i, label] : chart->etiquettes())
            indexes.append(i);
        // The step of five ends at 25, and the last point, 29, is added although it is only four
        // further on.
        QCOMPARE(indexes, (QList<int> { 0, 5, 10, 15, 20, 25, 29 }));
        QCOMPARE(chart->etiquettes().first().second, QString("6"));
        // Thirteen points are labelled every second one; 12 is both on the step and last, and must
        // appear once.
        QCOMPARE(indexDesEtiquettes(TrendPeriod::quarter, 13), (QList<int> { 0, 2, 4, 6, 8, 10, 12 }));
        QCOMPARE(legendeDuPoint(TrendPeriod::week, QDate(2025, 1, 7)), QString("Mardi 07/01"));
        QCOMPARE(legendeDuPoint(TrendPeriod::year, QDate(2025, 1, 1)), QString("Janvier 2025"));

        // The last point is chosen first; hovering moves the choice, leaving keeps it.
        QCOMPARE(chart->selection(), 29);
        // The move reaches the chart through the event loop, hence the retrying comparison. The
        // position is asked of the chart once it is shown.
        QTest::mouseMove(chart->viewport(), chart->positionDuPoint(4));
        QTRY_COMPARE(chart->selection(), 4);
        // The pointer is 40 pixels below the point: hovering must choose a point without touching
        // the curve.
        QTest::mouseMove(chart->viewport(), chart->positionDuPoint(11) + QPoint(0, 40));
        QTRY_COMPARE(chart->selection(), 11);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(chart->viewport(), &leave);
        QCOMPARE(chart->selection(), 11);
    }

    void theMonotoneCurveNeverOvershoots()
    {
        // A rise, a flat stretch, a fall to zero and a new rise: the places where an ordinary
        // smooth curve would swell above 100 or dip below 0. The margin of 1e-9 only absorbs
        // rounding.
        const QList<QPointF> pts { { 0, 0 }, { 1, 100 }, { 2, 100 }, { 3, 0 }, { 4, 50 } };
        for (const QPointF& p : courbeMonotone(pts))
            QVERIFY2(p.y() >= -1e-9 && p.y() <= 100 + 1e-9, qPrintable(QString::number(p.y())));
    }

    void aLateAnswerForAnEarlierPeriodIsDropped()
    {
        // The fixture is declared first so that it is destroyed last: the harness uses its clock
        // and the screen its container.
        SignedInFixture fixture;
        TestContainer& t = fixture.t;
        ScreenHarness harness(QSize(1280, 720), t.clock);
        t.server.on("GET", "/api/shops/shop-1/dashboard/sales-trend", [](const RecordedRequest& r) {
            const QString period = r.query.queryItemValue("period");
            // The number of points tells the answers apart, 7 for the week and 13 for another
            // period, and only the week's is held back, so it arrives after the quarter's.
            const FakeResponse answer = FakeResponse::json(trendJson(period, period == "WEEK" ? 7 : 13, 1000, 800));
            return period == "WEEK" ? answer.delayed(800) : answer;
        });
        QPointer<DashboardScreen> screen = new DashboardScreen(t.container, boutiqueDeTest());
        harness.show(screen, "accueil-boutique");
        // The first request must have left before the period changes, or there would be no earlier
        // answer to drop.
        QTRY_VERIFY(t.server.count("GET", "/api/shops/shop-1/dashboard/sales-trend") >= 1);
        screen->tendance().changerPeriode(TrendPeriod::quarter, "shop-1");
        QTRY_VERIFY(screen->tendance().trend().has_value());
        QCOMPARE(screen->tendance().trend()->period, TrendPeriod::quarter);
        QVERIFY(waitUntilQuiet()); // the week's answer has come
        QCOMPARE(screen->tendance().periode(), TrendPeriod::quarter);
        QCOMPARE(screen->tendance().trend()->points.size(), 13);
        // The dropped answer must not leave the loading state on either.
        QVERIFY(!screen->tendance().enChargement());
    }

    void aFailureShowsTheOneOfflineText()
    {
        SignedInFixture fixture;
        TestContainer& t = fixture.t;
        ScreenHarness harness(QSize(1280, 720), t.clock);
        t.server.on(
            "GET", "/api/shops/shop-1/dashboard/sales-trend", FakeResponse::json(QJsonObject { { "x", 1 } }, 500));
        QPointer<DashboardScreen> screen = new DashboardScreen(t.container, boutiqueDeTest());
        harness.show(screen, "accueil-boutique");
        QTRY_VERIFY(screen->tendance().erreur().has_value());
        // The server did answer, with a 500, yet the text is the offline one.
        QCOMPARE(*screen->tendance().erreur(),
            QString("Hors ligne — aucune tendance des ventes en cache pour cette période."));
    }
};

QUARNET_TEST(TestSalesTrendSection)

} // namespace tst_sales_trend_section

#include "tst_sales_trend_section.moc"
