/*
 * Guards the stored format of queued catalogue operations, which must stay readable after the code
 * changes. Each data row gives an operation type, its JSON payload, the product it concerns and
 * the ids it makes. The test picks the payload description that recognises the operation, reads it
 * into its type, writes it back and compares the JSON, then asks the two free functions for the
 * product and the ids. A last test covers the form body, where flags are treated differently for a
 * creation and for a change.
 */
#include "features/catalog/domain/catalogue_payloads.h"
#include "test_registry.h"

#include <QJsonDocument>
#include <QTest>

namespace tst_catalogue_payloads {

// Each catalogue operation, stored as it has been queued so far, reads back and writes back as stored, and
// names its product and what it makes.
class TestCataloguePayloads : public QObject
{
    Q_OBJECT
private slots:
    void eachStoredFormWritesBackAsStored_data()
    {
        // "made" lists the ids that idsMadeByCatalogueOperation() must return: the batch or the
        // variants an operation brings. It is empty for a product creation, whose own id goes in
        // "product".
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("product");
        QTest::addColumn<QStringList>("made");
        QTest::newRow("new product")
            << "PRODUCT_CREATED"
            << QByteArray(
                   R"({"name":"Riz 5 kg","salePrice":4500,"minStock":2,"unitOfMeasure":"PIECE","purchasePrice":4000,
                "category":"Épicerie","barcode":"6001","expiryDate":"2027-01-31","tracksSerialNumbers":true,
                "id":"p-1","initialStock":2,"serialNumbers":["A","B"]})")
            << "p-1" << QStringList {};
        QTest::newRow("new service") << "PRODUCT_CREATED"
                                     << QByteArray(
                                            R"({"name":"Réparation","salePrice":0,"minStock":0,"unitOfMeasure":"PIECE",
                "isService":true,"freePrice":true,"id":"p-2","initialStock":0})")
                                     << "p-2" << QStringList {};
        QTest::newRow("batch tracking") << "BATCH_TRACKING_ENABLED" << QByteArray(R"({"productId":"p-1"})") << "p-1"
                                        << QStringList {};
        QTest::newRow("batch received")
            << "BATCH_RECEIVED"
            << QByteArray(
                   R"({"productId":"p-1","batch":{"id":"l-1","quantity":12,"variantId":"v-1","expiryDate":"2027-02-01","unitCost":300}})")
            << "p-1" << QStringList { "l-1" };
        // The null axis2Label is deliberate: in a JSON comparison a null value and a missing key
        // differ, so the null has to be written back.
        QTest::newRow("variants declared")
            << "VARIANTS_DECLARED"
            << QByteArray(
                   R"({"axis1Label":"Taille","axis2Label":null,"variants":[{"id":"v-1","axis1Value":"S"},{"id":"v-2","axis1Value":"M"}],"productId":"p-1"})")
            << "p-1" << QStringList { "v-1", "v-2" };
        QTest::newRow("variant added") << "VARIANT_ADDED"
                                       << QByteArray(R"({"productId":"p-1","variant":{"id":"v-3","axis1Value":"L"}})")
                                       << "p-1" << QStringList { "v-3" };
        // The part has an id, m-1, but the expected list is empty: parts are not reported among
        // the ids made, unlike variants and batches.
        QTest::newRow("parts declared") << "PARTS_DECLARED"
                                        << QByteArray(R"({"productId":"p-1","parts":[{"id":"m-1","label":"Cuisse"}]})")
                                        << "p-1" << QStringList {};
    }
    void eachStoredFormWritesBackAsStored()
    {
        QFETCH(QString, type);
        QFETCH(QByteArray, payload);
        QFETCH(QString, product);
        QFETCH(QStringList, made);
        PendingOperation operation;
        operation.operationType = type;
        operation.payload = QJsonDocument::fromJson(payload).object();
        QJsonObject written;
        // Each description is asked in turn whether it holds the operation. The last branch does
        // not ask, so a row whose type none of the others recognises is read as a declaration of
        // parts; a new kind of operation needs its own branch before it.
        if (productCreatedPayload.holds(operation))
            written = productCreatedPayload.read(operation).toJson();
        else if (batchTrackingEnabledPayload.holds(operation))
            written = batchTrackingEnabledPayload.read(operation).toJson();
        else if (batchReceivedPayload.holds(operation))
            written = batchReceivedPayload.read(operation).toJson();
        else if (variantsDeclaredPayload.holds(operation))
            written = variantsDeclaredPayload.read(operation).toJson();
        else if (variantAddedPayload.holds(operation))
            written = variantAddedPayload.read(operation).toJson();
        else
            written = partsDeclaredPayload.read(operation).toJson();
        // Objects are compared by keys and values, whatever the order of the keys. A default value
        // added on writing, or a key lost on reading, makes this fail.
        QCOMPARE(written, operation.payload);
        QCOMPARE(productOfCatalogueOperation(operation), product);
        QCOMPARE(idsMadeByCatalogueOperation(operation), made);
    }

    void aChangeSendsTheFormWithItsFlagsAlways()
    {
        ProductCreatedPayload form;
        form.name = "Riz";
        form.unitOfMeasure = "PIECE";
        form.isService = true;
        // With false, the flags that are off are left out and isService appears because it is on.
        // With true, tracksSerialNumbers is written even though it is false, since a missing key
        // could not tell that a flag has been switched off.
        QCOMPARE(form.formBody(false),
            (QJsonObject { { "name", "Riz" }, { "salePrice", 0 }, { "minStock", 0 }, { "unitOfMeasure", "PIECE" },
                { "isService", true } }));
        QCOMPARE(form.formBody(true).value("tracksSerialNumbers"), QJsonValue(false));
        QVERIFY(!form.formBody(true).contains("id"));
    }
};

QUARNET_GUILESS_TEST(TestCataloguePayloads)

} // namespace tst_catalogue_payloads

#include "tst_catalogue_payloads.moc"
