/*
 * Exercises the customer and credit records as plain values, with no screen, server or database.
 * JSON builders and two short factories supply customers, credit sales and waiting repayments. The
 * tests then cover reading with defaults, the trip through a database row, wire codes, calendar
 * days, and the arithmetic that takes waiting repayments off debts. That arithmetic is checked
 * first on a sale list, then on a customer's detail and on the shop's receivables.
 */
#include "features/customer/domain/credit_records.h"
#include "features/customer/domain/customer.h"
#include "features/customer/domain/pending_repayments.h"
#include "test_registry.h"

#include <QJsonArray>
#include <QTest>

namespace tst_customer_records {

namespace {

QJsonObject customerJson()
{
    // Neither a photo flag nor an active flag is given, so the first test can see which defaults
    // the reader applies.
    return { { "id", "c1" }, { "shopId", "s1" }, { "name", "Rose" }, { "phone", "690000000" },
        { "createdAt", "2026-01-10T08:30:00Z" }, { "balance", 1000 }, { "overdueAmount", 200 }, { "nickname", "Maman" },
        { "type", "REVENDEUR" }, { "deactivatedAt", QJsonValue::Null } };
}

CreditSaleSummary vente(const QString& id, double due, std::optional<QDate> dueDate, int createdDay)
{
    // The same sum fills both amounts and the settled flag is false, so the sale starts with
    // nothing repaid.
    return { id, due, due, false, dueDate, QDateTime(QDate(2026, 2, createdDay), QTime(10, 0)) };
}

PendingRepayment remboursement(double amount, std::optional<QString> saleId = std::nullopt, int minute = 0)
{
    // Without a saleId the repayment goes over all the debts; with one it concerns that sale
    // alone. The minute lets a caller set repayments apart in time.
    return { amount, saleId, QDateTime(QDate(2026, 3, 2), QTime(9, minute)) };
}

} // namespace

class TestCustomerRecords : public QObject
{
    Q_OBJECT
private slots:
    void customerReadsDefaultsAndRoundTripsThroughARow()
    {
        const Customer c = Customer::fromJson(customerJson());
        QVERIFY(!c.hasPhoto);
        QVERIFY(c.active);
        QCOMPARE(c.displayName(), QString("Rose (Maman)"));
        const Customer back = Customer::fromRow(c.toRow());
        QCOMPARE(back.toJson(), c.toJson());
        QCOMPARE(back.createdAt, c.createdAt);
        // toRow leaves pending_sync out, so code that inserts a row has to add that column itself.
        QVERIFY(!c.toRow().contains("pending_sync"));

        // A row lacking these two columns must read like JSON lacking the keys: no photo, and
        // active.
        QVariantMap row = c.toRow();
        row.remove("has_photo");
        row.remove("active");
        const Customer fromBareRow = Customer::fromRow(row);
        QVERIFY(!fromBareRow.hasPhoto);
        QVERIFY(fromBareRow.active);

        // The phone has no default: reading a customer without one throws instead of giving a
        // half-filled record.
        QJsonObject missing = customerJson();
        missing.remove("phone");
        QVERIFY_THROWS_EXCEPTION(std::exception, Customer::fromJson(missing));
    }

    void copyWithBalanceAndLabels()
    {
        const Customer c = Customer::fromJson(customerJson());
        // Leaving out the second argument keeps the old overdue amount, 200, even with a balance
        // of 0. Passing 0.0 replaces it, so zero is not taken for "not given".
        QCOMPARE(c.copyWithBalance(0).overdueAmount, std::optional<double>(200));
        QCOMPARE(c.copyWithBalance(0, 0.0).overdueAmount, std::optional<double>(0));
        Customer sansSurnom = c;
        sansSurnom.nickname = QString();
        QCOMPARE(sansSurnom.displayName(), QString("Rose"));
        QCOMPARE(customerTypeLabel(std::nullopt), QString("Particulier"));
        QCOMPARE(customerTypeLabel(QString()), QString("Particulier"));
        QCOMPARE(customerTypeLabel(QString("ENTREPRISE")), QString("Entreprise"));
        // An unknown type code is shown as it came, while an absent or empty one reads as the
        // ordinary customer.
        QCOMPARE(customerTypeLabel(QString("GROSSISTE")), QString("GROSSISTE"));
    }

    void wireCodesAndCalendarDays()
    {
        QCOMPARE(agingBucketFromCode("FROM_31_TO_60"), AgingBucket::from31To60);
        // Codes that are unknown or absent fall back to the mildest value instead of failing.
        QCOMPARE(agingBucketFromCode("AUTRE"), AgingBucket::current);
        QCOMPARE(debtRiskFromCode(std::nullopt), DebtRisk::low);
        QCOMPARE(debtRiskFromCode(QString("MEDIUM")), DebtRisk::medium);

        // Days are counted by calendar date, not by elapsed hours. At 00:10, a reminder from 23:59
        // is 11 minutes old yet belongs to yesterday, and a purchase made at 23:50 is already one
        // day old.
        const QDateTime now(QDate(2026, 3, 2), QTime(0, 10));
        ReceivableDebtor d;
        d.lastRemindedAt = QDateTime(QDate(2026, 3, 1), QTime(23, 59));
        QVERIFY(!d.remindedToday(now));
        d.lastRemindedAt = QDateTime(QDate(2026, 3, 2), QTime(0, 1));
        QVERIFY(d.remindedToday(now));
        PurchaseSummary p;
        p.lastPurchaseAt = QDateTime(QDate(2026, 3, 1), QTime(23, 50));
        QCOMPARE(p.daysSinceLastPurchase(now), std::optional<int>(1));

        // No allocations are given, so the count of settled sales must be 0; likewise
        // remindersSent is 0 when its key is missing below.
        const GlobalRepaymentResult r = GlobalRepaymentResult::fromJson(
            { { "customerId", "c1" }, { "amountPaid", 5 }, { "remainingBalance", 0 }, { "currency", "XAF" } });
        QCOMPARE(r.settledCount(), 0);
        const DueReminder due = DueReminder::fromJson(
            { { "saleId", "s" }, { "customerId", "c" }, { "customerName", "R" }, { "customerPhone", "6" },
                { "amountDue", 10 }, { "currency", "XAF" }, { "dueDate", "2026-03-20" }, { "overdue", false } });
        QCOMPARE(*due.dueDate, QDate(2026, 3, 20));
        QCOMPARE(due.remindersSent, 0);
    }

    void repaymentsAreSpreadByDueDateThenAge()
    {
        const QList<CreditSaleSummary> history { vente("B", 4000, QDate(2026, 3, 10), 2),
            vente("C", 2000, std::nullopt, 1), vente("A", 3000, QDate(2026, 3, 1), 3) };
        // The 5000 goes first to A, due on 1 March: 3000 settles it. The remaining 2000 brings B,
        // due on 10 March, from 4000 to 2000. C has no due date and comes last, though it is the
        // oldest. The returned history keeps the input order, hence the indexes.
        const RemboursementsAppliques spread = applyPendingRepayments(history, { remboursement(5000) });
        QCOMPARE(spread.applied, 5000.0);
        QCOMPARE(spread.history.at(0).amountDue, 2000.0); // B
        QVERIFY(!spread.history.at(0).settled);
        QCOMPARE(spread.history.at(1).amountDue, 2000.0); // C untouched
        QCOMPARE(spread.history.at(2).amountDue, 0.0); // A
        QVERIFY(spread.history.at(2).settled);

        // The applied total stops at what is owed, 4000 + 2000 + 3000 = 9000. A repayment naming a
        // sale that is not in the history applies nothing.
        QCOMPARE(applyPendingRepayments(history, { remboursement(99999) }).applied, 9000.0);
        QCOMPARE(applyPendingRepayments(history, { remboursement(500, QString("Z")) }).applied, 0.0);
        // What a sale repayment pays beyond its sale is not carried over.
        QCOMPARE(applyPendingRepayments(history, { remboursement(3500, QString("A")) }).applied, 3000.0);
    }

    void settledWithinTheCreditTolerance_data()
    {
        QTest::addColumn<double>("left");
        QTest::addColumn<bool>("settled");
        QTest::newRow("0,004") << 0.004 << true;
        QTest::newRow("0,006") << 0.006 << false;
    }
    void settledWithinTheCreditTolerance()
    {
        QFETCH(double, left);
        QFETCH(bool, settled);
        const QList<CreditSaleSummary> history { vente("A", 1000, QDate(2026, 3, 1), 1) };
        // Paying 1000 - 0.004 leaves less than the tolerance and settles the sale; 1000 - 0.006
        // leaves too much and does not.
        QCOMPARE(applyPendingRepayments(history, { remboursement(1000 - left) }).history.first().settled, settled);
    }

    void detailAndReceivablesAreNettedOfPendingRepayments()
    {
        CustomerDetail detail;
        detail.customer = Customer::fromJson(customerJson());
        detail.balance = 1000;
        detail.creditHistory = { vente("A", 1000, QDate(2026, 3, 1), 1) };
        // Both copies of the balance, on the detail and on its customer, must go from 1000 to 700,
        // or two parts of a screen could disagree.
        const CustomerDetail net = detailAvecRemboursementsEnAttente(detail, { remboursement(300) });
        QCOMPARE(net.balance, 700.0);
        QCOMPARE(net.pendingRepaymentTotal, 300.0);
        QCOMPARE(net.customer.balance, std::optional<double>(700));
        // Only what was really applied is taken off: sale Z is not in the history, so the balance
        // stays at 1000.
        QCOMPARE(detailAvecRemboursementsEnAttente(detail, { remboursement(300, QString("Z")) }).balance, 1000.0);

        Receivables r;
        r.totalOwed = 1500;
        r.overdue = 1000;
        r.collectedLast30Days = 100;
        r.customersOwing = 2;
        r.customersOverdue = 1;
        r.aging = { { AgingBucket::upTo30, 1000 } };
        ReceivableDebtor paid;
        paid.customerId = "c1";
        paid.balance = 1000;
        paid.overdue = 1000;
        ReceivableDebtor other;
        other.customerId = "c2";
        other.balance = 500;
        r.customers = { paid, other };
        // c1's waiting 1000 clears its debt: one customer still owes, none is overdue, the total
        // owed is 1500 - 1000 = 500, and the sum collected is 100 + 1000 = 1100. The aging buckets
        // are left as they were.
        const Receivables after = r.avecRemboursementsEnAttente({ { "c1", 1000 } }, QDateTime::currentDateTime());
        QCOMPARE(after.customersOwing, 1);
        QCOMPARE(after.customersOverdue, 0);
        QCOMPARE(after.collectedLast30Days, 1100.0);
        QCOMPARE(after.totalOwed, 500.0);
        QCOMPARE(after.overdue, 0.0);
        QCOMPARE(after.aging.first().amount, 1000.0);
    }

    void repaymentAboveTheDebtIsRefused()
    {
        // nullopt means the amount is accepted. An excess of 0.004 passes as rounding; 0.006 is
        // refused with a message giving the debt.
        QCOMPARE(refusDeRemboursement(1000.004, 1000, "XAF"), std::nullopt);
        QCOMPARE(refusDeRemboursement(1000.006, 1000, "XAF"),
            std::optional<QString>(
                "Ce montant dépasse ce que le client doit (1 000 FCFA). Entrez un montant plus petit."));
    }
};

QUARNET_GUILESS_TEST(TestCustomerRecords)

} // namespace tst_customer_records

#include "tst_customer_records.moc"
