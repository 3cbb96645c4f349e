/*
 * Runs stored movement payloads through two consumers: the payload type that reads and rewrites
 * them, and the catalogue's calculation of how pending operations change stock. The data function
 * pairs a JSON text with its expected effect, and the test wraps that text in a queued operation
 * before handing it to both. Stock movement effects are declared before they are asked for,
 * through an instance the catalogue shares.
 */
#include "features/catalog/domain/pending_stock_effects.h"
#include "features/inventory/data/inventory_providers.h"
#include "features/inventory/domain/stock_movement_payload.h"
#include "test_registry.h"

#include <QJsonDocument>
#include <QTest>

namespace tst_stock_movement_payload {

namespace {

// Goes through the JSON parser so that the payload holds what a stored text would give. Text that
// does not parse would yield an empty object, and the key by key comparison in the test would then
// have nothing to compare.
PendingOperation queued(const QByteArray& payload)
{
    PendingOperation operation;
    operation.operationType = QStringLiteral("STOCK_MOVEMENT_CREATED");
    operation.payload = QJsonDocument::fromJson(payload).object();
    return operation;
}

} // namespace

// Each kind of movement, stored as the stock screens have queued it so far, reads back whole, keeps every value
// when written back, and moves the catalogue's stock by what it says.
class TestStockMovementPayload : public QObject
{
    Q_OBJECT
private slots:
    void eachKindReadsBackAndMovesTheStock_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("kind"); // StockEffects::Kind, -1 for no effect
        QTest::addColumn<double>("quantity");
        const auto row = [](const char* name, const char* payload, int kind, double quantity) {
            QTest::newRow(name) << QByteArray(payload) << kind << quantity;
        };
        using K = StockEffects::Kind;
        row("entry",
            R"({"clientOperationId":"o1","kind":"ENTRY","productId":"p1","quantity":3,"note":"Livraison","unitCost":1250.5,"serialNumbers":["A","B"]})",
            int(K::arrived), 3);
        row("exit", R"({"clientOperationId":"o2","kind":"EXIT","productId":"p1","quantity":1.5})", int(K::left), 1.5);
        row("loss", R"({"clientOperationId":"o3","kind":"LOSS","productId":"p1","quantity":4,"reason":"CASSE"})",
            int(K::left), 4);
        // A counted zero is a real count with quantity 0, unlike the last row, where the missing
        // countedQuantity means that no movement is expected.
        row("adjustment",
            R"({"clientOperationId":"o4","kind":"ADJUSTMENT","productId":"p1","countedQuantity":0,"note":"Inventaire"})",
            int(K::counted), 0);
        row("complete units",
            R"({"clientOperationId":"o5","kind":"COMPOSED_ADJUSTMENT","productId":"p1","countedCompleteUnits":7})",
            int(K::completeUnitsCounted), 7);
        // The payload holds no quantity: its two serial numbers make a count of 2. The null note
        // must come back as null, because a missing key reads as undefined and would fail the
        // comparison.
        row("serial inventory",
            R"({"clientOperationId":"o6","kind":"SERIAL_INVENTORY","productId":"p1","serialNumbers":["A","B"],"note":null})",
            int(K::counted), 2);
        row("adjustment without count", R"({"clientOperationId":"o7","kind":"ADJUSTMENT","productId":"p1"})", -1, 0);
    }
    void eachKindReadsBackAndMovesTheStock()
    {
        QFETCH(QByteArray, payload);
        QFETCH(int, kind);
        QFETCH(double, quantity);
        const PendingOperation operation = queued(payload);
        // Written back, every stored value is kept; the note and the serial numbers are always written.
        const QJsonObject written = stockMovementPayload.read(operation).toJson();
        for (auto it = operation.payload.begin(); it != operation.payload.end(); ++it)
            QCOMPARE(written.value(it.key()), it.value());
        QVERIFY(written.contains("note") && written.value("serialNumbers").isArray());

        declareStockMovementEffects();
        const QList<StockEffects> effects = PendingStockEffects::instance().effectsOf({ operation });
        QCOMPARE(effects.size(), 1);
        QVERIFY(effects[0].sold.isEmpty());
        // The operation still yields one effects entry here, but with no movement inside, so the
        // test must return before it reads moved[0].
        if (kind < 0) {
            QVERIFY(effects[0].moved.isEmpty());
            return;
        }
        QCOMPARE(effects[0].moved.size(), 1);
        QCOMPARE(effects[0].moved[0].productId, "p1");
        QCOMPARE(int(effects[0].moved[0].kind), kind);
        QCOMPARE(effects[0].moved[0].quantity, quantity);
    }
};

QUARNET_GUILESS_TEST(TestStockMovementPayload)

} // namespace tst_stock_movement_payload

#include "tst_stock_movement_payload.moc"
