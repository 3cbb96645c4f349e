/*
 * Runs the receivables screen against a scripted server and a local database, and checks what it
 * shows when the figures come from the server, from a stored copy or from customer rows alone. A
 * test builds the Fixture, scripts the answer for the receivables route, then calls open(), which
 * shows the screen and by default waits for chargementTermine. Answers have to be scripted before
 * open() or before the click on the refresh button, since those start the read. The checks then
 * look at the screen's data() and at widgets found by object name.
 */
#include "boutique_de_test.h"
#include "core/formatting/money_format.h"
#include "core/local_db/local_database.h"
#include "core/providers/core_providers.h"
#include "features/customer/data/customer_providers.h"
#include "features/customer/presentation/receivables_screen.h"
#include "queued_sales.h"
#include "screen_test.h"
#include "shared/widgets/stale_data_banner.h"
#include "signed_in_fixture.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace tst_receivables_screen {

namespace {

const QString path = QStringLiteral("/api/shops/shop-1/customers/receivables");

// The overdue age and the last reminder date follow from the other arguments: an overdue of 3000
// gives 12 days, an overdue of 0 gives null, and with no reminders the date is null too. The card
// test expects that 12 back in its text.
QJsonObject debtorJson(
    const QString& id, const QString& name, double balance, double overdue, const QString& risk, int reminders = 0)
{
    return { { "customerId", id }, { "name", name }, { "phone", "690123456" }, { "balance", balance },
        { "overdue", overdue }, { "oldestOverdueDays", overdue > 0 ? QJsonValue(12) : QJsonValue() }, { "risk", risk },
        { "remindersSent", reminders },
        { "lastRemindedAt", reminders > 0 ? QJsonValue("2026-02-20T10:00:00Z") : QJsonValue() } };
}

// Overdue is fixed at 3000 and the CURRENT bucket takes the rest, so a total of 5000 leaves 2000
// there. customersOwing follows the debtor list, but customersOverdue, atRisk and the bucket
// counts are constants that do not move with it.
QJsonObject receivablesJson(double total, const QJsonArray& debtors)
{
    return { { "currency", "XAF" }, { "totalOwed", total }, { "overdue", 3000 }, { "atRisk", 1000 },
        { "collectedLast30Days", 7000 }, { "customersOwing", debtors.size() }, { "customersOverdue", 1 },
        { "aging",
            QJsonArray { QJsonObject { { "bucket", "CURRENT" }, { "amount", total - 3000 }, { "customers", 1 } },
                QJsonObject { { "bucket", "UP_TO_30" }, { "amount", 3000 }, { "customers", 1 } },
                QJsonObject { { "bucket", "OVER_90" }, { "amount", 0 }, { "customers", 0 } } } },
        { "customers", debtors } };
}

// The base class is built first, so its clock exists when the harness takes it. The QPointer turns
// null if the screen is destroyed.
struct Fixture : SignedInFixture
{
    ScreenHarness harness { QSize(1280, 720), t.clock };
    LocalDatabase* db;
    QPointer<ReceivablesScreen> screen;

    explicit Fixture(bool online = true) : SignedInFixture(online)
    {
        db = &database.open();
        connaitreLesBoutiques(*db, { "shop-1" });
        // A written reminder starts a refresh of the payment accounts; this answer lets it finish
        // with none.
        t.server.on("GET", "/api/shops/shop-1/mobile-payment-accounts", FakeResponse::json(QJsonArray {}));
    }
    // Passing false lets a test look at the screen before the server has answered.
    void open(bool waitForTheServer = true)
    {
        screen = new ReceivablesScreen(t.container, boutiqueDeTest());
        // Watched before the screen is shown, because the load may end during show(); a spy made
        // later would miss that signal and the wait would run to its ceiling.
        QSignalSpy loaded(screen.data(), &ReceivablesScreen::chargementTermine);
        harness.show(screen);
        if (waitForTheServer)
            QVERIFY(!loaded.isEmpty() || loaded.wait(quarnetWaitCeilingMs));
        harness.settle();
    }
};

} // namespace

class TestReceivablesScreen : public QObject
{
    Q_OBJECT
private slots:
    void thePhoneCopyShowsFirstAndNeverOverTheServerAnswer()
    {
        Fixture f;
        f.t.server.on(
            "GET", path, FakeResponse::json(receivablesJson(5000, { debtorJson("c1", "Rose", 5000, 3000, "MEDIUM") })));
        // This first read leaves 5000 as the phone's copy, which the screen must show before the
        // second answer arrives.
        await(f.t.container.read(customerRepositoryProvider).getReceivables("shop-1"));
        // The 400 ms delay leaves time to see 5000; an immediate 9000 could replace it before the
        // check.
        f.t.server.on("GET", path,
            FakeResponse::json(receivablesJson(9000, { debtorJson("c2", "Paul", 9000, 3000, "HIGH") })).delayed(400));
        f.open(false);
        QTRY_VERIFY(f.screen->data().has_value());
        QCOMPARE(f.screen->data()->totalOwed, 5000.0);
        QTRY_COMPARE(f.screen->data()->totalOwed, 9000.0);
        // A sending pass re-reads the phone's copy, which now is the server's answer just stored.
        prevenirLesEcrans(f.t.container);
        // Comparing at once could pass before the re-read had done anything.
        QVERIFY(waitUntilQuiet());
        QCOMPARE(f.screen->data()->totalOwed, 9000.0);

        // A failed read later never takes the figures away.
        f.t.server.on("GET", path, FakeResponse::dropped());
        QSignalSpy loaded(f.screen.data(), &ReceivablesScreen::chargementTermine);
        f.harness.click("actualiser");
        QVERIFY(!loaded.isEmpty() || loaded.wait(quarnetWaitCeilingMs));
        QCOMPARE(f.screen->data()->totalOwed, 9000.0);
        QVERIFY(!f.harness.shows("Hors ligne — impossible de charger l'argent dehors."));
    }

    // Offline and with no stored answer, the screen works its figures out from the customer rows.
    // These give debts and overdue amounts but not risk, recent collections or ageing, so those
    // parts are absent and a notice says the figures are partial.
    void partialFiguresShowOneCardAndNoAgeing()
    {
        Fixture f(false);
        const auto store = [&f](const QString& id, double balance, double overdue) {
            QJsonObject json = QJsonObject { { "id", id }, { "shopId", "shop-1" },
                { "name", QString("Client %1").arg(id) }, { "phone", "690123456" },
                { "createdAt", "2026-01-10T08:00:00Z" }, { "balanceCurrency", "XAF" }, { "active", true } };
            json.insert("balance", balance);
            json.insert("overdueAmount", overdue);
            // The row comes from Customer itself, so its columns follow the model and not a list
            // kept here.
            QVariantMap row = Customer::fromJson(json).toRow();
            row.insert("pending_sync", 0);
            await(f.db->insert("customers", row, ConflictRule::Replace));
        };
        store("c1", 4000, 4000);
        store("c2", 1500, 0);
        f.open();
        QVERIFY(f.screen->data()->depuisLeTelephone);
        QVERIFY(f.harness.find("notice-partielle"));
        QVERIFY(f.harness.find("kpi-en-retard"));
        QVERIFY(!f.harness.find("kpi-a-risque"));
        QVERIFY(!f.harness.find("rentre-30-jours"));
        QVERIFY(!f.harness.find("depuis-quand"));
        QVERIFY(!f.screen->findChild<StaleDataBanner*>());
        // c1 owes 4000, all of it overdue, and still counts as 0 at risk, because no risk level
        // was stored with the rows.
        QVERIFY(f.harness.shows("À risque (0)"));
    }

    void cardsFollowTheFilterAndAReminderMarksTheDebtorToday()
    {
        Fixture f;
        // Rose starts with one reminder dated 20 February, so a later text with today and 2 has to
        // come from the click.
        f.t.server.on("GET", path,
            FakeResponse::json(receivablesJson(
                6000, { debtorJson("c1", "Rose", 3000, 3000, "HIGH", 1), debtorJson("c2", "Paul", 3000, 0, "LOW") })));
        f.open();
        // Searched inside the card, because the same label name is used again for other debtors.
        auto* debt = f.screen->findChild<QWidget*>("debiteur-c1")->findChild<QLabel*>("ligne-dette");
        QCOMPARE(debt->text(), "Doit " + formatMoneyForDocument(3000, "XAF"));
        QCOMPARE(f.screen->findChild<QWidget*>("debiteur-c1")->findChild<QLabel*>("ligne-retard")->text(),
            QString("En retard depuis 12 jours"));

        QVERIFY(f.harness.click("filtre-en-retard"));
        f.harness.settle();
        QVERIFY(f.harness.find("debiteur-c1"));
        QVERIFY(!f.harness.find("debiteur-c2"));

        auto* whatsapp = f.screen->findChild<QWidget*>("debiteur-c1")->findChild<QAbstractButton*>("relance-whatsapp");
        whatsapp->click();
        // The count may rise after click() has returned, hence the retry: 1 from the server plus
        // the new one.
        QTRY_COMPARE(f.screen->data()->customers.first().remindersSent, 2);
        f.harness.settle();
        // The label is looked up again, since the update may have rebuilt the cards.
        auto* line = f.screen->findChild<QWidget*>("debiteur-c1")->findChild<QLabel*>("ligne-relance");
        QCOMPARE(line->text(), QString("Relancé aujourd'hui (2 fois)"));
        QCOMPARE(f.screen->filter(), ReceivablesScreen::Filter::overdue);
        // Still the single read made by open(): the reminder was applied to the data already held,
        // without asking the server again.
        QCOMPARE(f.t.server.requestsTo("GET", path).size(), 1);
    }

    void anEmptyCategoryAndNobodyOwingSaySo()
    {
        Fixture f;
        f.t.server.on(
            "GET", path, FakeResponse::json(receivablesJson(3000, { debtorJson("c2", "Paul", 3000, 0, "LOW") })));
        f.open();
        // Paul is LOW, so this filter matches nobody although someone owes money. That case has
        // its own message, distinct from the one for an empty list.
        f.harness.click("filtre-a-risque");
        f.harness.settle();
        QVERIFY(f.harness.shows("Aucun client dans cette catégorie."));

        // This answer still holds 3000 in an ageing bucket, so the ageing part is hidden because
        // nobody owes, not for want of buckets.
        f.t.server.on("GET", path, FakeResponse::json(receivablesJson(0, {})));
        QSignalSpy loaded(f.screen.data(), &ReceivablesScreen::chargementTermine);
        f.harness.click("actualiser");
        QVERIFY(!loaded.isEmpty() || loaded.wait(quarnetWaitCeilingMs));
        f.harness.settle();
        QVERIFY(f.harness.shows("Aucun client ne vous doit d'argent."));
        QVERIFY(!f.harness.find("depuis-quand"));
        QVERIFY(!f.harness.find("filtre-tous"));
    }

    void ageingWeightsKeepSmallBucketsVisible()
    {
        const QList<ReceivableAging> aging { { AgingBucket::current, 998.9 }, { AgingBucket::upTo30, 1.1 },
            { AgingBucket::from31To60, 0 } };
        // 998.9 rounds to 999. 1.1 would round to 1 but is raised to 8 so that it can still be
        // seen, and the bucket at 0 is dropped, which leaves two weights.
        const auto weights = ReceivablesScreen::poidsDuVieillissement(aging);
        QCOMPARE(weights.size(), 2);
        QCOMPARE(weights[0].second, 999);
        QCOMPARE(weights[1].second, 8);
        // When the amounts are all zero no weight is left and the list is empty.
        QVERIFY(ReceivablesScreen::poidsDuVieillissement({ { AgingBucket::current, 0 } }).isEmpty());
    }
};

QUARNET_TEST(TestReceivablesScreen)

} // namespace tst_receivables_screen

#include "tst_receivables_screen.moc"
