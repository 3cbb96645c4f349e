/*
 * Checks the product record: how it is read from JSON and from a database row, how it is written
 * back, and what it works out from its own fields. The helpers build a product with the required
 * keys alone, one with its stored fields filled, and parts with a chosen stock. The tests change
 * one thing at a time from there and compare values or the exact error message. Custom units live
 * in a registry outside the product, so it is emptied after each test.
 */
#include "catalog_rows.h"
#include "features/catalog/domain/custom_unit_registry.h"
#include "features/catalog/domain/product.h"
#include "platform/errors/app_errors.h"
#include "test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <cmath>
#include <limits>

namespace tst_product {

namespace {

// A literal that does not parse gives an empty object, which Product::fromJson then refuses for a
// missing key.
QJsonObject json(const char* texte)
{
    return QJsonDocument::fromJson(texte).object();
}

// The error tests start from this object and spoil one key, so the key named in the message can
// only be the one they touched.
QJsonObject minimal()
{
    return json(R"({"id":"p1","shopId":"s1","name":"Riz","salePrice":1500,"currency":"XAF","currentStock":12})");
}

// The name is made from the id ("a" gives "Partie a") because orphanParts() reports names, not
// ids. One test gives two parts the same name to use this.
ProductPart part(const QString& id, double stock, double parUnite, bool active = true)
{
    ProductPart p;
    p.id = id;
    p.productId = QStringLiteral("p1");
    p.name = QStringLiteral("Partie ") + id;
    p.salePrice = 100;
    p.quantityPerUnit = parUnite;
    p.currentStock = stock;
    p.active = active;
    return p;
}

// Goes through fromJson, so the fields left out hold the defaults of the reader. The stock
// argument replaces the 12 of the JSON.
Product produit(double stock = 10)
{
    Product p = Product::fromJson(minimal());
    p.currentStock = stock;
    return p;
}

// Every field set to a value other than its default.
Product complet()
{
    // parts, variantStock and variantCount are left alone: the row does not keep them, and a
    // product holding them would not equal itself after the round trip.
    Product p;
    p.id = QStringLiteral("p9");
    p.shopId = QStringLiteral("s1");
    p.name = QStringLiteral("Huile d'arachide");
    p.salePrice = 1250.5;
    p.purchasePrice = 900;
    p.currency = QStringLiteral("XAF");
    p.currentStock = 30.5;
    p.minStock = 3;
    p.category = QStringLiteral("Épicerie");
    p.barcode = QStringLiteral("3017620422003");
    // Must be local midnight: the row stores the date alone and reads it back as the start of that
    // day, so another time would be lost.
    p.expiryDate = QDate(2025, 6, 30).startOfDay();
    p.expiringSoon = true;
    p.active = false;
    p.unitOfMeasure = QStringLiteral("BIDON");
    p.description = QStringLiteral("Bidon de 5 litres");
    p.packagingSize = 5;
    p.hasPhoto = true;
    p.wholesalePrice = 1100;
    p.wholesaleMinQuantity = 10;
    p.tracksSerialNumbers = true;
    p.variantAxis1Label = QStringLiteral("Taille");
    p.variantAxis2Label = QStringLiteral("Couleur");
    p.tracksBatches = true;
    p.isService = true;
    p.freePrice = true;
    p.composed = true;
    return p;
}

} // namespace

class TestProduct : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this after each test function and each data row. packaging() registers a unit,
    // which would otherwise still be there for the tests that follow.
    void cleanup() { registerCustomUnits({}); }

    void jsonWithOnlyRequiredKeys()
    {
        const Product p = Product::fromJson(minimal());
        QCOMPARE(p.id, QStringLiteral("p1"));
        QCOMPARE(p.salePrice, 1500.0);
        QCOMPARE(p.currentStock, 12.0);
        // A missing purchase price stays empty, which is not the same as a price of 0, whereas a
        // missing minStock does become 0.
        QVERIFY(!p.purchasePrice);
        QCOMPARE(p.minStock, 0.0);
        QVERIFY(p.active);
        QCOMPARE(p.unitOfMeasure, QStringLiteral("PIECE"));
        QVERIFY(!p.expiringSoon && !p.hasPhoto && !p.tracksSerialNumbers && !p.tracksBatches && !p.isService
            && !p.freePrice && !p.composed);
        QVERIFY(p.parts.isEmpty());
        QVERIFY(!p.variantStock && !p.variantCount);
    }

    void jsonFull()
    {
        const Product p = Product::fromJson(json(R"({"id":"p1","shopId":"s1","name":"Set","salePrice":10,
            "currency":"XAF","currentStock":0,"purchasePrice":7,"minStock":2,"active":false,"unitOfMeasure":"CARTON",
            "packagingSize":12,"composed":true,"expiryDate":"2025-06-30T23:30:00Z","variantAxis1Label":"",
            "parts":[{"id":"a","name":"Tasse","salePrice":500},{"id":"b","productId":"p1","name":"Soucoupe",
            "salePrice":300,"quantityPerUnit":2,"currentStock":5,"active":false,"barcode":"B1"}]})"));
        QCOMPARE(p.purchasePrice, 7.0);
        QCOMPARE(p.minStock, 2.0);
        QVERIFY(!p.active);
        QCOMPARE(p.unitOfMeasure, QStringLiteral("CARTON"));
        QCOMPARE(p.packagingSize, 12.0);
        // An empty label is kept as a label that is present. It matters because a product with an
        // empty label still counts as having variants, as stockOnHand_data() shows.
        QCOMPARE(p.variantAxis1Label, QString());
        QCOMPARE(p.expiryDate, QDateTime(QDate(2025, 6, 30), QTime(23, 30), Qt::UTC));
        QCOMPARE(p.parts.size(), 2);
        // The first part gives only its id, name and price, so these lines pin the defaults: no
        // productId, one per unit, stock 0, active.
        QCOMPARE(p.parts.at(0).productId, QString());
        QCOMPARE(p.parts.at(0).quantityPerUnit, 1.0);
        QCOMPARE(p.parts.at(0).currentStock, 0.0);
        QVERIFY(p.parts.at(0).active);
        QCOMPARE(p.parts.at(1).quantityPerUnit, 2.0);
        QVERIFY(!p.parts.at(1).active);
        QCOMPARE(p.parts.at(1).barcode, QStringLiteral("B1"));
    }

    // "value" is JSON text put under the key, and an empty string means the key is removed. A null
    // and a missing key share one message, and a wrong type has another, for optional keys as
    // well.
    void malformedJsonNamesTheField_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        const auto manque = [](const char* k) { return QStringLiteral("Le champ « %1 » est manquant.").arg(k); };
        const auto type
            = [](const char* k) { return QStringLiteral("Le champ « %1 » n'a pas le type attendu.").arg(k); };
        QTest::newRow("missing name") << "name"
                                      << "null" << manque("name");
        QTest::newRow("price as text") << "salePrice"
                                       << "\"1500\"" << type("salePrice");
        QTest::newRow("stock missing") << "currentStock"
                                       << "" << manque("currentStock");
        QTest::newRow("optional price as text") << "purchasePrice"
                                                << "\"7\"" << type("purchasePrice");
        QTest::newRow("flag as number") << "active"
                                        << "1" << type("active");
        QTest::newRow("barcode as number") << "barcode"
                                           << "3017620422003" << type("barcode");
        QTest::newRow("parts not a list") << "parts"
                                          << "{}" << type("parts");
        // An element that is no object is reported under the list's key, "parts", while a fault
        // inside a part is reported under that part's own key, as in the next row.
        QTest::newRow("part not an object") << "parts"
                                            << "[1]" << type("parts");
        QTest::newRow("part without name") << "parts"
                                           << R"([{"id":"a","salePrice":1}])" << manque("name");
        QTest::newRow("expiry not a date") << "expiryDate"
                                           << "\"30/06/2025\""
                                           << "Le champ « expiryDate » n'est pas une date ISO-8601.";
    }
    void malformedJsonNamesTheField()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, message);
        QJsonObject objet = minimal();
        // The value is wrapped in an object before parsing because a JSON document is read here
        // from an object or an array, not from a bare 1 or null.
        if (value.isEmpty())
            objet.remove(key);
        else
            objet.insert(key, QJsonDocument::fromJson(("{\"v\":" + value + "}").toUtf8()).object().value("v"));
        // The QFAIL line is reached only when fromJson throws nothing, so a product read without
        // complaint fails the test as well.
        try {
            Product::fromJson(objet);
            QFAIL("a malformed product was read");
        } catch (const ArgumentError& e) {
            QCOMPARE(e.message(), message);
        }
    }

    void rowRoundTripInSqlite_data()
    {
        QTest::addColumn<Product>("product");
        QTest::newRow("every field set") << complet();
        QTest::newRow("defaults") << produit(12);
        // SQLite keeps a number as it is when turning it into an integer would lose something, so
        // 2.5 must come back as 2.5 and not as 2.
        Product fractionnel = produit(2.5);
        fractionnel.minStock = 0.5;
        QTest::newRow("fractional stock in an integer column") << fractionnel;
    }
    void rowRoundTripInSqlite()
    {
        QFETCH(Product, product);
        CatalogRows rows;
        const QVariantMap row = rows.roundTrip(QStringLiteral("products"), product.toRow());
        QCOMPARE(Product::fromRow(row), product);
        // Equals the number of fields set in complet(), and holds for the defaults too, so empty
        // values still get their key. A newly stored field must raise this number and be set in
        // complet(), or the round trip would not notice its loss.
        QCOMPARE(product.toRow().size(), 26);
        QVERIFY(!product.toRow().contains(QStringLiteral("pending_sync")));
    }

    void rowDropsWhatTheTableDoesNotKeep()
    {
        Product p = complet();
        p.parts = { part(QStringLiteral("a"), 3, 1) };
        p.variantStock = 4;
        p.variantCount = 2;
        // Late evening in UTC is already 1 July in time zones to the east. The row must hold 30
        // June, the date as the value states it, without converting to local time first.
        p.expiryDate = QDateTime(QDate(2025, 6, 30), QTime(23, 30), Qt::UTC);
        const QVariantMap row = p.toRow();
        QCOMPARE(row.value(QStringLiteral("expiry_date")).toString(), QStringLiteral("2025-06-30"));
        const Product lu = Product::fromRow(row);
        QVERIFY(lu.parts.isEmpty() && !lu.variantStock && !lu.variantCount);
        QCOMPARE(lu.expiryDate, QDate(2025, 6, 30).startOfDay());
        QCOMPARE(lu.expiryDate->timeSpec(), Qt::LocalTime);
    }

    void rowFlagsAndNulls()
    {
        CatalogRows rows;
        // The flags are written as 2, -1 and 0 to pin the rule for reading them: a number other
        // than 0 is true, not just 1.
        QVERIFY(rows.exec(u"INSERT INTO products (id, shop_id, name, sale_price, currency, current_stock, "
                          "min_stock, active, unit_of_measure, has_photo, composed) VALUES (?,?,?,?,?,?,?,?,?,?,?)"_qs,
            { u"p1"_qs, u"s1"_qs, u"Riz"_qs, 1500, u"XAF"_qs, 7, 0, 2, u"PIECE"_qs, -1, 0 }));
        QVariantMap row = rows.read(QStringLiteral("products"), QStringLiteral("p1"));
        Product p = Product::fromRow(row);
        QVERIFY(p.active);
        QVERIFY(p.hasPhoto);
        QVERIFY(!p.composed);
        QCOMPARE(p.currentStock, 7.0);
        // Null columns take the record's defaults.
        row[QStringLiteral("active")] = QVariant();
        row[QStringLiteral("unit_of_measure")] = QVariant();
        row[QStringLiteral("min_stock")] = QVariant();
        row[QStringLiteral("has_photo")] = QVariant();
        p = Product::fromRow(row);
        // A null active reads as true while a null has_photo reads as false, so null cannot simply
        // be treated as 0.
        QVERIFY(p.active);
        QVERIFY(!p.hasPhoto);
        QCOMPARE(p.unitOfMeasure, QStringLiteral("PIECE"));
        QCOMPARE(p.minStock, 0.0);
    }

    void malformedRowNamesTheColumn()
    {
        QVariantMap row = produit().toRow();
        row[QStringLiteral("sale_price")] = QStringLiteral("cher");
        try {
            Product::fromRow(row);
            QFAIL("a malformed row was read");
        } catch (const ArgumentError& e) {
            // A row error names the column, sale_price, where the JSON error names the key,
            // salePrice.
            QCOMPARE(e.message(), QStringLiteral("Le champ « sale_price » n'a pas le type attendu."));
        }
        // Starts again from a fresh row, so the missing name is its only fault and the bad price
        // cannot be what throws.
        row = produit().toRow();
        row.remove(QStringLiteral("name"));
        QVERIFY_THROWS_EXCEPTION(ArgumentError, Product::fromRow(row));
    }

    void stockOnHand_data()
    {
        QTest::addColumn<Product>("product");
        QTest::addColumn<double>("stock");
        QTest::newRow("plain") << produit(8) << 8.0;
        // The product's own 99 must be ignored once it is composed: only its parts say how many
        // can be made.
        Product compose = produit(99);
        compose.composed = true;
        QTest::newRow("composed without parts") << compose << 0.0;
        // 7 / 2 and 10 / 3 both round down to 3 complete units.
        compose.parts = { part(u"a"_qs, 7, 2), part(u"b"_qs, 10, 3) };
        QTest::newRow("composed") << compose << 3.0;
        // The inactive part still has stock for 3 units, yet the product falls to 0: an inactive
        // part is not skipped, it blocks the whole.
        compose.parts = { part(u"a"_qs, 7, 2), part(u"b"_qs, 10, 3, false) };
        QTest::newRow("composed with an inactive part") << compose << 0.0;
        Product variantes = produit(50);
        // Having a label is what counts, even an empty one. The product's own 50 is then no longer
        // used, and without an attached total the stock is 0.
        variantes.variantAxis1Label = QString();
        QTest::newRow("variants, empty label, no stock attached") << variantes << 0.0;
        variantes.variantStock = 6;
        QTest::newRow("variants") << variantes << 6.0;
    }
    void stockOnHand()
    {
        QFETCH(Product, product);
        QFETCH(double, stock);
        QCOMPARE(product.stockOnHand(), stock);
    }

    void lowStock()
    {
        // The limit itself counts as low: 0 against a minimum of 0, then 1 against 1. Services and
        // inactive products are not reported whatever their stock.
        Product p = produit(0);
        QVERIFY(p.isLowStock());
        p.currentStock = 1;
        QVERIFY(!p.isLowStock());
        p.minStock = 1;
        QVERIFY(p.isLowStock());
        p.isService = true;
        QVERIFY(!p.isLowStock());
        p.isService = false;
        p.active = false;
        QVERIFY(!p.isLowStock());
        p.active = true;
        // Comparisons with NaN are false, so "stock <= minimum" gives not low. The same test
        // written as "not above the minimum" would turn the answer round.
        p.currentStock = std::numeric_limits<double>::quiet_NaN();
        QVERIFY(!p.isLowStock());
    }

    void packaging()
    {
        Product carton = produit(30);
        carton.unitOfMeasure = QStringLiteral("CARTON");
        QVERIFY(!carton.isDivisibleForRetail());
        QVERIFY(!carton.retailUnitLabel());
        QVERIFY(!carton.packagingEquivalent());
        QCOMPARE(carton.quantityUnitLabel(), QStringLiteral("Carton"));

        carton.packagingSize = 12;
        QVERIFY(carton.isDivisibleForRetail());
        QCOMPARE(carton.quantityUnitLabel(), QStringLiteral("pièce"));
        // 30 pieces in cartons of 12: 2 full cartons and 6 left over.
        QCOMPARE(carton.packagingEquivalent(), (PackagingEquivalent { 2, 6 }));

        // A stored size of 0 or less counts as no size: counted in cartons, never divided by.
        for (double size : { 0.0, -12.0 }) {
            carton.packagingSize = size;
            QVERIFY(!carton.isDivisibleForRetail());
            QVERIFY(!carton.packagingEquivalent());
            QCOMPARE(carton.quantityUnitLabel(), QStringLiteral("Carton"));
        }

        // An unknown unit code is shown as it stands. The registry is consulted at each call, so
        // this same product changes its label once the unit is registered, and takes the retail
        // label once it has a size.
        Product custom = produit(7);
        custom.unitOfMeasure = QStringLiteral("u-fagot");
        QCOMPARE(custom.quantityUnitLabel(), QStringLiteral("u-fagot"));
        CustomUnit fagot;
        fagot.id = QStringLiteral("u-fagot");
        fagot.name = QStringLiteral("Fagot");
        fagot.retailUnitLabel = QStringLiteral("bâton");
        registerCustomUnits({ fagot });
        QCOMPARE(custom.quantityUnitLabel(), QStringLiteral("Fagot"));
        custom.packagingSize = 3;
        QCOMPARE(custom.quantityUnitLabel(), QStringLiteral("bâton"));
        // 7 in packs of 3: 2 full packs and 1 left over.
        QCOMPARE(custom.packagingEquivalent(), (PackagingEquivalent { 2, 1 }));
    }

    void partsAndCopies()
    {
        Product p = produit(0);
        p.composed = true;
        // Part a is enough for 3 units and b for 5 / 2 = 2, so 2 can be made. What remains is 3 -
        // 2 = 1 of a and 5 - 4 = 1 of b.
        p.parts = { part(u"a"_qs, 3, 1), part(u"b"_qs, 5, 2) };
        QCOMPARE(p.stockOnHand(), 2.0);
        QCOMPARE(p.orphanParts(), (QList<QPair<QString, double>> { { u"Partie a"_qs, 1.0 }, { u"Partie b"_qs, 1.0 } }));

        // Going from 2 counted units to 4 adds two sets: 3 + 2 = 5 and 5 + 2 x 2 = 9. The
        // left-over parts are kept, not reset to zero.
        const Product compte = p.copyWithCountedCompleteUnits(4);
        QCOMPARE(compte.parts.at(0).currentStock, 5.0);
        QCOMPARE(compte.parts.at(1).currentStock, 9.0);
        QCOMPARE(compte.stockOnHand(), 4.0);
        QCOMPARE(p.parts.at(0).currentStock, 3.0); // the original is untouched

        const Product vendu = p.copyWithPartsDelta(-1);
        QCOMPARE(vendu.parts.at(0).currentStock, 2.0);
        QCOMPARE(vendu.parts.at(1).currentStock, 3.0);

        // The number is added to the part's stock, 5 + 2 = 7, and does not replace it. An id that
        // matches no part gives back an equal product.
        QCOMPARE(p.copyWithPartStock(u"b"_qs, 2).parts.at(1).currentStock, 7.0);
        QCOMPARE(p.copyWithPartStock(u"zz"_qs, 2), p);

        // Same-named parts: the later one's left-over replaces the earlier, in the earlier's place.
        Product homonymes = p;
        // The smallest part allows 2 units. That leaves 2 of a, nothing of b and 4 of c. b is not
        // listed, and c's 4 takes the place of a's 2 because they share a name.
        homonymes.parts = { part(u"a"_qs, 4, 1), part(u"b"_qs, 2, 1), part(u"c"_qs, 6, 1) };
        homonymes.parts[2].name = homonymes.parts[0].name;
        QCOMPARE(homonymes.orphanParts(), (QList<QPair<QString, double>> { { u"Partie a"_qs, 4.0 } }));
        QVERIFY(produit().orphanParts().isEmpty());
    }

    void copyKeepsWhatIsNotGiven()
    {
        const Product p = complet();
        // Fields not set in the changes keep their value, so an empty set of changes must give an
        // equal product.
        ProductChanges changes;
        changes.variantCount = 3;
        changes.variantStock = 12;
        const Product c = p.copy(changes);
        QCOMPARE(c.variantCount, 3);
        QCOMPARE(c.variantStock, 12.0);
        QCOMPARE(c.variantAxis1Label, p.variantAxis1Label);
        QCOMPARE(c.currentStock, p.currentStock);
        QCOMPARE(p.copy({}), p);
    }
};

QUARNET_GUILESS_TEST(TestProduct)

} // namespace tst_product

#include "tst_product.moc"
