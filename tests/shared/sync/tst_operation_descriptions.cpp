/*
 * Checks the words shown for operations still waiting to be sent: a label and a warning for each
 * type, and a detail line built from the payload. The standard descriptions know the labels, and
 * each feature adds how its own payloads read. A resolver collects the products the payloads cite,
 * looks up their names in the local database and returns the lines by operation id, leaving out
 * operations with nothing to say. Most cases therefore add products first, then build the
 * descriptions, then resolve.
 */
#include "core/local_db/local_database.h"
#include "features/catalog/presentation/catalogue_operation_description.h"
#include "features/customer/presentation/customer_operation_description.h"
#include "features/inventory/presentation/stock_movement_description.h"
#include "features/sales/presentation/sale_operation_description.h"
#include "shared/sync/detail_operation_resolver.h"
#include "shared/sync/operation_descriptions.h"
#include "temporary_database.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace tst_operation_descriptions {

namespace {

// The default id suits cases with a single operation, which look their line up under "op-1".
// Several operations need ids of their own, since the result is keyed by id.
PendingOperation operation(const QString& type, const QJsonObject& payload, const QString& id = "op-1")
{
    PendingOperation op;
    op.id = id;
    op.shopId = "shop-1";
    op.operationType = type;
    op.payload = payload;
    op.createdAt = QDateTime(QDate(2026, 3, 1), QTime(8, 0));
    return op;
}

QJsonObject fromJson(const char* json)
{
    // Text that is not valid JSON gives an empty object without any error, so a typing mistake in
    // a row shows up as a missing detail line.
    return QJsonDocument::fromJson(json).object();
}

// Uses the same shop as operation() does, "shop-1". The price, currency and stock only fill the
// row; the cases look at the name.
void addProduct(LocalDatabase& db, const QString& id, const QString& name)
{
    await(db.insert("products",
        { { "id", id }, { "shop_id", "shop-1" }, { "name", name }, { "sale_price", 100 }, { "currency", "XAF" },
            { "current_stock", 1 } }));
}

// 450 products the catalogue knows ("Produit 0" to "Produit 449"), a parts declaration waiting for each.
QList<PendingOperation> declarationsOfKnownProducts(LocalDatabase& local)
{
    QList<PendingOperation> operations;
    for (int i = 0; i < 450; ++i) {
        const QString id = QString("p%1").arg(i);
        addProduct(local, id, "Produit " + QString::number(i));
        // The operation's id follows from the product's: product "p449" waits under "op-p449".
        operations.append(operation("PARTS_DECLARED", { { "productId", id } }, "op-" + id));
    }
    return operations;
}

} // namespace

// The core's labels, with the detail lines the features give their own payloads.
DescriptionsDOperations described()
{
    // Starts from the standard set and lets each feature add to it. The result is a separate
    // object, so the registrations stay with the case that asked for them.
    DescriptionsDOperations descriptions = DescriptionsDOperations::standard();
    describeSales(descriptions);
    describeStockMovements(descriptions);
    describeCustomerOperations(descriptions);
    describeCatalogueOperations(descriptions);
    return descriptions;
}

class TestOperationDescriptions : public QObject
{
    Q_OBJECT
private slots:
    void labelsAndWarnings_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("label");
        // Only the beginning of the warning is compared, which is enough to tell the kinds apart
        // and leaves the rest of the text free to change.
        QTest::addColumn<QString>("warningStart");
        QTest::newRow("sale") << "SALE_CREATED"
                              << "Vente"
                              << "Cette vente n’est jamais arrivée";
        // An expense and a supplier payment have labels of their own but share the warning about
        // money movements.
        QTest::newRow("expense") << "EXPENSE_RECORDED"
                                 << "Sortie d’argent"
                                 << "Ce mouvement d’argent";
        QTest::newRow("supplier payment") << "SUPPLIER_PAYMENT_RECORDED"
                                          << "Règlement fournisseur"
                                          << "Ce mouvement d’argent";
        QTest::newRow("till") << "CASH_SESSION_CLOSED"
                              << "Clôture de caisse"
                              << "Cette caisse n’est jamais";
        QTest::newRow("attendance") << "ATTENDANCE_ENDED"
                                    << "Fin de journée (présence)"
                                    << "Cette donnée n’est jamais arrivée";
        // A type nobody described is shown by its raw name, with the same general warning as the
        // attendance row, so the user still sees that something is waiting.
        QTest::newRow("unknown type") << "CREDIT_REPAYMENT_RECORDED"
                                      << "CREDIT_REPAYMENT_RECORDED"
                                      << "Cette donnée n’est jamais arrivée";
    }
    void labelsAndWarnings()
    {
        QFETCH(QString, type);
        QFETCH(QString, label);
        QFETCH(QString, warningStart);
        QCOMPARE(libelleOperation(type), label);
        QVERIFY2(avertissementAbandon(type).startsWith(warningStart), qPrintable(avertissementAbandon(type)));
    }

    void aFeatureRegistersItsOwnType()
    {
        DescriptionsDOperations descriptions = DescriptionsDOperations::standard();
        // A description is a label, a warning and a function that turns the payload into a detail
        // line. The function may answer no value when it has nothing to say.
        descriptions.add("CREDIT_REPAYMENT_RECORDED",
            { "Remboursement de crédit", QString("Attention."), [](const QJsonObject& payload, const NomsDesProduits&) {
                 return std::optional<QString>(payload.value("customer").toString());
             } });
        QCOMPARE(descriptions.libelle("CREDIT_REPAYMENT_RECORDED"), "Remboursement de crédit");
        QCOMPARE(descriptions.avertissement("CREDIT_REPAYMENT_RECORDED"), "Attention.");
        // This function reads only the payload, so an empty set of product names is enough.
        QCOMPARE(descriptions.detail(operation("CREDIT_REPAYMENT_RECORDED", { { "customer", "Awa" } }), {}), "Awa");
        QCOMPARE(descriptions.libelle("SALE_CREATED"), "Vente");
        // The addition touched only the local object: the free function still does not know the
        // type and gives back its raw name.
        QCOMPARE(libelleOperation("CREDIT_REPAYMENT_RECORDED"), "CREDIT_REPAYMENT_RECORDED");
    }

    void detailLines_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QJsonObject>("payload");
        QTest::addColumn<QString>("detail"); // empty: no line

        // A product sold twice is named once, and one the catalogue does not know is left out as
        // long as another has a name.
        QTest::newRow("sale, repeated and unknown products")
            << "SALE_CREATED" << fromJson(R"({"items":[{"productId":"a"},{"productId":"a"},{"productId":"x"}]})")
            << "Ananas";
        // Two names at most, then a count of the others: four products give two names and "2
        // autres", three give "1 autre" in the singular.
        QTest::newRow("sale of four")
            << "SALE_CREATED"
            << fromJson(R"({"items":[{"productId":"a"},{"productId":"b"},{"productId":"c"},{"productId":"d"}]})")
            << "Ananas, Banane et 2 autres";
        QTest::newRow("sale of three") << "SALE_CREATED"
                                       << fromJson(
                                              R"({"items":[{"productId":"a"},{"productId":"b"},{"productId":"c"}]})")
                                       << "Ananas, Banane et 1 autre";
        // With no name to show, the line falls back to the number of articles.
        QTest::newRow("sale, one unknown")
            << "SALE_CREATED" << fromJson(R"({"items":[{"productId":"x"}]})") << "1 article";
        // A line that is not an article counts for none, as in the stock the sale takes.
        QTest::newRow("sale, two unknown and a damaged line")
            << "SALE_CREATED" << fromJson(R"({"items":[{"productId":"x"},{"productId":"y"},"z"]})") << "2 articles";
        // An empty sale gets no line at all, not "0 article".
        QTest::newRow("sale without items") << "SALE_CREATED" << fromJson(R"({"items":[]})") << "";
        // Each value is read on its own: a damaged one costs only itself.
        QTest::newRow("sale, a quantity as a word")
            << "SALE_CREATED"
            << fromJson(R"({"items":[{"productId":"a","quantity":"deux"},{"productId":"b"}],"payments":"x"})")
            << "Ananas, Banane";
        // The phone is a number where text is expected; it is dropped and the name still shows.
        QTest::newRow("new customer, phone as a number")
            << "CUSTOMER_CREATED" << fromJson(R"({"name":"Awa","phone":699000000})") << "Awa";
        // French takes the plural from 2 upwards, so 1.5 stays singular, "ajouté", and is written
        // with a comma. The exit of 2 in the next row takes the plural.
        QTest::newRow("entry 1.5") << "STOCK_MOVEMENT_CREATED"
                                   << fromJson(R"({"productId":"a","kind":"ENTRY","quantity":1.5})")
                                   << "Ananas — 1,5 ajouté";
        QTest::newRow("exit 2") << "STOCK_MOVEMENT_CREATED"
                                << fromJson(R"({"productId":"a","kind":"EXIT","quantity":2})") << "Ananas — 2 retirés";
        // The name and its dash go together: without a known product the line starts with the
        // quantity. The sign is kept and does not count for the plural, so -3 reads "perdus".
        QTest::newRow("loss -3, unknown product")
            << "STOCK_MOVEMENT_CREATED" << fromJson(R"({"productId":"x","kind":"LOSS","quantity":-3})") << "-3 perdus";
        // An adjustment reports what was counted and not what was added or removed, so it reads
        // "countedQuantity" in place of "quantity".
        QTest::newRow("adjustment") << "STOCK_MOVEMENT_CREATED"
                                    << fromJson(R"({"productId":"a","kind":"ADJUSTMENT","countedQuantity":7})")
                                    << "Ananas — compté : 7";
        QTest::newRow("composed adjustment")
            << "STOCK_MOVEMENT_CREATED"
            << fromJson(R"({"productId":"a","kind":"COMPOSED_ADJUSTMENT","countedCompleteUnits":1})")
            << "Ananas — compté : 1 entier";
        // No product is cited here; the line comes from the number of serial numbers alone.
        QTest::newRow("serial inventory")
            << "STOCK_MOVEMENT_CREATED" << fromJson(R"({"kind":"SERIAL_INVENTORY","serialNumbers":["s1","s2"]})")
            << "2 numéros scannés";
        // Neither the product nor the quantity can be read, so nothing is left to show and there
        // is no line.
        QTest::newRow("movement, nothing known")
            << "STOCK_MOVEMENT_CREATED" << fromJson(R"({"productId":"x","kind":"ENTRY","quantity":"beaucoup"})") << "";
        // A whole quantity loses its decimals: 12.0 reads "12".
        QTest::newRow("batch 12.0") << "BATCH_RECEIVED" << fromJson(R"({"productId":"a","batch":{"quantity":12.0}})")
                                    << "Ananas — 12 reçus";
        // Batches have their own wording, apart from stock movements: the decimal point is kept
        // and "reçus" does not vary, as the row for 1 also shows.
        QTest::newRow("batch 2.5") << "BATCH_RECEIVED" << fromJson(R"({"productId":"a","batch":{"quantity":2.5}})")
                                   << "Ananas — 2.5 reçus";
        QTest::newRow("batch 1") << "BATCH_RECEIVED" << fromJson(R"({"productId":"a","batch":{"quantity":1}})")
                                 << "Ananas — 1 reçus";
        // Without a quantity the dash goes too, and the product's name stands alone.
        QTest::newRow("batch, no quantity")
            << "BATCH_RECEIVED" << fromJson(R"({"productId":"a","batch":{}})") << "Ananas";
        // Spaces around the value are trimmed before it joins the product's name.
        QTest::newRow("variant") << "VARIANT_ADDED"
                                 << fromJson(R"({"productId":"a","variant":{"axis1Value":"  Rouge "}})")
                                 << "Ananas — Rouge";
        QTest::newRow("parts") << "PARTS_DECLARED" << fromJson(R"({"productId":"b"})") << "Banane";
        QTest::newRow("new customer") << "CUSTOMER_CREATED" << fromJson(R"({"name":"  Awa  "})") << "Awa";
        // Blank once trimmed, so it counts as no name and gives no line.
        QTest::newRow("new product, blank name") << "PRODUCT_CREATED" << fromJson(R"({"name":"  "})") << "";
        // The payload cites a known product, but this type has no detail of its own: the type
        // decides, not what the payload happens to hold.
        QTest::newRow("till") << "CASH_SESSION_OPENED" << fromJson(R"({"productId":"a"})") << "";
    }
    void detailLines()
    {
        QFETCH(QString, type);
        QFETCH(QJsonObject, payload);
        QFETCH(QString, detail);
        TemporaryDatabase db;
        LocalDatabase& local = db.open();
        // Only these four exist. The rows use "x" and "y" for products the catalogue does not
        // know.
        addProduct(local, "a", "Ananas");
        addProduct(local, "b", "Banane");
        addProduct(local, "c", "Citron");
        addProduct(local, "d", "Dattes");
        const DescriptionsDOperations descriptions = described();
        DetailOperationResolver resolver(db.helper(), descriptions);
        const QHash<QString, QString> details = await(resolver.resoudre({ operation(type, payload) }));
        QCOMPARE(details.value("op-1"), detail);
        // value() answers an empty string both for an absent id and for an empty line. This tells
        // them apart: an operation without detail must have no entry.
        QCOMPARE(details.contains("op-1"), !detail.isEmpty());
    }

    void namesOfEveryChunkAreUsed()
    {
        TemporaryDatabase db;
        const QList<PendingOperation> operations = declarationsOfKnownProducts(db.open());
        const DescriptionsDOperations descriptions = described();
        DetailOperationResolver resolver(db.helper(), descriptions);
        const QHash<QString, QString> details = await(resolver.resoudre(operations));
        // Each operation has its line, so no name was lost on the way. The first and last products
        // are then read to check that names and operations still match at both ends.
        QCOMPARE(details.size(), 450);
        QCOMPARE(details.value("op-p0"), "Produit 0");
        QCOMPARE(details.value("op-p449"), "Produit 449");
    }

    // The reading on the pool holds its own copy of the descriptions: what gave them may go meanwhile, as the
    // container does when the application ends before the pool has waited for its tasks. A reading abandoned by
    // the screen that asked stops there.
    void aReadingOnThePoolOutlivesWhatGaveItsDescriptionsAndStopsOnceAbandoned()
    {
        TemporaryDatabase db;
        const QList<PendingOperation> operations = declarationsOfKnownProducts(db.open());
        auto descriptions = std::make_unique<DescriptionsDOperations>(described());
        DetailOperationResolver resolver(db.helper(), *descriptions);
        // Started here and awaited only after the descriptions are destroyed, so a reading that
        // still pointed at them would use freed memory.
        auto reading = resolver.resoudre(operations);
        descriptions.reset();
        QCOMPARE(await(std::move(reading)).size(), 450);

        const DescriptionsDOperations kept = described();
        DetailOperationResolver asked(db.helper(), kept);
        // Shared with the reading, which can check it from another thread, hence the atomic. It is
        // already true when the reading starts, so the outcome does not depend on timing.
        auto abandon = std::make_shared<std::atomic<bool>>(true);
        // The same 450 operations gave 450 lines above; an abandoned reading gives none.
        QVERIFY(await(asked.resoudre(operations, abandon)).isEmpty());
    }

    void citedProductsAndNoQueryWithoutThem()
    {
        // A mix of what a payload may hold: two valid products, an empty id, a bare number in
        // place of an article, and "b" cited again by another operation.
        const QList<PendingOperation> operations {
            operation(
                "SALE_CREATED", fromJson(R"({"items":[{"productId":"a"},{"productId":""},3,{"productId":"b"}]})")),
            operation("STOCK_MOVEMENT_CREATED", fromJson(R"({"productId":"b"})")),
        };
        TemporaryDatabase db;
        const DescriptionsDOperations descriptions = described();
        DetailOperationResolver resolver(db.helper(), descriptions);
        // Each product comes once, in the order it is first cited; the empty id and the number are
        // skipped.
        QCOMPARE(resolver.produitsCites(operations), (QStringList { "a", "b" }));

        // No product cited: the lines that need no name are built without a look-up.
        QVERIFY(await(resolver.resoudre({})).isEmpty());
        const auto details = await(resolver.resoudre({ operation("CUSTOMER_CREATED", { { "name", "Awa" } }) }));
        QCOMPARE(details.value("op-1"), "Awa");
    }
};

QUARNET_GUILESS_TEST(TestOperationDescriptions)

} // namespace tst_operation_descriptions

#include "tst_operation_descriptions.moc"
