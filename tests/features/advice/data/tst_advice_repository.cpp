#include "core/errors/app_errors.h"
#include "core/local_db/local_database.h"
#include "features/advice/data/advice_providers.h"
#include "produit_de_test.h"
#include "signed_in_fixture.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QJsonArray>
#include <QTest>

namespace tst_advice_repository {

using namespace conseils;

namespace {

const QString advicePath = QStringLiteral("/api/shops/shop-1/advice");

QJsonObject invoice(bool withSupplierId)
{
    QJsonObject i { { "invoiceId", "fac-1" }, { "amountDue", 5000 }, { "dueDate", "2026-02-20" } };
    if (withSupplierId)
        i.insert("supplierId", "sup-1");
    return i;
}

QJsonObject bundle(const QJsonArray& invoices)
{
    return { { "currency", "XAF" },
        { "dormantProducts",
            QJsonArray { QJsonObject { { "productId", "p9" }, { "productName", "Sardines" }, { "currentStock", 4 },
                { "daysIdle", 45.7 }, { "daysSinceLastSale", 45 } } } },
        { "overdueSupplierInvoices", invoices } };
}

} // namespace

class TestAdviceRepository : public QObject
{
    Q_OBJECT
private slots:
    void recordsReadAsTheServerWrites()
    {
        const Advice a = Advice::fromJson(bundle({ invoice(true) }));
        QCOMPARE(a.dormantProducts.first().daysIdle, 45);
        QVERIFY(!a.dormantProducts.first().lastSaleDate);
        QVERIFY(!a.salesTrend && !a.dormantValue && !a.dormantValueIsPartial && !a.fromLocalProducts);
        QVERIFY(Advice::fromJson({ { "currency", "XAF" }, { "lowStockAlerts", QJsonValue::Null } })
                    .lowStockAlerts.isEmpty());
        QVERIFY_THROWS_EXCEPTION(
            ArgumentError, Advice::fromJson({ { "currency", "XAF" }, { "lowStockAlerts", QJsonObject {} } }));
        QVERIFY_THROWS_EXCEPTION(ArgumentError, Advice::fromJson(bundle({ invoice(false) })));
    }

    // An answer that does not read never replaces the last good copy, which is then served as from the device.
    void anUnreadableAnswerKeepsTheLastGoodCopy()
    {
        SignedInFixture f;
        AdviceRepository& repo = f.t.container.read(adviceRepositoryProvider);
        f.t.server.on("GET", advicePath, FakeResponse::json(bundle({ invoice(true) })));
        const CachedResult<Advice> first = await(repo.fetchAdvice("shop-1"));
        QVERIFY(!first.fromCache);
        const QDateTime keptAt = f.t.clock.now();

        f.t.clock.advance(60000);
        QJsonObject broken = bundle({ invoice(false) });
        broken.insert("dormantProducts", QJsonArray {});
        f.t.server.on("GET", advicePath, FakeResponse::json(broken));
        const CachedResult<Advice> second = await(repo.fetchAdvice("shop-1"));
        QVERIFY(second.fromCache);
        QCOMPARE(second.syncedAt, keptAt);
        QCOMPARE(second.data.dormantProducts.size(), 1);
        QCOMPARE(second.data.overdueSupplierInvoices.size(), 1);
        QCOMPARE(await(repo.cachedAdvice("shop-1"))->dormantProducts.size(), 1);
    }

    void offlineWithoutACopyTheDevicesProductsAdvise()
    {
        SignedInFixture f(false);
        LocalDatabase& local = f.database.open();
        AdviceRepository& repo = f.t.container.read(adviceRepositoryProvider);
        QCOMPARE(messageOf(failureOf(repo.fetchAdvice("shop-1"))),
            QString("Hors ligne : aucun conseil en cache pour cette boutique."));

        const QDateTime now = f.t.clock.now();
        for (const Product& p : { produitDeTest("bas", 2, 5), produitDeTest("bientot", 10, 1, now.addDays(3)),
                 produitDeTest("perime", 10, 1, now.addDays(-7)), produitDeTest("limite", 10, 1, now.addDays(7)),
                 produitDeTest("apres", 10, 1, now.addDays(8)),
                 produitDeTest("lots", 10, 1, now.addDays(1), true, true), produitDeTest("inactif", 0, 5, now, false) })
            await(local.insert("products", p.toRow()));

        const CachedResult<Advice> result = await(repo.fetchAdvice("shop-1"));
        QVERIFY(result.fromCache);
        QVERIFY(result.data.fromLocalProducts);
        QCOMPARE(result.data.currency, QString("XAF"));
        QCOMPARE(result.data.lowStockAlerts.size(), 1);
        QCOMPARE(result.data.lowStockAlerts.first().currentStock, 2.0);
        QCOMPARE(result.data.lowStockAlerts.first().minStock, 5.0);
        QStringList expiring;
        for (const ExpiringSoonAlert& e : result.data.expiringSoonAlerts)
            expiring.append(e.productId);
        QCOMPARE(expiring, (QStringList { "perime", "bientot", "limite" }));
    }
};

QUARNET_GUILESS_TEST(TestAdviceRepository)

} // namespace tst_advice_repository

#include "tst_advice_repository.moc"
