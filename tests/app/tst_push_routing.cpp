/*
 * Follows the data of a push message to the request it stands for. The first test gives each data
 * map to both parsers and checks which one recognises it. The second calls the two routing
 * functions, one for a message received in the foreground and one for a message the user opened,
 * and reads the providers where each leaves its result. No application runs here, so nothing
 * consumes those values before they are checked.
 */
#include "app/push_routing.h"
#include "features/dashboard/domain/demande_ouverture_bilan.h"
#include "features/inventory/domain/demande_ouverture_mouvements.h"
#include "test_registry.h"

#include <QTest>

namespace tst_push_routing {

class TestPushRouting : public QObject
{
    Q_OBJECT
private slots:
    void recognisedRequests_data()
    {
        QTest::addColumn<QVariantMap>("data");
        QTest::addColumn<QString>("bilan"); // date, or empty
        QTest::addColumn<QString>("mouvements"); // shop, or empty
        QTest::newRow("summary") << QVariantMap { { "type", "EVENING_SUMMARY" }, { "date", "2026-03-01" },
            { "shopId", "s1" } } << "2026-03-01"
                                 << "";
        // The date must be written with hyphens; in another form the message gives no request at
        // all.
        QTest::newRow("summary, slashes")
            << QVariantMap { { "type", "EVENING_SUMMARY" }, { "date", "2026/03/01" } } << ""
            << "";
        // The whole text has to be a date, not just its beginning.
        QTest::newRow("summary, trailing text")
            << QVariantMap { { "type", "EVENING_SUMMARY" }, { "date", "2026-03-01x" } } << ""
            << "";
        QTest::newRow("shortfall") << QVariantMap { { "type", "STOCK_SHORTFALL" }, { "shopId", "s2" },
            { "productId", "p" } } << ""
                                   << "s2";
        // An empty shop id counts as no shop, so no request comes out of it.
        QTest::newRow("shortfall without shop") << QVariantMap { { "type", "STOCK_SHORTFALL" }, { "shopId", "" } } << ""
                                                << "";
        // The type decides: a shop id alone does not make a stock request.
        QTest::newRow("other type") << QVariantMap { { "type", "PROMO" }, { "shopId", "s2" } } << ""
                                    << "";
    }
    void recognisedRequests()
    {
        QFETCH(QVariantMap, data);
        QFETCH(QString, bilan);
        QFETCH(QString, mouvements);
        // Both parsers read every row, so the first one also proves that a summary carrying a shop
        // id is not taken for a stock alert.
        const auto summary = DemandeOuvertureBilan::depuisDonnees(data);
        // No request is turned into an empty string, which lets a single column hold both the
        // expected value and its absence.
        QCOMPARE(summary ? summary->date : QString(), bilan);
        const auto stock = DemandeOuvertureMouvements::depuisDonnees(data);
        QCOMPARE(stock ? stock->shopId : QString(), mouvements);
    }

    void routing()
    {
        ProviderContainer container;
        const QVariantMap summary { { "type", "EVENING_SUMMARY" }, { "date", "2026-03-01" } };
        const QVariantMap shortfall { { "type", "STOCK_SHORTFALL" }, { "shopId", "s2" } };

        routerMessageAuPremierPlan(container, QString(), QStringLiteral("corps"), summary);
        // A summary goes through without a title, whereas the stock alert below is dropped without
        // a body.
        QCOMPARE(container.read(bilanRecuAuPremierPlanProvider)->titre, QString());
        // The data names no shop, and this stays an absent value instead of an empty id.
        QCOMPARE(container.read(bilanRecuAuPremierPlanProvider)->demande.shopId, std::nullopt);

        routerMessageAuPremierPlan(container, QStringLiteral("Alerte"), QString(), shortfall); // empty body: dropped
        QVERIFY(!container.read(alerteStockRecueProvider));
        routerMessageAuPremierPlan(container, QStringLiteral("Alerte"), QStringLiteral("Plus que 2 sacs"), shortfall);
        QCOMPARE(container.read(alerteStockRecueProvider)->texte, QStringLiteral("Plus que 2 sacs"));

        // Opened messages take no title or body and land in providers of their own, apart from the
        // foreground ones.
        routerMessageOuvert(container, shortfall);
        QCOMPARE(container.read(ouvertureMouvementsProvider)->shopId, QStringLiteral("s2"));
        routerMessageOuvert(container, summary);
        QCOMPARE(container.read(ouvertureBilanProvider)->date, QStringLiteral("2026-03-01"));
    }
};

QUARNET_GUILESS_TEST(TestPushRouting)

} // namespace tst_push_routing

#include "tst_push_routing.moc"
