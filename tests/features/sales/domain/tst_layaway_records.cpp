/*
 * Checks how a layaway is read from the server's JSON and how its amounts behave once instalments
 * still queued on the device are added. The JSON helpers build a layaway and its payments, queued
 * builds a pending instalment, and avecVersementsEnAttente brings the two together. The same path
 * is followed for the last instalment: the remaining amount is formatted, typed back through
 * lireMontantDeVersement, queued, and must leave nothing to pay. Status codes, refusals of
 * malformed JSON and the listing order of payments are covered as well.
 */
#include "core/formatting/money_format.h"
#include "features/sales/domain/layaway.h"
#include "platform/errors/app_errors.h"
#include "test_registry.h"

#include <QJsonArray>
#include <QTest>
#include <optional>
#include <variant>

namespace tst_layaway_records {

namespace {

QJsonObject paymentJson(const QString& id, double amount, const QString& at)
{
    return { { "id", id }, { "method", "CASH" }, { "amount", amount }, { "recordedAt", at } };
}

// Gives neither currency nor lines, which lets the defaults of Layaway::fromJson show.
QJsonObject layawayJson(const QJsonArray& payments)
{
    return { { "id", "lay-1" }, { "shopId", "shop-1" }, { "customerId", "cust-1" }, { "totalAmount", 10000 },
        { "payments", payments }, { "createdAt", "2026-02-10T09:00:00Z" } };
}

LayawayPayment queued(const QString& id, double amount)
{
    LayawayPayment p;
    p.id = id;
    p.method = "CASH";
    p.amount = amount;
    p.recordedAt = QDateTime::currentDateTime();
    p.pending = true;
    return p;
}

// The amount read from what was typed; nothing when it is refused.
std::optional<double> amountRead(const QString& text, double remaining, const QString& currency)
{
    // The variant holds a double when the amount is accepted and a text when it is refused; the
    // text is dropped here.
    const std::variant<double, QString> read = lireMontantDeVersement(text, remaining, currency);
    if (const double* amount = std::get_if<double>(&read))
        return *amount;
    return std::nullopt;
}

} // namespace

class TestLayawayRecords : public QObject
{
    Q_OBJECT
private slots:
    void statusCodes_data()
    {
        QTest::addColumn<QJsonValue>("code");
        QTest::addColumn<int>("status");
        QTest::newRow("handed over") << QJsonValue("HANDED_OVER") << int(LayawayStatus::handedOver);
        QTest::newRow("cancelled") << QJsonValue("CANCELLED") << int(LayawayStatus::cancelled);
        QTest::newRow("active") << QJsonValue("ACTIVE") << int(LayawayStatus::active);
        // A code that is not recognised reads as active instead of failing, and the match is
        // case-sensitive: "cancelled" is not CANCELLED.
        QTest::newRow("unknown") << QJsonValue("PAUSED") << int(LayawayStatus::active);
        QTest::newRow("lower case") << QJsonValue("cancelled") << int(LayawayStatus::active);
        // Undefined is what QJsonObject::value returns for an absent key.
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << int(LayawayStatus::active);
    }
    void statusCodes()
    {
        QFETCH(QJsonValue, code);
        QFETCH(int, status);
        QCOMPARE(int(layawayStatusFromCode(code)), status);
    }

    void readsDefaultsAndRefusesWhatIsMissing()
    {
        // Declared outside the macro, which wraps its expression in a block of its own; the
        // assigned value is still needed afterwards.
        Layaway l;
        QVERIFY_THROWS_NO_EXCEPTION(l = Layaway::fromJson(layawayJson({})));
        QCOMPARE(l.currency, QStringLiteral("XAF"));
        QVERIFY(l.lines.isEmpty());
        QCOMPARE(l.remainingAmount(), 10000.0);
        QJsonObject broken = layawayJson({});
        // A number sent as text is refused, not converted.
        broken.insert("totalAmount", "10000");
        QVERIFY_THROWS_EXCEPTION(ArgumentError, Layaway::fromJson(broken));
        // One incomplete payment is enough to refuse the whole layaway.
        QJsonObject badPayment = layawayJson({ QJsonObject { { "id", "p" } } });
        QVERIFY_THROWS_EXCEPTION(ArgumentError, Layaway::fromJson(badPayment));
    }

    void amountsCountQueuedInstalmentsOnceAndNeverGoBelowZero()
    {
        Layaway server;
        QVERIFY_THROWS_NO_EXCEPTION(
            server = Layaway::fromJson(layawayJson({ paymentJson("p-1", 6000, "2026-02-11T09:00:00Z") })));
        // The queued p-1 has the identifier of a payment already received, so it is skipped: 6000
        // + 5000 = 11000 paid on a total of 10000. What remains would be -1000 and is held at 0.
        const Layaway shown = server.avecVersementsEnAttente({ queued("p-1", 6000), queued("p-2", 5000) });
        QCOMPARE(shown.payments.size(), 2); // p-1 is already on the server
        QCOMPARE(shown.paidAmount(), 11000.0);
        QCOMPARE(shown.remainingAmount(), 0.0);
        QVERIFY(shown.fullyPaid());
        QVERIFY(shown.hasPendingPayments());
        // Queued instalments are not the server's: they never reach its JSON.
        QCOMPARE(shown.toJson().value("payments").toArray().size(), 1);
        Layaway again;
        QVERIFY_THROWS_NO_EXCEPTION(again = Layaway::fromJson(shown.toJson()));
        QCOMPARE(again.paidAmount(), 6000.0);
    }

    // 3 000 agreed, 1 000,10 and 999,95 paid: the 999,95 shown as left is accepted as typed, and the layaway
    // is then fully paid, whatever the binary noise of the sum.
    void theLastInstalmentTypedAsShownIsAccepted()
    {
        QJsonObject json = layawayJson({ paymentJson("p-1", 1000.10, "2026-02-11T09:00:00Z"),
            paymentJson("p-2", 999.95, "2026-02-12T09:00:00Z") });
        json.insert("totalAmount", 3000);
        Layaway twoPaid;
        QVERIFY_THROWS_NO_EXCEPTION(twoPaid = Layaway::fromJson(json));
        QCOMPARE(formatMoneyForDocument(twoPaid.remainingAmount(), "EUR"), "999,95 EUR");
        // The amount is typed with a decimal comma. The currency is passed by hand, since the
        // layaway itself fell back on XAF.
        const std::optional<double> last = amountRead(
            formatAmountForInput(twoPaid.remainingAmount()).replace('.', ','), twoPaid.remainingAmount(), "EUR");
        QVERIFY(last);
        // One centime over is refused, while the half centime tried next is accepted and brought
        // down to what remains.
        QVERIFY(!amountRead("999,96", twoPaid.remainingAmount(), "EUR"));
        // Half a centime over: 1,01 typed on 1,005 left records 1,005, never more than what remains.
        const std::optional<double> halfOver = amountRead("1,01", 1.005, "XAF");
        QVERIFY(halfOver);
        QCOMPARE(*halfOver, 1.005);
        const Layaway paid = twoPaid.avecVersementsEnAttente({ queued("p-3", *last) });
        // QCOMPARE compares doubles relatively, so against 0.0 it leaves no margin: the remainder
        // must be exactly zero, not a tiny residue of the sum.
        QCOMPARE(paid.remainingAmount(), 0.0);
        QVERIFY(paid.fullyPaid());
    }

    void equalInstantsAreListedByIdentifier()
    {
        Layaway l;
        // p-b comes before p-a in the JSON, so sorting by time alone could leave them that way.
        // p-0 has the smallest identifier yet comes last, because the identifier decides only
        // between equal instants.
        QVERIFY_THROWS_NO_EXCEPTION(
            l = Layaway::fromJson(layawayJson({ paymentJson("p-b", 1, "2026-02-11T09:00:00Z"),
                paymentJson("p-a", 1, "2026-02-11T09:00:00Z"), paymentJson("p-0", 1, "2026-02-12T09:00:00Z") })));
        QStringList ordered;
        for (const LayawayPayment& payment : l.paymentsChronologiques())
            ordered.append(payment.id);
        QCOMPARE(ordered, (QStringList { "p-a", "p-b", "p-0" }));
    }
};

QUARNET_GUILESS_TEST(TestLayawayRecords)

} // namespace tst_layaway_records

#include "tst_layaway_records.moc"
