/*
 * Checks that recurring-expense rules are listed with a snapshot on the device, that pausing one
 * needs the server, and that an accepted pause drops the snapshot. The second test looks at the
 * body of an update. Both open a temporary database first, then take the repository from a
 * container whose server and connectivity are under the test's control.
 */
#include "core/local_db/local_database.h"
#include "features/expense/data/expense_providers.h"
#include "temporary_database.h"
#include "test_container.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QJsonArray>
#include <QTest>

namespace tst_recurring_expense_repository {

namespace {

// Leaves out currency and active, so the reader has to fill in XAF and true; dayOfMonth comes as
// 2.0 and must still read as the integer 2.
QJsonObject rule(const QString& id)
{
    return { { "id", id }, { "category", "LOYER" }, { "amount", 1500.5 }, { "dayOfMonth", 2.0 },
        { "nextDueOn", "2026-04-02" } };
}

const QString base = "/api/shops/shop-1/recurring-expenses";

} // namespace

class TestRecurringExpenseRepository : public QObject
{
    Q_OBJECT
private slots:
    void offlineWritesSendNothingAndAcceptedWritesForgetTheList()
    {
        TemporaryDatabase db;
        db.open();
        TestContainer t;
        RecurringExpenseRepository& repo = t.container.read(recurringExpenseRepositoryProvider);
        t.server.on("GET", base, FakeResponse::json(QJsonArray { rule("r1") }));
        const QList<RecurringExpense> rules = await(repo.list("shop-1"));
        QCOMPARE(rules.first().dayOfMonth, 2);
        QCOMPARE(rules.first().currency, "XAF");
        QVERIFY(rules.first().active);

        t.connectivity.setOnline(false);
        QCOMPARE(messageOf(failureOf(repo.setActive("shop-1", "r1", false))),
            "Hors ligne : impossible de mettre cette dépense en pause.");
        QCOMPARE(t.server.count("POST", base + "/r1/pause"), 0);
        QCOMPARE(await(repo.list("shop-1")).size(), 1); // the snapshot stays

        t.connectivity.setOnline(true);
        QJsonObject paused = rule("r1");
        paused.insert("active", false);
        t.server.on("POST", base + "/r1/pause", FakeResponse::json(paused));
        QVERIFY(!await(repo.setActive("shop-1", "r1", false)).active);
        t.connectivity.setOnline(false);
        // The list kept from the first read would still show r1 as active. The accepted pause has
        // removed it, so an offline read now fails instead of showing an outdated rule.
        QCOMPARE(messageOf(failureOf(repo.list("shop-1"))),
            "Hors ligne : les dépenses récurrentes n’ont pas encore été chargées sur ce téléphone. Ouvrez cet écran "
            "une fois avec du réseau.");
    }

    void bodyLeavesOutWhatIsNotGiven()
    {
        TemporaryDatabase db;
        db.open();
        TestContainer t;
        RecurringExpenseRepository& repo = t.container.read(recurringExpenseRepositoryProvider);
        t.server.on("PUT", base + "/r1", FakeResponse::json(rule("r1")));
        // The absent value and the text of three spaces are both left out of the body. The
        // comparison takes the whole object, so an extra key fails it, even one set to null.
        await(repo.update("shop-1", "r1", "LOYER", 1500.5, 31, std::nullopt, "   "));
        const QJsonObject body = t.server.requestsTo("PUT", base + "/r1").first().json().toObject();
        QCOMPARE(body, (QJsonObject { { "category", "LOYER" }, { "amount", 1500.5 }, { "dayOfMonth", 31 } }));
    }
};

QUARNET_TEST(TestRecurringExpenseRepository)

} // namespace tst_recurring_expense_repository

#include "tst_recurring_expense_repository.moc"
