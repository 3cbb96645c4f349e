/*
 * Checks how catalog variants, parts and stock batches are read from JSON and rows, and the rules
 * computed from them: labels, complete units, batch order and days to expiry. Small builders give
 * records the few fields a case needs, and CatalogRows carries a toRow() map into SQLite and back
 * so fromRow() can be compared with the original. Date checks take their "now" from a FakeClock,
 * so no result depends on the day of the run. The last slot switches the process time zone and has
 * to put it back before it compares anything.
 */
#include "catalog_rows.h"
#include "fake_clock.h"
#include "features/catalog/domain/product_part.h"
#include "features/catalog/domain/product_variant.h"
#include "features/catalog/domain/stock_batch.h"
#include "platform/errors/app_errors.h"
#include "test_registry.h"

#include <QJsonDocument>
#include <QTest>
#include <algorithm>
#include <ctime>

namespace tst_variants_parts_batches {

namespace {

// Text that does not parse gives an empty object, so a typo in a literal shows up as missing
// fields and not as a JSON error.
QJsonObject json(const char* texte)
{
    return QJsonDocument::fromJson(texte).object();
}

// Leaves the product id and name unset: enough for the unit counts, but the round trip below fills
// them in before writing the row.
ProductPart part(double stock, double parUnite, bool active = true)
{
    ProductPart p;
    p.id = QStringLiteral("x");
    p.currentStock = stock;
    p.quantityPerUnit = parUnite;
    p.active = active;
    return p;
}

// The expiry is set at local midnight of the given day; without a day the field stays empty.
StockBatch lot(const QString& id, std::optional<QDate> peremption, QDateTime recu)
{
    StockBatch b;
    b.id = id;
    b.productId = QStringLiteral("p1");
    b.quantity = 5;
    if (peremption)
        b.expiryDate = peremption->startOfDay();
    b.receivedAt = recu;
    return b;
}

} // namespace

// Qt Test runs the private slots in declaration order, and a failed check returns from its slot,
// so the checks after it there do not run.
class TestVariantsPartsBatches : public QObject
{
    Q_OBJECT
private slots:
    void variantLabel()
    {
        // The record leaves out the active flag, the own-price flag, the stock and the second
        // axis, which must read as true, false, 0 and no second axis.
        ProductVariant v = ProductVariant::fromJson(
            json(R"({"id":"v1","productId":"p1","axis1Value":"Rouge","salePrice":500,"currency":"XAF"})"));
        QCOMPARE(v.label(), QStringLiteral("Rouge"));
        QVERIFY(v.active && !v.hasOwnPrice);
        QCOMPARE(v.currentStock, 0.0);
        // An empty second value must not leave a separator behind: "Rouge", not "Rouge / ".
        v.axis2Value = QString();
        QCOMPARE(v.label(), QStringLiteral("Rouge"));
        v.axis2Value = QStringLiteral("XL");
        QCOMPARE(v.label(), QStringLiteral("Rouge / XL"));
    }

    void rowsRoundTripInSqlite()
    {
        CatalogRows rows;
        ProductVariant v;
        v.id = QStringLiteral("v1");
        v.productId = QStringLiteral("p1");
        v.axis1Value = QStringLiteral("Rouge");
        v.axis2Value = QStringLiteral("XL");
        // Fractions here and in the stock would reveal a column read as an integer, and both flags
        // hold the opposite of their JSON defaults, so a dropped column fails the comparison.
        v.salePrice = 2500.5;
        v.hasOwnPrice = true;
        v.currency = QStringLiteral("XAF");
        v.barcode = QStringLiteral("123");
        v.currentStock = 4.5;
        v.active = false;
        QCOMPARE(ProductVariant::fromRow(rows.roundTrip(u"product_variants"_qs, v.toRow(u"s1"_qs))), v);
        // The shop id enters through the argument of toRow() and not through a field set on v, so
        // the stored column is checked by itself.
        QCOMPARE(rows.read(u"product_variants"_qs, u"v1"_qs).value(u"shop_id"_qs).toString(), u"s1"_qs);

        ProductPart p = part(7.25, 2);
        p.productId = QStringLiteral("p1");
        p.name = QStringLiteral("Soucoupe");
        p.barcode = QStringLiteral("B1");
        p.active = false;
        QCOMPARE(ProductPart::fromRow(rows.roundTrip(u"product_parts"_qs, p.toRow(u"s1"_qs))), p);

        StockBatch b = StockBatch::fromJson(json(R"({"id":"b1","productId":"p1","variantId":"v1","quantity":3,
            "expiryDate":"2025-06-01T00:00:00Z","expired":true,"unitCost":120.5,"currency":"XAF",
            "receivedAt":"2025-05-02T08:15:30.250Z"})"));
        // The server sends UTC; the field is held in local time yet still names the same instant,
        // which is what comparing two QDateTime values checks.
        QCOMPARE(b.receivedAt.timeSpec(), Qt::LocalTime);
        QCOMPARE(b.receivedAt, QDateTime(QDate(2025, 5, 2), QTime(8, 15, 30, 250), Qt::UTC));
        const QVariantMap row = rows.roundTrip(u"stock_batches"_qs, b.toRow(u"s1"_qs));
        // The reception time is stored without a UTC suffix, while the expiry read back below must
        // still be in UTC.
        QVERIFY(!row.value(u"received_at"_qs).toString().endsWith(u'Z'));
        const StockBatch lu = StockBatch::fromRow(row);
        QCOMPARE(lu, b);
        QCOMPARE(lu.expiryDate->timeSpec(), Qt::UTC);

        StockBatch sansDate = lot(u"b2"_qs, std::nullopt, QDate(2025, 1, 1).startOfDay());
        QCOMPARE(StockBatch::fromRow(rows.roundTrip(u"stock_batches"_qs, sansDate.toRow(u"s1"_qs))), sansDate);
    }

    void rowFlagsReadTrueOnlyForOne()
    {
        CatalogRows rows;
        // Plain SQL lets the flag hold 2, a value that is neither of the usual two: it must read
        // as false.
        QVERIFY(rows.exec(u"INSERT INTO product_variants (id, shop_id, product_id, axis1_value, sale_price, "
                          "currency, active, has_own_price) VALUES ('v1','s1','p1','Rouge',1,'XAF',2,1)"_qs));
        QVariantMap row = rows.read(u"product_variants"_qs, u"v1"_qs);
        ProductVariant v = ProductVariant::fromRow(row);
        QVERIFY(!v.active);
        QVERIFY(v.hasOwnPrice);
        // A null flag is not the same as an odd one: it falls back to active.
        row[u"active"_qs] = QVariant();
        QVERIFY(ProductVariant::fromRow(row).active);

        QVERIFY(rows.exec(u"INSERT INTO product_parts (id, shop_id, product_id, name, sale_price, active) "
                          "VALUES ('a','s1','p1','Tasse',1,2)"_qs));
        QVERIFY(!ProductPart::fromRow(rows.read(u"product_parts"_qs, u"a"_qs)).active);
    }

    void malformedRecords()
    {
        QVERIFY_THROWS_EXCEPTION(ArgumentError, ProductVariant::fromJson(json(R"({"id":"v1","productId":"p1"})")));
        QVERIFY_THROWS_EXCEPTION(ArgumentError, StockBatch::fromJson(json(R"({"id":"b","productId":"p","quantity":1,
                                     "receivedAt":"hier"})")));
        QVariantMap row = part(1, 1).toRow(u"s1"_qs);
        row.remove(u"product_id"_qs);
        // Caught by hand because the message is compared too; QFAIL ends the slot if the row is
        // read after all.
        try {
            ProductPart::fromRow(row);
            QFAIL("a part row without its product was read");
        } catch (const ArgumentError& e) {
            QCOMPARE(e.message(), QStringLiteral("Le champ « product_id » est manquant."));
        }
    }

    void completeUnits_data()
    {
        QTest::addColumn<QList<ProductPart>>("parts");
        QTest::addColumn<double>("units");
        QTest::newRow("no parts") << QList<ProductPart> {} << 0.0;
        // 7 / 2 gives 3 whole units and 10 / 3 gives 3 as well, so 3 can be put together.
        QTest::newRow("fewest of the parts") << QList<ProductPart> { part(7, 2), part(10, 3) } << 3.0;
        // The first part alone would allow 3 units, but one inactive part brings the result to 0.
        QTest::newRow("an inactive part") << QList<ProductPart> { part(7, 2), part(10, 3, false) } << 0.0;
        // A part needing 0 per unit gives 0 instead of a division by zero.
        QTest::newRow("quantity per unit 0") << QList<ProductPart> { part(7, 2), part(10, 0) } << 0.0;
        QTest::newRow("not rounded first") << QList<ProductPart> { part(2.9999, 1) } << 2.0;
        // Stock below zero is not raised to 0: the smaller of -1 and 5 is returned.
        QTest::newRow("negative stock") << QList<ProductPart> { part(-1, 1), part(5, 1) } << -1.0;
    }
    void completeUnits()
    {
        QFETCH(QList<ProductPart>, parts);
        QFETCH(double, units);
        QCOMPARE(completeStockFromParts(parts), units);
    }

    void firstExpiredFirstOut()
    {
        const QDateTime t0 = QDate(2025, 5, 1).startOfDay();
        // Dated batches come first by expiry, and the earlier reception breaks a tie: both June
        // batches expire on the 1st, so the one received at t0 precedes the one from two days
        // later. Undated batches close the list, even the one received thirty days before t0.
        const StockBatch juin = lot(u"juin"_qs, QDate(2025, 6, 1), t0.addDays(2));
        const StockBatch juinTot = lot(u"juin-tot"_qs, QDate(2025, 6, 1), t0);
        const StockBatch sans = lot(u"sans"_qs, std::nullopt, t0.addDays(-30));
        const StockBatch sansRecent = lot(u"sans-recent"_qs, std::nullopt, t0.addDays(5));
        const StockBatch mai = lot(u"mai"_qs, QDate(2025, 5, 20), t0.addDays(9));
        QList<StockBatch> lots = { sansRecent, sans, juin, mai, juinTot };
        std::sort(lots.begin(), lots.end(), premierExpirePremierSorti);
        QStringList ordre;
        for (const StockBatch& b : lots)
            ordre << b.id;
        QCOMPARE(ordre, (QStringList { u"mai"_qs, u"juin-tot"_qs, u"juin"_qs, u"sans"_qs, u"sans-recent"_qs }));
        // std::sort needs a strict order, in which an element never comes before itself.
        QVERIFY(!premierExpirePremierSorti(juin, juin));
    }

    void daysUntilExpiry()
    {
        FakeClock horloge(QDateTime(QDate(2025, 6, 1), QTime(23, 59)));
        StockBatch b = lot(u"b"_qs, std::nullopt, horloge.now());
        QVERIFY(!b.daysUntilExpiry(horloge));
        // One minute past midnight is long gone at 23:59, yet the day is the same, so the answer
        // is 0: dates are counted, not hours.
        b.expiryDate = QDateTime(QDate(2025, 6, 1), QTime(0, 1));
        QCOMPARE(b.daysUntilExpiry(horloge), 0);
        b.expiryDate = QDateTime(QDate(2025, 5, 31), QTime(23, 0));
        QCOMPARE(b.daysUntilExpiry(horloge), -1);
        b.expiryDate = QDateTime(QDate(2025, 7, 1), QTime(0, 0));
        QCOMPARE(b.daysUntilExpiry(horloge), 30);
        QCOMPARE(b.copyWithQuantity(1).quantity, 1.0);
        QCOMPARE(b.copyWithQuantity(1).expiryDate, b.expiryDate);
    }

    void daysUntilExpiryAcrossSummerTime()
    {
        // Between two local midnights around the spring change there are 23 hours, yet one calendar day.
        const QByteArray ancienne = qgetenv("TZ");
        // The C library takes up a changed TZ at tzset(), so the call has to come before the first
        // local date is built.
        qputenv("TZ", "Europe/Paris");
        tzset();
        // Shows that the zone really took effect: without the clock change this would be 24.
        const qint64 heures = QDate(2025, 3, 30).startOfDay().secsTo(QDate(2025, 3, 31).startOfDay()) / 3600;
        FakeClock horloge(QDateTime(QDate(2025, 3, 30), QTime(12, 0)));
        StockBatch b = lot(u"b"_qs, QDate(2025, 3, 31), horloge.now());
        const auto jours = b.daysUntilExpiry(horloge);
        // From 29 March to 29 April there are 31 dates to cross, although the lost hour and the
        // noon start leave fewer than 31 times 24 hours.
        horloge.setNow(QDateTime(QDate(2025, 3, 29), QTime(12, 0)));
        b.expiryDate = QDate(2025, 4, 29).startOfDay();
        const auto unMois = b.daysUntilExpiry(horloge);
        // A null value means TZ was not set, which differs from set but empty, so it is removed
        // again.
        if (ancienne.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", ancienne);
        tzset();
        // Compared after the zone is restored, since a failing check returns at once and would
        // leave later tests on Paris time.
        QCOMPARE(heures, 23);
        QCOMPARE(jours, 1);
        QCOMPARE(unMois, 31);
    }
};

QUARNET_GUILESS_TEST(TestVariantsPartsBatches)

} // namespace tst_variants_parts_batches

#include "tst_variants_parts_batches.moc"
