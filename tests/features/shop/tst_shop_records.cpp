/*
 * Checks how the shop records are built from server JSON and from database rows, and how a shop's
 * colour and initial are derived from its name. No widget, server or database is involved: each
 * test calls a conversion and compares the value or the error. Many start from one complete JSON
 * object and change a single key, so a failure points at that key. The tests also fix which fields
 * are required, which fall back to a default, and which are lost when a shop goes through a local
 * row.
 */
#include "features/shop/domain/apparence_de_boutique.h"
#include "features/shop/domain/business_sector.h"
#include "features/shop/domain/shop.h"
#include "features/shop/domain/shop_category.h"
#include "features/shop/domain/suggested_product.h"
#include "platform/errors/app_errors.h"
#include "test_registry.h"

#include <QJsonArray>
#include <QTest>

namespace tst_shop_records {

namespace {

// Every optional field holds something other than its default, so a field dropped by the parser
// shows up as a difference. The two windows differ, 1 and 7, so swapping them would be noticed
// too.
QJsonObject fullShopJson()
{
    return QJsonObject {
        { "id", "s1" },
        { "organizationId", "org-1" },
        { "name", "Boutique Awa" },
        { "currency", "XAF" },
        { "timeZone", "Africa/Douala" },
        { "hasLogo", true },
        { "registerNumber", "RC 12, Akwa" },
        { "openingHours", "8h-20h" },
        { "receiptFooterMessage", "Merci" },
        { "taxId", "M0123" },
        { "businessSector", "ALIMENTATION" },
        { "closed", true },
        { "closureReason", "Travaux" },
        { "saleCancellationWindowDays", 1 },
        { "saleReturnWindowDays", 7 },
    };
}

Shop named(const QString& name)
{
    Shop shop;
    shop.name = name;
    return shop;
}

} // namespace

class TestShopRecords : public QObject
{
    Q_OBJECT
private slots:
    void shopFromTheServerKeepsEveryField()
    {
        const Shop shop = Shop::fromJson(fullShopJson());
        QCOMPARE(shop.id, "s1");
        QCOMPARE(shop.organizationId, "org-1");
        QVERIFY(shop.hasLogo);
        QCOMPARE(shop.businessSector, "ALIMENTATION");
        QVERIFY(shop.closed);
        QCOMPARE(shop.closureReason, "Travaux");
        QCOMPARE(shop.saleCancellationWindowDays, 1);
        QCOMPARE(shop.saleReturnWindowDays, 7);

        // An optional field may be missing or null, with the same result. The cancellation window
        // is removed and the return window is null, and both read as 0; a missing sector and a
        // null closure reason both become empty optionals.
        QJsonObject minimal = fullShopJson();
        for (const char* key : { "hasLogo", "registerNumber", "openingHours", "receiptFooterMessage", "taxId",
                 "businessSector", "closed", "saleCancellationWindowDays" })
            minimal.remove(key);
        minimal.insert("closureReason", QJsonValue::Null);
        minimal.insert("saleReturnWindowDays", QJsonValue::Null);
        const Shop bare = Shop::fromJson(minimal);
        QVERIFY(!bare.hasLogo && !bare.closed);
        QVERIFY(!bare.registerNumber && !bare.businessSector && !bare.closureReason);
        QCOMPARE(bare.saleCancellationWindowDays, 0);
        QCOMPARE(bare.saleReturnWindowDays, 0);
    }

    // Each row spoils one key of the complete shop. Undefined stands for a key that is absent,
    // while Null is a value really stored in the object. Wrong types are refused rather than
    // converted: the text \"true\" is not a boolean, and 2.5 is neither rounded nor cut to 2.
    void malformedShopIsRefused_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("no id") << "id" << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("null name") << "name" << QJsonValue(QJsonValue::Null);
        QTest::newRow("no currency") << "currency" << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("numeric time zone") << "timeZone" << QJsonValue(1);
        QTest::newRow("organisation not text") << "organizationId" << QJsonValue(QJsonArray {});
        QTest::newRow("closed as text") << "closed" << QJsonValue("true");
        QTest::newRow("fractional window") << "saleReturnWindowDays" << QJsonValue(2.5);
    }
    void malformedShopIsRefused()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QJsonObject json = fullShopJson();
        if (value.isUndefined())
            json.remove(key);
        else
            json.insert(key, value);
        try {
            Shop::fromJson(json);
            QFAIL("accepted");
        } catch (const ArgumentError& e) {
            // The message has to quote the key at fault, for example « currency », so that a bad
            // answer can be traced to its field.
            QVERIFY2(e.message().contains("« " + key + " »"), qPrintable(e.message()));
        }
    }

    // The row has no column for the logo flag or the sector, so those two are reset in the
    // expected shop before comparing; everything else must survive unchanged. The time 9:05 must
    // be written with padded digits and milliseconds, as 09:05:00.000.
    void shopRowRoundTripsWithoutLogoOrSector()
    {
        const Shop fromServer = Shop::fromJson(fullShopJson());
        const QVariantMap row = fromServer.toRow(QDateTime(QDate(2026, 3, 2), QTime(9, 5)));
        QCOMPARE(row.value("closed").toInt(), 1);
        QCOMPARE(row.value("last_synced_at").toString(), "2026-03-02T09:05:00.000");
        QVERIFY(!row.contains("has_logo") && !row.contains("business_sector"));
        Shop expected = fromServer;
        expected.hasLogo = false;
        expected.businessSector.reset();
        QCOMPARE(Shop::fromRow(row), expected);
    }

    // Only the stored value 1 closes a shop. A plain conversion to boolean would also accept 2,
    // which must read as open, as must null.
    void closedColumnMeansExactlyOne_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("closed");
        QTest::newRow("1") << QVariant(1) << true;
        QTest::newRow("0") << QVariant(0) << false;
        QTest::newRow("2") << QVariant(2) << false;
        QTest::newRow("null") << QVariant() << false;
    }
    void closedColumnMeansExactlyOne()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, closed);
        // The row leaves out the window columns, so this also shows that a row without them is
        // read with a window of 0.
        QVariantMap row { { "id", "s" }, { "organization_id", "o" }, { "name", "n" }, { "currency", "XOF" },
            { "time_zone", "Africa/Dakar" }, { "closed", stored } };
        const Shop shop = Shop::fromRow(row);
        QCOMPARE(shop.closed, closed);
        QCOMPARE(shop.saleCancellationWindowDays, 0);
    }

    // The three small records differ in strictness. A category without sortOrder and a sector
    // without label raise ArgumentError, whereas a suggested product accepts an empty object and
    // falls back to empty texts, the unit PIECE and two false flags.
    void smallRecords()
    {
        const ShopCategory category = ShopCategory::fromJson(
            QJsonObject { { "id", "c1" }, { "shopId", "s1" }, { "name", "Boissons" }, { "sortOrder", 3 } });
        QCOMPARE(category, (ShopCategory { "c1", "s1", "Boissons", 3 }));
        QVERIFY_THROWS_EXCEPTION(ArgumentError,
            ShopCategory::fromJson(QJsonObject { { "id", "c1" }, { "shopId", "s1" }, { "name", "Boissons" } }));

        QCOMPARE(BusinessSector::fromJson(QJsonObject { { "code", "MODE" }, { "label", "Mode et habillement" } }),
            (BusinessSector { "MODE", "Mode et habillement" }));
        QVERIFY_THROWS_EXCEPTION(ArgumentError, BusinessSector::fromJson(QJsonObject { { "code", "MODE" } }));

        const SuggestedProduct bare = SuggestedProduct::fromJson(QJsonObject {});
        QCOMPARE(bare, (SuggestedProduct { "", "", "PIECE", false, false }));
        const SuggestedProduct full
            = SuggestedProduct::fromJson(QJsonObject { { "name", "Riz 25 kg" }, { "category", "Céréales" },
                { "unitCode", "SAC" }, { "tracksSerialNumbers", true }, { "isService", true } });
        QCOMPARE(full, (SuggestedProduct { "Riz 25 kg", "Céréales", "SAC", true, true }));
    }

    // A blank name gets the same colour as an empty one. Case and outer spaces do not count, so
    // both spellings of the Quincaillerie give #8a6bb0. The name \"c\" gives that colour as well:
    // different shops may share one, and it cannot serve as an identifier.
    void shopColour_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("colour");
        QTest::newRow("empty") << ""
                               << "#3d7a5c";
        QTest::newRow("spaces only") << "   "
                                     << "#3d7a5c";
        QTest::newRow("e") << "e"
                           << "#3f8f8c";
        QTest::newRow("a") << "a"
                           << "#c98a1b";
        QTest::newRow("b") << "b"
                           << "#1565c0";
        QTest::newRow("c") << "c"
                           << "#8a6bb0";
        QTest::newRow("long name, masked hash") << "Quincaillerie du Marché"
                                                << "#8a6bb0";
        QTest::newRow("case and spaces ignored") << "  QUINCAILLERIE DU MARCHÉ "
                                                 << "#8a6bb0";
        QTest::newRow("accented capital") << "Épicerie Sow"
                                          << "#1565c0";
    }
    void shopColour()
    {
        QFETCH(QString, name);
        QFETCH(QString, colour);
        const QColor c = couleurDeBoutique(named(name));
        QCOMPARE(c.name(), colour);
        // QColor::name() prints only red, green and blue, so a transparent colour would pass the
        // comparison above; the alpha is checked apart.
        QCOMPARE(c.alpha(), 255);
    }

    // The initial is the first visible character after trimming, in upper case, and not the first
    // QChar. An e followed by a combining accent is two code points that must stay together, and
    // the thumb with its skin tone takes four UTF-16 units, which a cut at one would break. A name
    // with nothing left after trimming gives a question mark.
    void shopInitial_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initial");
        QTest::newRow("accented after spaces") << QString::fromUtf8("  épicerie") << QString::fromUtf8("É");
        QTest::newRow("spaces only") << "  "
                                     << "?";
        QTest::newRow("empty") << ""
                               << "?";
        QTest::newRow("combining accent stays whole")
            << QString::fromUtf8("e\u0301cole") << QString::fromUtf8("E\u0301");
        QTest::newRow("emoji with skin tone")
            << QString::fromUtf8("👍🏽 Boutique") << QString::fromUtf8("👍🏽");
        QTest::newRow("plain") << "awa"
                               << "A";
    }
    void shopInitial()
    {
        QFETCH(QString, name);
        QFETCH(QString, initial);
        QCOMPARE(initialeDeBoutique(name), initial);
    }
};

QUARNET_GUILESS_TEST(TestShopRecords)

} // namespace tst_shop_records

#include "tst_shop_records.moc"
