/*
 * Takes a queued reception through its whole path: stored JSON becomes a PendingOperation,
 * receptionPayload reads it into a ReceptionPayload, and toJson has to give the same object back.
 * The same operation then goes to PendingStockEffects, which must report the units that moved.
 */
#include "features/catalog/domain/pending_stock_effects.h"
#include "features/supplier/data/supplier_providers.h"
#include "features/supplier/domain/reception_payload.h"
#include "platform/errors/app_errors.h"
#include "test_registry.h"

#include <QJsonDocument>
#include <QTest>

namespace tst_reception_payload {

namespace {

// Unparsable text gives an empty object here rather than an error, so a typo in a test's JSON
// shows up as missing fields.
PendingOperation queued(const QByteArray& payload)
{
    PendingOperation operation;
    operation.operationType = QStringLiteral("SUPPLIER_ORDER_PARTIAL");
    operation.payload = QJsonDocument::fromJson(payload).object();
    return operation;
}

} // namespace

// A reception stored as the supplier's screens have always queued it reads back whole, is written back as
// stored, and brings the catalogue the units that entered.
class TestReceptionPayload : public QObject
{
    Q_OBJECT
private slots:
    void aStoredReceptionReadsBackAndBringsItsUnits()
    {
        const PendingOperation operation = queued(R"({"orderId":"cmd-1",
            "lines":[{"productId":"p1","received":8,"damaged":1},{"productId":"p2","received":0,"damaged":0}],
            "stockDelta":{"p1":4}})");
        const ReceptionPayload reception = receptionPayload.read(operation);
        QCOMPARE(reception.orderId, "cmd-1");
        QCOMPARE(reception.lines.size(), 2);
        QCOMPARE(reception.lines[0].received, 8.0);
        QCOMPARE(reception.lines[0].damaged, 1.0);
        QCOMPARE(reception.stockDelta, (QHash<QString, double> { { "p1", 4 } }));
        QCOMPARE(reception.toJson(), operation.payload);

        // The effects are declared before they are asked for. The quantity expected comes from
        // stockDelta, not from the lines: p1 has 8 received and 1 damaged, yet 4 arrive. p2 is
        // absent from stockDelta and moves nothing.
        declareReceptionStockEffects();
        const QList<StockEffects> effects = PendingStockEffects::instance().effectsOf({ operation });
        QCOMPARE(effects.size(), 1);
        QCOMPARE(effects[0].moved.size(), 1);
        QCOMPARE(effects[0].moved[0].productId, "p1");
        QCOMPARE(effects[0].moved[0].kind, StockEffects::Kind::arrived);
        QCOMPARE(effects[0].moved[0].quantity, 4.0);

        // A reception stored without stockDelta is written back without that key, not with an
        // empty one.
        const QJsonObject nothingEntered = queued(R"({"orderId":"cmd-2","lines":[]})").payload;
        QCOMPARE(ReceptionPayload::fromJson(nothingEntered).toJson(), nothingEntered);
        QVERIFY_THROWS_EXCEPTION(
            ArgumentError, ReceptionPayload::fromJson(queued(R"({"stockDelta":{"p1":"4"}})").payload));
    }
};

QUARNET_GUILESS_TEST(TestReceptionPayload)

} // namespace tst_reception_payload

#include "tst_reception_payload.moc"
