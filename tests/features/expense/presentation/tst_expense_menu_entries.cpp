/*
 * Checks the one-line detail that the operation descriptions give for a queued expense, with a
 * whole, damaged or incomplete payload. Each data row holds raw JSON and the text expected from
 * it. The test parses that JSON into a pending operation, registers the expense entries in a test
 * container and asks the descriptions provider for the detail. Category and amount are read apart,
 * so losing one must leave the other on the line.
 */
#include "core/formatting/money_format.h"
#include "core/providers/core_providers.h"
#include "features/expense/presentation/expense_menu_entries.h"
#include "shared/sync/operation_descriptions.h"
#include "test_container.h"
#include "test_registry.h"

#include <QJsonDocument>
#include <QTest>

// The line an unsent expense has on the pending operations' screen, as the application registers it: each value
// read on its own, so that a damaged one never takes the whole line away.
namespace tst_expense_menu_entries {

class TestExpenseMenuEntries : public QObject
{
    Q_OBJECT

private slots:
    void anUnsentExpenseIsDescribedPastDamage_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("detail");
        // The expected text goes through the same formatter as the application, so the rows hold
        // whatever separators or currency sign it writes.
        const QString amount = formatAmount(15000);
        QTest::newRow("amount as a number")
            << QByteArray(R"({"category":"LOYER","amount":15000})") << QString("Loyer — " + amount);
        QTest::newRow("amount as a text")
            << QByteArray(R"({"category":"LOYER","amount":"15000"})") << QString("Loyer — " + amount);
        QTest::newRow("amount as a word") << QByteArray(R"({"category":"LOYER","amount":"beaucoup"})") << "Loyer";
        // No amount rather than 0.
        QTest::newRow("amount stored null") << QByteArray(R"({"category":"TRANSPORT","amount":null})") << "Transport";
        QTest::newRow("amount left out") << QByteArray(R"({"category":"TRANSPORT"})") << "Transport";
        // A code without a label is shown as it stands, so EAU appears where LOYER would become
        // Loyer.
        QTest::newRow("category outside the table")
            << QByteArray(R"({"category":"EAU","amount":15000})") << QString("EAU — " + amount);
        // With the category unreadable, the amount stands alone, without the dash that would join
        // the two.
        QTest::newRow("category as a number") << QByteArray(R"({"category":4,"amount":15000})") << amount;
    }
    void anUnsentExpenseIsDescribedPastDamage()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QString, detail);
        TestContainer t;
        installerLesDepenses(t.container);
        PendingOperation operation;
        operation.operationType = "EXPENSE_RECORDED";
        operation.payload = QJsonDocument::fromJson(payload).object();
        // An absent detail becomes "(none)", which no row expects, so a missing entry fails with a
        // readable difference.
        QCOMPARE(t.container.read(descriptionsDOperationsProvider).detail(operation, {}).value_or("(none)"), detail);
    }
};

QUARNET_TEST(TestExpenseMenuEntries)

} // namespace tst_expense_menu_entries

#include "tst_expense_menu_entries.moc"
