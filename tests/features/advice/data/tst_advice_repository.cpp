/*
 * Checks how a shop's advice is obtained: first the reading of server JSON into Advice, accepted
 * or refused, then the sources a fetch can draw on. Each refusal row changes one top-level key of
 * a bundle that otherwise reads, then compares the message of the ArgumentError. The repository
 * tests build their own signed-in fixture and follow fetchAdvice from a server answer to the kept
 * copy, or, offline with nothing kept, to advice worked out from the products on the device.
 */
#include "core/local_db/local_database.h"
#include "features/advice/data/advice_providers.h"
#include "platform/errors/app_errors.h"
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

// Leaving out supplierId is the smallest change that makes a whole bundle unreadable, so the tests
// use it to build an answer that must be refused.
QJsonObject invoice(bool withSupplierId)
{
    QJsonObject i { { "invoiceId", "fac-1" }, { "amountDue", 5000 }, { "dueDate", "2026-02-20" } };
    if (withSupplierId)
        i.insert("supplierId", "sup-1");
    return i;
}

// The baseline that must read without error. It leaves out lastSaleDate and the keys of the
// optional sections on purpose, so that tests can check what their absence gives.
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
        // The bundle sends 45.7: the fraction is dropped, since rounding would give 46.
        QCOMPARE(a.dormantProducts.first().daysIdle, 45);
        QVERIFY(!a.dormantProducts.first().lastSaleDate);
        // The calendar parts as written, whatever the zone.
        QCOMPARE(a.overdueSupplierInvoices.first().dueDate, QDateTime(QDate(2026, 2, 20), QTime(0, 0)));
        // The offset is ignored rather than converted: 23:30 at -05:00 is 04:30 UTC on the 21st,
        // yet the expected value stays at 23:30 on the 20th. A conversion would move an expiry to
        // another day.
        QCOMPARE(Advice::fromJson({ { "currency", "XAF" },
                                      { "expiringSoonAlerts",
                                          QJsonArray { QJsonObject { { "productId", "p" }, { "productName", "n" },
                                              { "expiryDate", "2026-02-20T23:30:00-05:00" } } } } })
                     .expiringSoonAlerts.first()
                     .expiryDate,
            QDateTime(QDate(2026, 2, 20), QTime(23, 30)));
        // None of these keys is in the bundle, so each has to read as empty or false instead of
        // being refused.
        QVERIFY(!a.salesTrend && !a.dormantValue && !a.dormantValueIsPartial && !a.fromLocalProducts);
        // A null list counts as an empty one, while the next check shows that a value of another
        // type is refused.
        QVERIFY(Advice::fromJson({ { "currency", "XAF" }, { "lowStockAlerts", QJsonValue::Null } })
                    .lowStockAlerts.isEmpty());
        QVERIFY_THROWS_EXCEPTION(
            ArgumentError, Advice::fromJson({ { "currency", "XAF" }, { "lowStockAlerts", QJsonObject {} } }));
        // One unreadable element refuses the whole record; the bad invoice is not skipped to keep
        // the rest.
        QVERIFY_THROWS_EXCEPTION(ArgumentError, Advice::fromJson(bundle({ invoice(false) })));
    }

    // Each row gives a top-level key, the value to put there and the exact message expected. When
    // the fault lies inside an element, the message names the inner key, such as expiryDate, and
    // not the list that holds it.
    void refusalsNameTheKey_data()
    {
        QTest::addColumn<QString>("cle");
        QTest::addColumn<QJsonValue>("valeur");
        QTest::addColumn<QString>("refus");
        // It has no expiryDate, lastSaleDate or daysIdle. The rows below rely on those gaps, so
        // adding one of these keys here would change which refusal comes first.
        const QJsonObject produit { { "productId", "p1" }, { "productName", "Riz" }, { "currentStock", 2 } };
        // Takes the element by value, so produit, dette and point stay intact for the next rows.
        // It sets or removes one key and wraps the result in a list of one.
        const auto un = [](QJsonObject element, const char* cle, const QJsonValue& valeur) {
            if (valeur.isUndefined())
                element.remove(QLatin1String(cle));
            else
                element.insert(QLatin1String(cle), valeur);
            return QJsonValue(QJsonArray { element });
        };
        const QJsonObject dette { { "saleId", "v1" }, { "customerId", "c1" }, { "customerName", "Awa" },
            { "customerPhone", "677" }, { "amountDue", 10 }, { "dueDate", "2026-02-20" } };
        const QJsonObject point { { "previousRevenue", 1 }, { "currentRevenue", 2 }, { "direction", "UP" } };
        // Undefined stands for "remove the key". Null could not play that part, because it is a
        // value that JSON can carry and a list accepts it as empty.
        const QJsonValue absent(QJsonValue::Undefined);
        QTest::newRow("currency missing") << "currency" << absent << "Le champ « currency » est manquant.";
        QTest::newRow("list as an object")
            << "lowStockAlerts" << QJsonValue(QJsonObject {}) << "Le champ « lowStockAlerts » n'a pas le type attendu.";
        QTest::newRow("element not an object") << "soonOutOfStock" << QJsonValue(QJsonArray { 5 })
                                               << "Le champ « soonOutOfStock » n'a pas le type attendu.";
        QTest::newRow("date missing") << "expiringSoonAlerts" << un(produit, "expiryDate", absent)
                                      << "Le champ « expiryDate » est manquant.";
        QTest::newRow("date as a number")
            << "overdueDebts" << un(dette, "dueDate", 5) << "Le champ « dueDate » n'a pas le type attendu.";
        QTest::newRow("not a date") << "overdueDebts" << un(dette, "dueDate", "bientôt")
                                    << "Le champ « dueDate » n'est pas une date ISO-8601.";
        QTest::newRow("phone missing") << "overdueDebts" << un(dette, "customerPhone", absent)
                                       << "Le champ « customerPhone » est manquant.";
        // This product has no daysIdle either, yet the refusal names daysSinceLastSale, so the
        // test also fixes that this key is read before daysIdle.
        QTest::newRow("days since the last sale as text") << "dormantProducts" << un(produit, "daysSinceLastSale", "4")
                                                          << "Le champ « daysSinceLastSale » n'a pas le type attendu.";
        // The last sale date is valid here, so reading gets past it and stops at the missing
        // daysIdle. With "hier" in the row below it stops at the date instead.
        QTest::newRow("idle days missing")
            << "dormantProducts" << un(produit, "lastSaleDate", "2026-01-02") << "Le champ « daysIdle » est manquant.";
        QTest::newRow("last sale not a date") << "dormantProducts" << un(produit, "lastSaleDate", "hier")
                                              << "Le champ « lastSaleDate » n'est pas une date ISO-8601.";
        QTest::newRow("trend without its week")
            << "salesTrend" << QJsonValue(QJsonObject { { "month", point } }) << "Le champ « week » est manquant.";
        QTest::newRow("trend as text") << "salesTrend" << QJsonValue("x")
                                       << "Le champ « salesTrend » n'a pas le type attendu.";
        // The helper returns a list of one, and the index takes the object back out, because week
        // must be an object.
        QTest::newRow("previous revenue missing")
            << "salesTrend"
            << QJsonValue(QJsonObject { { "month", point }, { "week", un(point, "previousRevenue", absent)[0] } })
            << "Le champ « previousRevenue » est manquant.";
        QTest::newRow("partial as text") << "dormantValueIsPartial" << QJsonValue("oui")
                                         << "Le champ « dormantValueIsPartial » n'a pas le type attendu.";
    }
    void refusalsNameTheKey()
    {
        QFETCH(QString, cle);
        QFETCH(QJsonValue, valeur);
        QFETCH(QString, refus);
        // Starting from a bundle that reads means the changed key is the only possible cause of
        // the refusal.
        QJsonObject json = bundle({ invoice(true) });
        if (valeur.isUndefined())
            json.remove(cle);
        else
            json.insert(cle, valeur);
        try {
            Advice::fromJson(json);
            QFAIL("read, not refused");
        } catch (const ArgumentError& refusee) {
            QCOMPARE(refusee.message(), refus);
        }
    }

    // An answer that does not read never replaces the last good copy, which is then served as from the device.
    void anUnreadableAnswerKeepsTheLastGoodCopy()
    {
        SignedInFixture f;
        AdviceRepository& repo = f.t.container.read(adviceRepositoryProvider);
        f.t.server.on("GET", advicePath, FakeResponse::json(bundle({ invoice(true) })));
        const CachedResult<Advice> first = await(repo.fetchAdvice("shop-1"));
        QVERIFY(!first.fromCache);
        // Taken before the clock moves: the kept copy has to go on showing the time of the good
        // answer, not that of the failed attempt.
        const QDateTime keptAt = f.t.clock.now();

        f.t.clock.advance(60000);
        QJsonObject broken = bundle({ invoice(false) });
        // Emptying this list makes a partial read visible. If anything of the refused answer got
        // through, the size checked below would be 0 instead of 1.
        broken.insert("dormantProducts", QJsonArray {});
        f.t.server.on("GET", advicePath, FakeResponse::json(broken));
        const CachedResult<Advice> second = await(repo.fetchAdvice("shop-1"));
        QVERIFY(second.fromCache);
        QCOMPARE(second.syncedAt, keptAt);
        QCOMPARE(second.data.dormantProducts.size(), 1);
        QCOMPARE(second.data.overdueSupplierInvoices.size(), 1);
        // Reads the stored copy itself, to show that the refused answer did not overwrite it even
        // though the fetch returned good data.
        QCOMPARE(await(repo.cachedAdvice("shop-1"))->dormantProducts.size(), 1);
    }

    void offlineWithoutACopyTheDevicesProductsAdvise()
    {
        SignedInFixture f(false);
        LocalDatabase& local = f.database.open();
        AdviceRepository& repo = f.t.container.read(adviceRepositoryProvider);
        // This has to run before the products are inserted: with no copy and no products there is
        // nothing to advise from, and the fetch fails with this message.
        QCOMPARE(messageOf(failureOf(repo.fetchAdvice("shop-1"))),
            QString("Hors ligne : aucun conseil en cache pour cette boutique."));

        const QDateTime now = f.t.clock.now();
        // Each product tests one limit. Expiry at now + 7 days is kept and now + 8 is not, while a
        // date already past still counts. "inactif" has 0 in stock for a minimum of 5 and expires
        // now, so only its false flag can keep it out of both lists. "lots" expires tomorrow and
        // is left out too; it is the one product given a sixth argument.
        for (const Product& p : { produitDeTest("bas", 2, 5), produitDeTest("bientot", 10, 1, now.addDays(3)),
                 produitDeTest("perime", 10, 1, now.addDays(-7)), produitDeTest("limite", 10, 1, now.addDays(7)),
                 produitDeTest("apres", 10, 1, now.addDays(8)),
                 produitDeTest("lots", 10, 1, now.addDays(1), true, true), produitDeTest("inactif", 0, 5, now, false) })
            await(local.insert("products", p.toRow()));

        const CachedResult<Advice> result = await(repo.fetchAdvice("shop-1"));
        QVERIFY(result.fromCache);
        // fromCache alone would not tell a kept server copy from advice worked out on the device;
        // this second flag does.
        QVERIFY(result.data.fromLocalProducts);
        QCOMPARE(result.data.currency, QString("XAF"));
        QCOMPARE(result.data.lowStockAlerts.size(), 1);
        QCOMPARE(result.data.lowStockAlerts.first().currentStock, 2.0);
        QCOMPARE(result.data.lowStockAlerts.first().minStock, 5.0);
        QStringList expiring;
        for (const ExpiringSoonAlert& e : result.data.expiringSoonAlerts)
            expiring.append(e.productId);
        // The order is by expiry date, -7, +3 then +7 days, and not the order of insertion, which
        // had "bientot" first.
        QCOMPARE(expiring, (QStringList { "perime", "bientot", "limite" }));
    }
};

QUARNET_GUILESS_TEST(TestAdviceRepository)

} // namespace tst_advice_repository

#include "tst_advice_repository.moc"
