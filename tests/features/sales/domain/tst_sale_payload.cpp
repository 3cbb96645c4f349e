/*
 * Checks that operations stored in the queue can be read into typed payloads and written back
 * unchanged, and that damaged ones are refused with the right error. queued wraps a JSON text in a
 * PendingOperation, whose type decides which payload declaration may read it. The round trips
 * compare the JSON written with the JSON stored, so a field lost or added shows up. The same full
 * sale then feeds the stock effects, which must match its items.
 */
#include "features/catalog/domain/pending_stock_effects.h"
#include "features/sales/data/sales_providers.h"
#include "features/sales/domain/cash_session_payloads.h"
#include "features/sales/domain/sale_payload.h"
#include "platform/errors/app_errors.h"
#include "test_registry.h"

#include <QJsonDocument>
#include <QTest>

namespace tst_sale_payload {

namespace {

// The type is always SALE_CREATED; a slot that needs another one changes it afterwards. Text that
// does not parse gives an empty payload, not an error.
PendingOperation queued(const QByteArray& payload)
{
    PendingOperation operation;
    operation.operationType = QStringLiteral("SALE_CREATED");
    operation.payload = QJsonDocument::fromJson(payload).object();
    return operation;
}

// A sale as the counter has always queued it, every field given.
const QByteArray kFullSale = R"({"clientSaleId":"v-1",
    "payments":[{"method":"CASH","amount":1500},{"method":"MOBILE_MONEY","amount":500,"reference":"OM-9"}],
    "discount":{"type":"PERCENTAGE","value":10},
    "items":[{"productId":"p1","quantity":2},
             {"productId":"p2","variantId":"v2","quantity":1,"serialNumbers":["IMEI-1"]},
             {"productId":"p3","partId":"m3","quantity":0.5,"unitPrice":750}],
    "customerId":"c-1","dueDate":"2026-12-31","clientCashSessionId":"caisse-1","cashReceived":2000})";

} // namespace

// The queued sales, tills and instalments are read and written through one declaration each: a payload stored by an
// earlier run reads back whole and is written back as it was stored, and the stock it takes is what the catalogue is
// told.
class TestSalePayload : public QObject
{
    Q_OBJECT
private slots:
    void aStoredSaleReadsBackWholeAndIsWrittenAsStored()
    {
        const PendingOperation operation = queued(kFullSale);
        const SalePayload sale = salePayload.read(operation);
        QCOMPARE(sale.clientSaleId, "v-1");
        QCOMPARE(sale.payments.size(), 2);
        QCOMPARE(sale.payments[1].reference, "OM-9");
        // 1500 in cash and 500 by mobile money.
        QCOMPARE(sale.paidAmount(), 2000.0);
        QCOMPARE(sale.discount, (SalePayloadDiscount { "PERCENTAGE", 10 }));
        QCOMPARE(sale.items.size(), 3);
        QCOMPARE(sale.items[1].variantId, "v2");
        QCOMPARE(sale.items[1].serialNumbers, QList<QString> { "IMEI-1" });
        QCOMPARE(sale.items[2].partId, "m3");
        QCOMPARE(sale.items[2].unitPrice, 750.0);
        QCOMPARE(sale.customerId, "c-1");
        QCOMPARE(sale.dueDate, "2026-12-31");
        QCOMPARE(sale.clientCashSessionId, "caisse-1");
        QCOMPARE(sale.cashReceived, 2000.0);
        // QJsonObject equality ignores the order of keys, but a missing key, an extra one or a
        // null in place of an absent one would fail.
        QCOMPARE(sale.toJson(), operation.payload);

        // Optional fields that were absent must not appear when written, while the empty payments
        // and items lists must stay.
        const QJsonObject bare = queued(R"({"clientSaleId":"v-2","payments":[],"items":[]})").payload;
        QCOMPARE(SalePayload::fromJson(bare).toJson(), bare);
    }

    // The till's and the layaways' queued payloads, as stored so far, write back as they were stored.
    void theOtherQueuedPayloadsWriteBackAsStored_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("till opened")
            << "CASH_SESSION_OPENED"
            << QByteArray(R"({"clientSessionId":"c-1","openingFloat":5000,"openedAt":"2026-12-17T07:00:00.000Z"})");
        QTest::newRow("till closed with a note")
            << "CASH_SESSION_CLOSED"
            << QByteArray(
                   R"({"clientSessionId":"c-1","countedCash":12500,"closedAt":"2026-12-17T19:00:00.000Z","closingNote":"RAS"})");
        // A count of 0 is a real value and is kept, whereas the absent closing note must not come
        // back as an empty one.
        QTest::newRow("till closed")
            << "CASH_SESSION_CLOSED"
            << QByteArray(R"({"clientSessionId":"c-1","countedCash":0,"closedAt":"2026-12-17T19:00:00.000Z"})");
        QTest::newRow("layaway instalment")
            << "LAYAWAY_PAYMENT_RECORDED"
            << QByteArray(R"({"layawayId":"e-1","paymentId":"v-9","method":"CASH","amount":2500})");
    }
    void theOtherQueuedPayloadsWriteBackAsStored()
    {
        QFETCH(QString, type);
        QFETCH(QByteArray, payload);
        PendingOperation operation = queued(payload);
        operation.operationType = type;
        QJsonObject written;
        // holds tells whether a declaration covers the operation's type, so it is asked before
        // read. The last branch takes what neither till payload holds.
        if (cashSessionOpenedPayload.holds(operation))
            written = cashSessionOpenedPayload.read(operation).toJson();
        else if (cashSessionClosedPayload.holds(operation))
            written = cashSessionClosedPayload.read(operation).toJson();
        else
            written = layawayPaymentPayload.read(operation).toJson();
        QCOMPARE(written, operation.payload);
        if (layawayPaymentPayload.holds(operation)) {
            // The body sent is the stored payload without layawayId, with the other fields
            // untouched.
            QJsonObject sent = operation.payload;
            sent.remove("layawayId");
            QCOMPARE(layawayPaymentPayload.read(operation).sentBody(), sent);
        }
    }

    void theStockItTakesIsWhatTheCatalogueIsTold()
    {
        // Has to come before effectsOf: the effects are looked up in the shared
        // PendingStockEffects instance, which must first know about sales.
        declareSaleStockEffects();
        const QList<StockEffects> effects = PendingStockEffects::instance().effectsOf({ queued(kFullSale) });
        // One operation gives one set of effects, with its three items in the order of the
        // payload.
        QCOMPARE(effects.size(), 1);
        const QList<StockEffects::Sold>& sold = effects[0].sold;
        QCOMPARE(sold.size(), 3);
        QCOMPARE(sold[0].productId, "p1");
        QCOMPARE(sold[0].quantity, 2.0);
        QVERIFY(!sold[0].variantId && !sold[0].partId);
        QCOMPARE(sold[1].variantId, "v2");
        QCOMPARE(sold[1].serialNumbers, QStringList { "IMEI-1" });
        QCOMPARE(sold[2].partId, "m3");
        // A part is reported in the quantity sold, 0.5, and not converted into units of the
        // product.
        QCOMPARE(sold[2].quantity, 0.5);
    }

    void aDamagedPaymentCountsInNoTotalAndAWrongQuantityIsRefused()
    {
        // Damaged payments are tolerated: neither the text amount nor the bare 7 adds to the 1000.
        // Items that are not a list read as empty.
        const SalePayload sale = salePayload.read(queued(
            R"({"clientSaleId":"v1","payments":[{"method":"CASH","amount":1000},{"amount":"x"},7],"items":"x"})"));
        QCOMPARE(sale.paidAmount(), 1000.0);
        QVERIFY(sale.items.isEmpty());
        // A quantity sent as text is refused, because guessing it would change what is sold. read
        // throws, while tryRead reports the same refusal as an empty result.
        const PendingOperation wrong = queued(R"({"clientSaleId":"v1","items":[{"productId":"p1","quantity":"2"}]})");
        QVERIFY_THROWS_EXCEPTION(ArgumentError, salePayload.read(wrong));
        QVERIFY(!salePayload.tryRead(wrong));
        // What the server needs is never sent with a default: a sale without its id, its lines or a line's quantity.
        for (const char* missing : { R"({"items":[{"productId":"p1","quantity":1}]})", R"({"clientSaleId":"v1"})",
                 R"({"clientSaleId":"v1","items":[{"productId":"p1","quantity":null}]})" })
            QVERIFY_THROWS_EXCEPTION(UnreadablePayload, salePayload.read(queued(missing)));
        // The payload is valid here; the type alone makes read refuse it, and with another error
        // than for bad content.
        PendingOperation other = queued(kFullSale);
        other.operationType = QStringLiteral("EXPENSE_RECORDED");
        QVERIFY_THROWS_EXCEPTION(StateError, salePayload.read(other));
    }

    // The layaway names the instalment's address: without it, nothing is sent, and the device says why.
    void anInstalmentWithoutItsLayawayIsRefusedHere()
    {
        PendingOperation operation;
        operation.operationType = "LAYAWAY_PAYMENT_RECORDED";
        operation.payload = QJsonDocument::fromJson(R"({"paymentId":"v-9","method":"CASH","amount":2500})").object();
        // Written as a try block because the message itself is compared, which the exception macro
        // cannot do. QFAIL is reached only if read returns without throwing.
        try {
            layawayPaymentPayload.read(operation);
            QFAIL("read without its layaway");
        } catch (const UnreadablePayload& refusal) {
            QCOMPARE(refusal.message(), "Illisible sur ce téléphone : le champ « layawayId » est manquant.");
        }
    }
};

QUARNET_GUILESS_TEST(TestSalePayload)

} // namespace tst_sale_payload

#include "tst_sale_payload.moc"
