/*
 * Checks how supplier records are read from the server's JSON, written to local database rows and
 * read back. The fixtures orderJson() and invoiceJson() hold complete records; a test removes or
 * replaces one key to see whether the record falls back to a default or throws ArgumentError. The
 * round trips go from JSON to record to row to record and compare the two records as wholes, so a
 * field lost on the way to the row or back shows as a difference. Smaller tests cover the settled
 * rule of an order line, copying with changes, the phone key and the payment method labels. No
 * screen, server or database is involved.
 */
#include "features/supplier/domain/fournisseur_autre_boutique.h"
#include "features/supplier/domain/supplier.h"
#include "features/supplier/domain/supplier_detail.h"
#include "features/supplier/domain/supplier_invoice.h"
#include "features/supplier/domain/supplier_labels.h"
#include "features/supplier/domain/supplier_order.h"
#include "platform/errors/app_errors.h"
#include "test_registry.h"

#include <QJsonArray>
#include <QTest>

namespace tst_supplier_records {

namespace {

// The two lines differ on purpose: the first has a cost and received and damaged quantities, the
// second leaves them out to exercise the defaults. The ordered total is 10 x 1500.5 = 15005,
// marked partial because the second line has no cost to add. The 250 milliseconds in createdAt
// must survive the trip through the row.
QJsonObject orderJson()
{
    return QJsonObject {
        { "id", "o1" },
        { "clientOrderId", "c-o1" },
        { "documentNumber", "BC-0001" },
        { "shopId", "s1" },
        { "supplierId", "sup-1" },
        { "lines",
            QJsonArray {
                QJsonObject { { "productId", "p1" }, { "productName", "Riz" }, { "quantity", 10 },
                    { "unitCost", 1500.5 }, { "unitCostCurrency", "XAF" }, { "receivedQuantity", 4 },
                    { "damagedQuantity", 1 } },
                QJsonObject { { "productId", "p2" }, { "productName", "Savon" }, { "quantity", 3 } },
            } },
        { "note", "Urgent" },
        { "status", "PARTIALLY_RECEIVED" },
        { "createdAt", "2026-03-01T08:30:00.250Z" },
        { "orderedTotal", 15005 },
        { "orderedTotalCurrency", "XAF" },
        { "orderedTotalIsPartial", true },
        { "invoicedTotal", 5000 },
        { "invoicedTotalCurrency", "XAF" },
    };
}

// The amounts agree with each other: 1000 less the 400 paid in cash leaves 600 due, so settled is
// false. There is no clientInvoiceId and no cancelled key, and the tests count on both being
// absent.
QJsonObject invoiceJson()
{
    return QJsonObject { { "id", "f1" }, { "shopId", "s1" }, { "supplierId", "sup-1" }, { "amount", 1000 },
        { "currency", "XAF" }, { "amountPaid", 400 }, { "amountDue", 600 }, { "settled", false },
        { "dueDate", "2026-04-15" }, { "createdAt", "2026-03-01T08:00:00Z" },
        { "payments",
            QJsonArray { QJsonObject { { "method", "CASH" }, { "amount", 400 }, { "currency", "XAF" },
                { "recordedAt", "2026-03-01T09:00:00Z" } } } } };
}

} // namespace

class TestSupplierRecords : public QObject
{
    Q_OBJECT
private slots:
    // The server may send the client identifier as null, as for the supplier here, or leave the
    // key out, as for the order and the invoice. In each case the record's own id takes its place.
    void serverRecordsWithoutClientIdentifierTakeTheirId()
    {
        const Supplier supplier
            = Supplier::fromJson(QJsonObject { { "id", "sup-1" }, { "clientSupplierId", QJsonValue::Null },
                { "shopId", "s1" }, { "name", "CAMI" }, { "phone", "699" }, { "createdAt", "2026-03-01T08:00:00Z" } });
        QCOMPARE(supplier.clientSupplierId, QString("sup-1"));
        // The JSON has no active key, and a supplier without one counts as active.
        QVERIFY(supplier.active);
        QJsonObject order = orderJson();
        order.remove("clientOrderId");
        QCOMPARE(SupplierOrder::fromJson(order).clientOrderId, QString("o1"));
        QCOMPARE(SupplierInvoice::fromJson(invoiceJson()).clientInvoiceId, QString("f1"));
    }

    // Qt Test calls the function ending in _data first, then runs the test of the same name once
    // per row, QFETCH reading that row's values.
    void supplierActiveFlagOfARow_data()
    {
        QTest::addColumn<QVariant>("active");
        QTest::addColumn<bool>("expected");
        // A null column reads as active; only the stored 0 makes the supplier inactive here.
        QTest::newRow("null") << QVariant() << true;
        QTest::newRow("1") << QVariant(1) << true;
        QTest::newRow("0") << QVariant(0) << false;
    }
    void supplierActiveFlagOfARow()
    {
        QFETCH(QVariant, active);
        QFETCH(bool, expected);
        Supplier written;
        written.clientSupplierId = "c1";
        written.shopId = "s1";
        written.name = "CAMI";
        written.phone = "699";
        written.createdAt = QDateTime(QDate(2026, 3, 1), QTime(8, 0));
        // The row is made by toRow() so that its other columns are valid, then its active value
        // alone is replaced by the one under test.
        SqlRow row = written.toRow();
        row.insert("active", active);
        QCOMPARE(Supplier::fromRow(row).active, expected);
        QCOMPARE(Supplier::fromRow(written.toRow()), written);
    }

    void orderReadBackFromItsRowEqualsTheOrderWritten()
    {
        const SupplierOrder order = SupplierOrder::fromJson(orderJson());
        QCOMPARE(order.lines.size(), 2);
        // A line without receivedQuantity reads as 0 received, whereas a missing unitCost stays
        // empty rather than becoming a cost of zero.
        QCOMPARE(order.lines[1].receivedQuantity, 0.0);
        QVERIFY(!order.lines[1].unitCost);
        QCOMPARE(SupplierOrder::fromRow(order.toRow()), order);
    }

    void invoiceReadBackFromItsRowEqualsTheInvoiceWritten()
    {
        const SupplierInvoice invoice = SupplierInvoice::fromJson(invoiceJson());
        // A missing cancelled key means not cancelled.
        QVERIFY(!invoice.cancelled);
        // A bare day is local midnight of that day, kept as such.
        QCOMPARE(*invoice.dueDate, QDateTime(QDate(2026, 4, 15), QTime(0, 0)));
        // The row holds local time with milliseconds and no zone suffix, so the due day stays the
        // 15th when read back.
        QCOMPARE(invoice.toRow().value("due_date").toString(), QString("2026-04-15T00:00:00.000"));
        QCOMPARE(SupplierInvoice::fromRow(invoice.toRow()), invoice);
    }

    // settled is required and its absence throws, while a missing payments key only gives an empty
    // list. The JSON is rebuilt between the two cases so that each one lacks a single key.
    void invoiceWithoutSettledFails()
    {
        QJsonObject json = invoiceJson();
        json.remove("settled");
        QVERIFY_THROWS_EXCEPTION(ArgumentError, SupplierInvoice::fromJson(json));
        json = invoiceJson();
        json.remove("payments");
        QVERIFY(SupplierInvoice::fromJson(json).payments.isEmpty());
    }

    void lineIsSettled_data()
    {
        QTest::addColumn<double>("received");
        QTest::addColumn<double>("damaged");
        QTest::addColumn<bool>("settled");
        // Damaged units do not hold a line open: 10 received of 10 ordered is settled even with 3
        // damaged. Receiving more than was ordered settles it too.
        QTest::newRow("10/10") << 10.0 << 3.0 << true;
        QTest::newRow("10/12") << 12.0 << 0.0 << true;
        // Damaged units are not added to the received ones either: 9.5 + 0.5 would make 10, yet
        // the line stays open.
        QTest::newRow("10/9.5") << 9.5 << 0.5 << false;
    }
    void lineIsSettled()
    {
        QFETCH(double, received);
        QFETCH(double, damaged);
        QFETCH(bool, settled);
        SupplierOrderLine line;
        line.quantity = 10;
        line.receivedQuantity = received;
        line.damagedQuantity = damaged;
        QCOMPARE(line.isSettled(), settled);
    }

    void invoiceCopyKeepsWhatIsNotGiven()
    {
        SupplierInvoice invoice = SupplierInvoice::fromJson(invoiceJson());
        // The JSON carries no settledAt, so it is set by hand to give the copy a value that it
        // could lose.
        invoice.settledAt = QDateTime(QDate(2026, 3, 5), QTime(10, 0));
        SupplierInvoice::Changes changes;
        changes.cancelled = true;
        const SupplierInvoice copy = invoice.copyWith(changes);
        QVERIFY(copy.cancelled);
        QCOMPARE(copy.amountDue, 600.0);
        QCOMPARE(copy.settledAt, invoice.settledAt);
    }

    void otherShopSupplierAndPhoneKey()
    {
        const FournisseurAutreBoutique other = FournisseurAutreBoutique::fromJson(
            QJsonObject { { "supplierId", "x" }, { "shopId", "s2" }, { "name", "CAMI" }, { "phone", "699" } });
        QCOMPARE(other.shopName, QString());
        // shopName may be missing and then reads as empty, but shopId may not: without it, reading
        // throws.
        QVERIFY_THROWS_EXCEPTION(ArgumentError,
            FournisseurAutreBoutique::fromJson(
                QJsonObject { { "supplierId", "x" }, { "name", "CAMI" }, { "phone", "699" } }));
        // Dots, dashes, blanks and tabs are dropped, so the same number typed in different ways
        // gives one key.
        QCOMPARE(cleTelephoneFournisseur("6.90-12 34\t56"), QString("690123456"));
    }

    // A supplier is paid the ways money leaves the shop, the till's cash first; an unlisted code stays itself.
    void supplierPaymentMethodsAreTheWaysMoneyLeavesTheShop()
    {
        QStringList codes;
        for (const auto& [code, label] : supplierPaymentMethodLabels())
            codes << code;
        QCOMPARE(codes,
            (QStringList { "CASH", "CASH_OUTSIDE_REGISTER", "MOBILE_MONEY", "ORANGE_MONEY", "CARD", "BANK_TRANSFER" }));
        // The addresses are compared, not the contents: both functions must return the same list
        // object, so the two lists cannot drift apart.
        QCOMPARE(&supplierPaymentMethodLabels(), &modesDeVersement());
        QCOMPARE(libelleDe(supplierPaymentMethodLabels(), "CASH_OUTSIDE_REGISTER"),
            QStringLiteral("Espèces — hors caisse du jour"));
        QCOMPARE(libelleDe(supplierPaymentMethodLabels(), "CHEQUE"), QStringLiteral("CHEQUE"));
    }

    void detailNeedsItsSupplier()
    {
        // A detail without its supplier throws, even with the balance present. Orders may be
        // missing and then give an empty list.
        QVERIFY_THROWS_EXCEPTION(
            ArgumentError, SupplierDetail::fromJson(QJsonObject { { "balance", 0 }, { "balanceCurrency", "XAF" } }));
        const SupplierDetail detail = SupplierDetail::fromJson(
            QJsonObject { { "supplier",
                              QJsonObject { { "id", "sup-1" }, { "shopId", "s1" }, { "name", "CAMI" },
                                  { "phone", "699" }, { "createdAt", "2026-03-01T08:00:00Z" } } },
                { "balance", 600 }, { "balanceCurrency", "XAF" }, { "invoices", QJsonArray { invoiceJson() } } });
        QVERIFY(detail.orders.isEmpty());
        QCOMPARE(detail.invoices.size(), 1);
        QVERIFY(!detail.depuisLeTelephone);
    }
};

QUARNET_GUILESS_TEST(TestSupplierRecords)

} // namespace tst_supplier_records

#include "tst_supplier_records.moc"
