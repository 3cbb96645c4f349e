/*
 * Sends each kind of queued supplier operation through its payload type and back, and requires the
 * JSON to come out unchanged. The table gives the stored form and the ids that
 * supplierRecordsNamed must find in it. The test then picks the payload type that holds the
 * operation, reads it and writes it again. A last test covers sentBody, which differs from the
 * stored form by leaving out the id of the record addressed.
 */
#include "features/supplier/domain/supplier_payloads.h"
#include "test_registry.h"

#include <QJsonDocument>
#include <QTest>

namespace tst_supplier_payloads {

// Each supplier operation, stored as it has been queued so far, reads back and writes back as stored, and
// names the supplier, order or invoice it is about.
class TestSupplierPayloads : public QObject
{
    Q_OBJECT
private slots:
    void eachStoredFormWritesBackAsStored_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QStringList>("named"); // supplier, order, invoice, each by the first id given
        // The operation type doubles as the row's name, so a failure says which stored form broke.
        const auto row = [](const char* type, const char* payload, QStringList named) {
            QTest::newRow(type) << QString::fromLatin1(type) << QByteArray(payload) << named;
        };
        // The null address and notes are part of the stored form: they have to come back as null
        // and not be dropped.
        row("SUPPLIER_CREATED",
            R"({"clientSupplierId":"s-1","name":"Grossiste","phone":"+237690000002","address":null,"notes":null})",
            { "s-1", "", "" });
        row("SUPPLIER_UPDATED",
            R"({"supplierId":"s-1","name":"Grossiste","phone":"+237690000002","address":"Akwa","notes":null})",
            { "s-1", "", "" });
        row("SUPPLIER_DEACTIVATED", R"({"supplierId":"s-1"})", { "s-1", "", "" });
        row("SUPPLIER_ORDER_CREATED",
            R"({"clientOrderId":"c-1","supplierId":"s-1","lines":[{"productId":"p-1","quantity":10,"unitCost":400}],"note":"Urgent"})",
            { "s-1", "c-1", "" });
        // Here the opposite holds: this order has no note and its line no unitCost, and neither
        // key may appear when it is written back.
        row("SUPPLIER_ORDER_UPDATED", R"({"orderId":"c-1","lines":[{"productId":"p-1","quantity":12}]})",
            { "", "c-1", "" });
        row("SUPPLIER_ORDER_CANCELLED", R"({"orderId":"c-1"})", { "", "c-1", "" });
        // An orderId stored as null stays null in the JSON but names no order, so its place in the
        // list is empty.
        row("SUPPLIER_INVOICE_CREATED",
            R"({"clientInvoiceId":"f-1","supplierId":"s-1","orderId":null,"amount":25000,"dueDate":"2027-01-15"})",
            { "s-1", "", "f-1" });
        row("SUPPLIER_INVOICE_CANCELLED", R"({"invoiceId":"f-1"})", { "", "", "f-1" });
        row("SUPPLIER_PAYMENT_RECORDED", R"({"invoiceId":"f-1","clientPaymentId":"r-1","method":"CASH","amount":5000})",
            { "", "", "f-1" });
    }
    void eachStoredFormWritesBackAsStored()
    {
        QFETCH(QString, type);
        QFETCH(QByteArray, payload);
        QFETCH(QStringList, named);
        PendingOperation operation;
        operation.operationType = type;
        operation.payload = QJsonDocument::fromJson(payload).object();
        QJsonObject written;
        // Payments have no check of their own and take the final branch. A new operation type
        // added to the table needs a branch before it, or it would be read as a payment.
        if (supplierCreatedPayload.holds(operation))
            written = supplierCreatedPayload.read(operation).toJson();
        else if (supplierUpdatedPayload.holds(operation))
            written = supplierUpdatedPayload.read(operation).toJson();
        else if (supplierDeactivatedPayload.holds(operation))
            written = supplierDeactivatedPayload.read(operation).toJson();
        else if (supplierOrderCreatedPayload.holds(operation))
            written = supplierOrderCreatedPayload.read(operation).toJson();
        else if (supplierOrderUpdatedPayload.holds(operation))
            written = supplierOrderUpdatedPayload.read(operation).toJson();
        else if (supplierOrderCancelledPayload.holds(operation))
            written = supplierOrderCancelledPayload.read(operation).toJson();
        else if (supplierInvoiceCreatedPayload.holds(operation))
            written = supplierInvoiceCreatedPayload.read(operation).toJson();
        else if (supplierInvoiceCancelledPayload.holds(operation))
            written = supplierInvoiceCancelledPayload.read(operation).toJson();
        else
            written = supplierPaymentRecordedPayload.read(operation).toJson();
        // JSON objects compare by keys and values, so the order of the keys in the stored text
        // does not matter.
        QCOMPARE(written, operation.payload);

        const SupplierRecordsNamed n = supplierRecordsNamed(operation);
        // A record may be named by its client id or by its plain id, depending on the operation.
        // The client id is taken when there is one: SUPPLIER_CREATED fills the first with "s-1",
        // SUPPLIER_UPDATED the second, and both give "s-1".
        const auto first = [](const QString& a, const QString& b) { return a.isEmpty() ? b : a; };
        QCOMPARE((QStringList { first(n.clientSupplierId, n.supplierId), first(n.clientOrderId, n.orderId),
                     first(n.clientInvoiceId, n.invoiceId) }),
            named);
    }

    void whatIsSentAtARecordsAddressLeavesTheRecordOut()
    {
        // The invoice id "f-1" is left out of the body, while the payment's own id "r-1" stays in
        // it.
        QCOMPARE((SupplierPaymentPayload { "f-1", "r-1", "CASH", 5000 }.sentBody()),
            (QJsonObject { { "clientPaymentId", "r-1" }, { "method", "CASH" }, { "amount", 5000 } }));
        // The supplier id is left out in the same way. An address or note without a value is sent
        // as null rather than omitted.
        QCOMPARE((SupplierUpdatedPayload { "s-1", "Grossiste", "+237", std::nullopt, std::nullopt }.sentBody()),
            (QJsonObject { { "name", "Grossiste" }, { "phone", "+237" }, { "address", QJsonValue() },
                { "notes", QJsonValue() } }));
    }
};

QUARNET_GUILESS_TEST(TestSupplierPayloads)

} // namespace tst_supplier_payloads

#include "tst_supplier_payloads.moc"
