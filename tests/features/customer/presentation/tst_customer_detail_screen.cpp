/*
 * Drives the customer file screen against a fake server, a local database and a connectivity
 * switch. The fixture registers the server's answers, pushes the screen and waits for its load
 * signal; tests then click, type into the repayment dialog, and compare the visible text, the
 * requests received and the operations queued. Several tests change the server, the database or
 * the queue before opening, because the screen reads them as it loads. The last two tests need no
 * screen and check only the wording built from plain values.
 */
#include "boutique_de_test.h"
#include "client_de_test.h"
#include "core/formatting/money_format.h"
#include "core/local_db/local_database.h"
#include "core/sync/sync_queue_service.h"
#include "features/customer/data/customer_providers.h"
#include "features/customer/presentation/customer_detail_screen.h"
#include "features/customer/presentation/customer_menu_entries.h"
#include "features/sales/presentation/layaway_registration.h"
#include "features/shop/presentation/create_shop_screen.h"
#include "queued_sales.h"
#include "screen_test.h"
#include "shared/widgets/menu_principal.h"
#include "shared/widgets/navigator.h"
#include "signed_in_fixture.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace tst_customer_detail_screen {

namespace {

const QString base = QStringLiteral("/api/shops/shop-1/customers");
const QString saleRepayment = QStringLiteral("/api/shops/shop-1/sales/sale-1/credit-repayments");

// The balance is the one figure that varies between tests. No credit limit is given, so a test
// about limits has to add its own.
QJsonObject customerJson(double balance)
{
    return { { "id", "c1" }, { "shopId", "shop-1" }, { "name", "Rose" }, { "phone", "690123456" },
        { "createdAt", "2026-01-10T08:00:00Z" }, { "balance", balance }, { "overdueAmount", 0 },
        { "balanceCurrency", "XAF" }, { "active", true } };
}

QJsonObject layawayJson()
{
    return { { "id", "lay-1" }, { "shopId", "shop-1" }, { "customerId", "c1" }, { "customerName", "Rose" },
        { "currency", "XAF" }, { "totalAmount", 20000 }, { "createdAt", "2026-02-02T09:00:00Z" },
        { "payments",
            QJsonArray { QJsonObject { { "id", "p1" }, { "amount", 5000 }, { "method", "CASH" },
                { "recordedAt", "2026-02-02T10:00:00Z" } } } } };
}

// Rose owes 10 000 on sale-1 and pays a layaway of 20 000 (5 000 paid).
QJsonObject fileJson()
{
    // sale-1 is listed twice, as a credit sale and as a purchase. The same debt therefore has two
    // repayment buttons, rembourser-sale-1 and rembourser-achat-sale-1, and the tests expect them
    // to agree.
    return { { "customer", customerJson(10000) }, { "balance", 10000 }, { "balanceCurrency", "XAF" },
        { "creditHistory",
            QJsonArray { QJsonObject { { "saleId", "sale-1" }, { "creditAmount", 10000 }, { "amountDue", 10000 },
                { "settled", false }, { "dueDate", "2026-03-20" }, { "createdAt", "2026-02-01T10:00:00Z" } } } },
        { "purchaseHistory",
            QJsonArray { QJsonObject { { "id", "sale-1" }, { "totalAmount", 10000 }, { "currency", "XAF" },
                { "creditAmount", 10000 }, { "amountDue", 10000 }, { "settled", false },
                { "createdAt", "2026-02-01T10:00:00Z" } } } },
        { "activeLayaways", QJsonArray { layawayJson() } } };
}

// Built anew inside each test that needs a screen, so queued operations and server answers do not
// pass from one test to the next.
struct Fixture : SignedInFixture
{
    // The clock comes from t, which belongs to the base and so exists before this member is built.
    // The harness and the queue reader below then share one clock.
    ScreenHarness harness { QSize(1280, 720), t.clock };
    LocalDatabase* db;
    // A QPointer turns null when the screen is destroyed, which matters in tests that leave the
    // file before its work ends.
    QPointer<CustomerDetailScreen> screen;
    bool closed = false;

    explicit Fixture(bool online = true) : SignedInFixture(online)
    {
        db = &database.open();
        connaitreLesBoutiques(*db, { "shop-1" });
        // These are the default answers. A test that needs another one registers the same path
        // again, and requests made after that get the new answer.
        t.server.on("GET", base + "/c1", FakeResponse::json(fileJson()));
        t.server.on("GET", base, FakeResponse::json(QJsonArray { customerJson(10000) }));
        // The layaways' feature reads the file's layaways and opens them.
        enregistrerEpargnesClients(t.container);
    }
    CustomerRepository& repo() { return t.container.read(customerRepositoryProvider); }
    void open(Customer customer = clientDeTest("c1", "Rose"))
    {
        // The label is a page underneath, so that popping the file has somewhere to return to.
        harness.show(new QLabel("Clients"));
        screen = new CustomerDetailScreen(t.container, boutiqueDeTest(), customer);
        // The spy is created before the push, since the load may end during it. wait() only sees
        // later signals, so an emission already caught has to be tested first, or the call would
        // run until its time limit.
        QSignalSpy loaded(screen.data(), &CustomerDetailScreen::chargementTermine);
        harness.pushKeepingResult(screen, std::make_shared<QVariant>(), &closed);
        QVERIFY(!loaded.isEmpty() || loaded.wait(quarnetWaitCeilingMs));
        harness.settle();
    }
    // Opens the repayment dialog with `button`, types `amount` and cashes it; false when it did not end.
    bool repay(const QString& button, const QString& amount)
    {
        // True means that the action ended, not that money was taken: an amount above the debt
        // also ends it, with a message. A caller must check the requests or the queue to know what
        // was recorded.
        QSignalSpy ended(screen.data(), &CustomerDetailScreen::actionTerminee);
        if (!harness.click(button))
            return false;
        // The dialog opens once the waiting repayments are read from the database.
        QLineEdit* field = nullptr;
        if (!waitFor([&] { return (field = harness.find<QLineEdit>("montant-remboursement")) != nullptr; }))
            return false;
        // setText replaces the pre-filled amount instead of adding to it.
        field->setText(amount);
        harness.click("remboursement-encaisser");
        const bool came = !ended.isEmpty() || ended.wait(quarnetWaitCeilingMs);
        harness.settle();
        return came;
    }
    QList<PendingOperation> queued(const QString& type)
    {
        // Reads the database through a new service on each call, so the answer is what is stored
        // at that moment and not something the screen holds.
        return await(SyncQueueService(database.helper(), t.clock).pendingOperations("shop-1", QStringList { type }));
    }
};

} // namespace

class TestCustomerDetailScreen : public QObject
{
    Q_OBJECT
private slots:
    // A limit whose currency an edit left unsaid reads in the shop's.
    void aCreditLimitReadsWithItsCurrency()
    {
        Fixture f;
        QJsonObject file = fileJson();
        QJsonObject customer = file.value("customer").toObject();
        // The limit is inserted with no currency beside it, both in the server's file and in the
        // customer handed to the screen, so neither source can supply one.
        customer.insert("creditLimit", 20000);
        file.insert("customer", customer);
        f.t.server.on("GET", base + "/c1", FakeResponse::json(file));
        Customer rose = clientDeTest("c1", "Rose");
        rose.creditLimit = 20000;
        f.open(rose);
        QVERIFY(f.harness.shows("Limite de crédit : " + formatMoneyForDocument(20000, boutiqueDeTest().currency)));
        // Guards the check above: the expected text is built by the same formatter, so this makes
        // sure that it does name the currency.
        QVERIFY(formatMoneyForDocument(20000, boutiqueDeTest().currency).contains("FCFA"));
    }

    // The file kept on the device is on screen, balance and credit sales, while a slow server is asked; then the
    // server's answer replaces it.
    void theKeptFileShowsWhileTheServerIsAsked()
    {
        Fixture f;
        // The first visit loads the file and so leaves a copy on the device; popping the screen
        // lets a second one start from that copy.
        f.open();
        f.harness.navigator()->pop();
        QJsonObject later = fileJson();
        later.insert("balance", 7000);
        later.insert("customer", customerJson(7000));
        f.t.server.on("GET", base + "/c1", FakeResponse::json(later).delayed(6000));
        // Counted after the first visit, so that the difference of one further down can only come
        // from the second screen.
        const int asked = f.t.server.count("GET", base + "/c1");

        auto* again = new CustomerDetailScreen(f.t.container, boutiqueDeTest(), clientDeTest("c1", "Rose"));
        QSignalSpy loaded(again, &CustomerDetailScreen::chargementTermine);
        f.harness.pushKeepingResult(again, std::make_shared<QVariant>(), &f.closed);
        // The widgets must exist while the delayed answer is still on its way. The balance of
        // 10000 then shows that they come from the kept copy, as the server now says 7000.
        QTRY_VERIFY(again->findChild<QWidget*>("solde-client") && again->findChild<QWidget*>("credit-sale-1"));
        QCOMPARE(again->detail()->balance, 10000.0);
        // On screen once laid out, still before the answer.
        QTRY_VERIFY2(
            f.harness.shows(formatMoneyForDocument(10000, "XAF")), qPrintable(f.harness.visibleTexts().join(" | ")));
        // No load has ended yet, which proves that the text just seen did not come from the
        // server's answer.
        QVERIFY(loaded.isEmpty());
        QTRY_COMPARE(f.t.server.count("GET", base + "/c1"), asked + 1);

        QVERIFY(!loaded.isEmpty() || loaded.wait(quarnetWaitCeilingMs));
        QCOMPARE(again->detail()->balance, 7000.0);
    }

    void oneSaleRepaymentIsCappedAtWhatIsDuePlusTolerance_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("sent"); // 0: nothing sent
        QTest::addColumn<QString>("snack");
        const QString beyond = "Ce montant dépasse ce que le client doit (" + formatMoneyForDocument(10000, "XAF")
            + "). Entrez un montant plus petit.";
        // The comma is read as a decimal separator. The excess of 0.004 is within the tolerance,
        // but the amount sent is brought down to the 10000 due, not passed on as typed.
        QTest::newRow("0,004 de plus, virgule: what is due") << "10000,004" << 10000.0 << "";
        QTest::newRow("0,006 de plus") << "10000.006" << 0.0 << beyond;
        QTest::newRow("une partie") << "2500" << 2500.0 << "";
    }
    void oneSaleRepaymentIsCappedAtWhatIsDuePlusTolerance()
    {
        QFETCH(QString, typed);
        QFETCH(double, sent);
        QFETCH(QString, snack);
        Fixture f;
        f.t.server.on("POST", saleRepayment, FakeResponse::json(QJsonObject { { "id", "r1" } }, 201));
        f.open();
        QVERIFY(f.repay("rembourser-sale-1", typed));
        const QList<RecordedRequest> requests = f.t.server.requestsTo("POST", saleRepayment);
        // A refused amount must not reach the server at all; an accepted one goes exactly once.
        QCOMPARE(requests.size(), sent > 0 ? 1 : 0);
        if (sent > 0)
            QCOMPARE(requests.first().json().toObject().value("amount").toDouble(), sent);
        if (!snack.isEmpty())
            QVERIFY(f.harness.shows(snack));
        // The device is online, so an accepted repayment goes straight to the server, and a
        // refused one must not be left in the queue either.
        QVERIFY(f.queued("CREDIT_REPAYMENT_RECORDED").isEmpty());
    }

    // In each of the file's three repayment dialogs, an amount that does not read (a digit deleted from the
    // pre-filled "15 000", letters, nothing, zero, below zero) is refused next to the field: the dialog stays
    // open, nothing is recorded.
    void anUnreadableAmountIsRefusedNextToTheField_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("typed");
        const QList<std::pair<const char*, QString>> dialogs { { "one sale", "rembourser-sale-1" },
            { "a purchase", "rembourser-achat-sale-1" }, { "the whole balance", "encaisser-remboursement" } };
        // Three dialogs by five texts give fifteen rows, each named after its dialog and the text
        // typed. "15 00" must not be read as 1500: the space no longer separates a group of three
        // digits.
        for (const auto& [dialog, button] : dialogs) {
            for (const char* typed : { "15 00", "abc", "", "0", "-50" })
                QTest::addRow("%s, \"%s\"", dialog, typed) << button << QString(typed);
        }
    }
    void anUnreadableAmountIsRefusedNextToTheField()
    {
        QFETCH(QString, button);
        QFETCH(QString, typed);
        Fixture f;
        // Any POST would succeed, so the server cannot be what stops a bad amount; the dialog has
        // to do it.
        f.t.server.on("POST", "*", FakeResponse::json(QJsonObject { { "id", "r1" } }, 201));
        f.open();
        // The steps are done by hand because repay() waits for the action to end, and here the
        // dialog is expected to stay open.
        QVERIFY(f.harness.click(button));
        QLineEdit* field = nullptr;
        QVERIFY(waitFor([&] { return (field = f.harness.find<QLineEdit>("montant-remboursement")) != nullptr; }));
        field->setText(typed);
        QVERIFY(f.harness.click("remboursement-encaisser"));
        f.harness.settle();
        QLabel* refusal = f.harness.find<QLabel>("montant-remboursement-erreur");
        QVERIFY(refusal && refusal->isVisible());
        QCOMPARE(refusal->text(), "Entrez un montant valide.");
        QVERIFY(f.harness.find("dialogue-remboursement"));
        QVERIFY(f.t.server.requestsTo("POST", saleRepayment).isEmpty());
        QVERIFY(f.queued("CREDIT_REPAYMENT_RECORDED").isEmpty());
    }

    void aRefusedRepaymentShowsTheServerMessageUnlessBlank_data()
    {
        QTest::addColumn<QJsonValue>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("message") << QJsonValue("Vente déjà soldée.") << "Vente déjà soldée.";
        QTest::newRow("blanc") << QJsonValue("   ") << "Impossible d'enregistrer ce remboursement. Réessayez.";
        QTest::newRow("absent") << QJsonValue() << "Impossible d'enregistrer ce remboursement. Réessayez.";
    }
    void aRefusedRepaymentShowsTheServerMessageUnlessBlank()
    {
        QFETCH(QJsonValue, message);
        QFETCH(QString, shown);
        Fixture f;
        QJsonObject answer;
        // The null row leaves the key out of the answer altogether. The absent message and the one
        // made only of spaces must both give the general sentence.
        if (!message.isNull())
            answer.insert("message", message);
        f.t.server.on("POST", saleRepayment, FakeResponse::json(answer, 400));
        f.open();
        QVERIFY(f.repay("rembourser-sale-1", "1000"));
        QVERIFY(f.harness.shows(shown));
    }

    // The file left (back) while its repayment is under way: the answer comes once the screen is gone, and the
    // repayment is kept on the server; nothing draws on the closed file.
    void leavingTheFileWhileItsRepaymentRunsKeepsTheRepayment_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("path");
        // A sale and a purchase row post to the same route, that of the sale; the whole balance
        // has its own, under the customer.
        QTest::newRow("one sale") << "rembourser-sale-1" << saleRepayment;
        QTest::newRow("a purchase") << "rembourser-achat-sale-1" << saleRepayment;
        QTest::newRow("the whole balance") << "encaisser-remboursement" << base + "/c1/credit-repayments";
    }
    void leavingTheFileWhileItsRepaymentRunsKeepsTheRepayment()
    {
        QFETCH(QString, button);
        QFETCH(QString, path);
        Fixture f;
        // One body serves both routes. It carries the figures of a repayment over the whole
        // balance: 4000 paid out of 10000 leaves 6000.
        f.t.server.on("POST", path,
            FakeResponse::json(
                QJsonObject { { "id", "r1" }, { "amountPaid", 4000 }, { "remainingBalance", 6000 } }, 201));
        f.open();
        // The lambda stops at the click that sends the request. repay() would wait for the end of
        // the action, and by then there would be no running request to leave behind.
        QVERIFY(f.harness.leaveWhileItsRequestRuns(f.t.server, "POST", path, f.screen, [&f, &button] {
            QVERIFY(f.harness.click(button));
            QLineEdit* field = nullptr;
            QVERIFY(waitFor([&] { return (field = f.harness.find<QLineEdit>("montant-remboursement")) != nullptr; }));
            field->setText("4000");
            QVERIFY(f.harness.click("remboursement-encaisser"));
        }));
        // Exactly one request and an empty queue: leaving the screen must neither send the
        // repayment again nor store it for later.
        QCOMPARE(f.t.server.count("POST", path), 1);
        QVERIFY(f.queued("CREDIT_REPAYMENT_RECORDED").isEmpty());
    }

    void offlineWithOnlyTheLocalRowTheBalanceCanStillBeRepaid()
    {
        Fixture f(false);
        // Only the customer's row is stored, with no kept file, so the balance is all that the
        // screen can know. pending_sync is added by hand because toRow() does not write it.
        QVariantMap row = Customer::fromJson(customerJson(5000)).toRow();
        row.insert("pending_sync", 0);
        await(f.db->insert("customers", row, ConflictRule::Replace));
        f.open();
        QVERIFY(f.harness.find("fiche-client-locale"));
        QVERIFY(f.harness.shows("Aucune vente à crédit pour ce client."));
        QVERIFY(f.harness.shows("Aucun achat enregistré pour ce client."));
        // With no file there are no figures to sum up, so these sections must be missing rather
        // than shown with zeros.
        QVERIFY(!f.harness.find("synthese-achats"));
        QVERIFY(!f.harness.find("epargnes-en-cours"));

        QVERIFY(f.repay("encaisser-remboursement", "5000"));
        QCOMPARE(f.queued("CREDIT_REPAYMENT_RECORDED").size(), 1);
        // The wording is conditional ("ne devrait plus") because the server has not confirmed the
        // repayment: 5000 - 5000 = 0 is only the device's own count.
        const QString summary = formatMoneyForDocument(5000, "XAF")
            + " encaissés. Enregistré sur ce téléphone, envoyé dès le retour du réseau. Ce client ne devrait plus "
              "rien.";
        QVERIFY2(f.harness.shows(summary), qPrintable(f.harness.visibleTexts().join(" | ")));
        // The file read again counts the repayment at once.
        QCOMPARE(f.screen->detail()->balance, 0.0);
    }

    void aQueuedLayawayInstalmentIsCounted()
    {
        Fixture f;
        // Queued before the file opens, since the load is what adds it up. The server's 5000 and
        // the waiting 3000 make 8000 paid, which leaves 12000 of the 20000.
        ecrireEnFile(*f.db,
            operationEnFile("op-1", "LAYAWAY_PAYMENT_RECORDED", f.t.clock.now(),
                { { "layawayId", "lay-1" }, { "paymentId", "p2" }, { "amount", 3000 }, { "method", "CASH" } }));
        f.open();
        auto* paid = f.harness.find<QLabel>("verse-lay-1");
        QVERIFY(paid);
        QCOMPARE(
            paid->text(), formatMoneyForDocument(8000, "XAF") + " versés sur " + formatMoneyForDocument(20000, "XAF"));
        QVERIFY(f.harness.shows("Reste " + formatMoneyForDocument(12000, "XAF")));
    }

    // A repayment waiting to be sent counts on the purchase row as on the credit history, of the sale or over
    // every debt: a settled sale is offered no repayment, a partly paid one only what is left.
    void aPurchaseRowCountsTheRepaymentsWaitingToBeSent_data()
    {
        QTest::addColumn<bool>("global");
        QTest::addColumn<double>("waiting");
        QTest::addColumn<bool>("offered");
        // 10000 - 9999.996 leaves 0.004, under the tolerance, so the sale counts as settled
        // although not quite all of it is paid.
        QTest::newRow("la vente est soldée") << false << 9999.996 << false;
        QTest::newRow("tout le solde, sans vente nommée") << true << 10000.0 << false;
        QTest::newRow("il reste 4 000") << false << 6000.0 << true;
        QTest::newRow("il reste 4 000, sans vente nommée") << true << 6000.0 << true;
    }
    void aPurchaseRowCountsTheRepaymentsWaitingToBeSent()
    {
        QFETCH(bool, global);
        QFETCH(double, waiting);
        QFETCH(bool, offered);
        Fixture f;
        // Being offline makes the repository queue the repayment. The connection is back before
        // the file opens, so the screen gets the server's file, still showing 10000 due, and has
        // to take the waiting amount off itself.
        f.t.connectivity.setOnline(false);
        if (global)
            await(f.repo().recordGlobalCreditRepayment("shop-1", "c1", "CASH", waiting, "XAF", 10000));
        else
            await(f.repo().recordSaleCreditRepayment("shop-1", "sale-1", QString("c1"), "CASH", waiting));
        f.t.connectivity.setOnline(true);
        f.t.server.on("POST", saleRepayment, FakeResponse::json(QJsonObject { { "id", "r2" } }, 201));
        f.open();
        QCOMPARE(bool(f.harness.find("rembourser-achat-sale-1")), offered);
        QCOMPARE(bool(f.harness.find("rembourser-sale-1")), offered);
        if (!offered) {
            // Nor by the purchase's own action, read again at the tap.
            QSignalSpy ended(f.screen.data(), &CustomerDetailScreen::actionTerminee);
            // The action is handed the sale as the server gives it, unsettled with 10000 due. It
            // must still find the waiting repayment and open no dialog.
            f.screen->repayPurchase(
                "XAF", CreditSaleSummary::fromJson(fileJson().value("creditHistory").toArray().at(0).toObject()));
            QVERIFY(!ended.isEmpty() || ended.wait(quarnetWaitCeilingMs));
            f.harness.settle();
            QVERIFY(!f.harness.find("dialogue-remboursement"));
            QVERIFY(f.harness.shows("Un remboursement encaissé sur cette vente attend déjà son envoi : il la solde."));
            // The one operation is the repayment queued at the start; the tap added nothing.
            QCOMPARE(f.queued("CREDIT_REPAYMENT_RECORDED").size(), 1);
            QVERIFY(f.t.server.requestsTo("POST", saleRepayment).isEmpty());
            return;
        }
        QVERIFY(f.harness.shows("reste dû : " + formatAmount(4000)));
        // What is left, not the server's amount, fills the dialog and caps it.
        QVERIFY(f.repay("rembourser-achat-sale-1", "4000.006"));
        // 4000.006 is over the 4000 left by more than the tolerance. Measured against the server's
        // 10000 it would have passed, so the refusal shows which figure is the cap.
        QVERIFY(f.harness.shows("Ce montant dépasse ce que le client doit (" + formatMoneyForDocument(4000, "XAF")));
        QVERIFY(f.t.server.requestsTo("POST", saleRepayment).isEmpty());
    }

    // An instalment the server refused as a conflict stays counted until abandoned, in the customer file as on
    // the layaway's own screen: both leave the same amount to pay.
    void aLayawayShowsTheSameAmountLeftHereAndInItsOwnScreen()
    {
        Fixture f;
        // The operation is stored as already refused, after one attempt that got a 409. It must
        // count as a waiting one does: 5000 + 3000 paid, 12000 left.
        ecrireEnFile(*f.db,
            refusee(operationEnFile("op-1", "LAYAWAY_PAYMENT_RECORDED", f.t.clock.now(),
                        { { "layawayId", "lay-1" }, { "paymentId", "p2" }, { "amount", 3000 }, { "method", "CASH" } }),
                SortDeLOperation::conflitDEtat, "409", 1, f.t.clock.now()));
        f.open();
        QCOMPARE(f.harness.find<QLabel>("reste-lay-1")->text(), "Reste " + formatMoneyForDocument(12000, "XAF"));
        // Opens the layaway's own screen, which the fixture made available by registering that
        // feature. Its figure appears only once that screen has loaded, hence the repeated check
        // below.
        QVERIFY(f.harness.click("epargne-lay-1"));
        QTRY_VERIFY(f.harness.find<QLabel>("reste-a-payer"));
        f.harness.settle();
        QCOMPARE(f.harness.find<QLabel>("reste-a-payer")->text(), formatMoneyForDocument(12000, "XAF"));
    }

    void aReminderLeavesANoteThatReloadsKeep()
    {
        Fixture f;
        f.open();
        QVERIFY(f.harness.click("relance-whatsapp"));
        // The note is set some time after the click, so it is waited for. Only then is the load
        // spy created, so that it sees the refresh and not the first load.
        QTRY_VERIFY(f.screen->reminderNote().has_value());
        QCOMPARE(*f.screen->reminderNote(), QString("Relancé à l'instant · WhatsApp"));
        QSignalSpy loaded(f.screen.data(), &CustomerDetailScreen::chargementTermine);
        f.harness.click("actualiser");
        QVERIFY(!loaded.isEmpty() || loaded.wait(quarnetWaitCeilingMs));
        f.harness.settle();
        QVERIFY(f.harness.shows("Relancé à l'instant · WhatsApp"));
    }

    void deactivationAsksAndReactivationDoesNot()
    {
        Fixture f;
        QJsonObject inactive = customerJson(10000);
        // The screen learns its new state from the server's answer, so the two routes must return
        // opposite values of active.
        inactive.insert("active", false);
        f.t.server.on("POST", base + "/c1/deactivate", FakeResponse::json(inactive));
        f.t.server.on("POST", base + "/c1/reactivate", FakeResponse::json(customerJson(10000)));
        f.open();
        QSignalSpy ended(f.screen.data(), &CustomerDetailScreen::actionTerminee);
        f.screen->toggleActive();
        f.harness.settle();
        // The action is not over until this button is pressed. The second toggle below has no such
        // click, and ending all the same shows that it asks nothing.
        QVERIFY(f.harness.click("confirmer-desactivation"));
        QVERIFY(!ended.isEmpty() || ended.wait(quarnetWaitCeilingMs));
        f.harness.settle();
        QVERIFY(!f.screen->customer().active);
        QVERIFY(f.harness.find("fiche-desactivee"));
        QVERIFY(f.harness.shows("Client désactivé."));

        // Without clearing, the signal of the deactivation would satisfy the next check at once,
        // before the reactivation had ended.
        ended.clear();
        f.screen->toggleActive();
        QVERIFY(!ended.isEmpty() || ended.wait(quarnetWaitCeilingMs));
        f.harness.settle();
        QVERIFY(f.screen->customer().active);
        QCOMPARE(f.t.server.requestsTo("POST", base + "/c1/reactivate").size(), 1);
    }

    void otherFeaturesOpenTheFileByName()
    {
        Fixture f;
        enregistrerClients(f.t.container);
        const RegistreDuMenu& menu = f.t.container.read(registreDuMenuProvider);
        QVERIFY(menu.offre("Relances"));
        QVERIFY(menu.offre("Argent dehors"));
        // Other features know the file only by this name and pass its arguments in a map, so they
        // need not know the screen's class.
        const auto fabrique = menu.ecranLie("fiche-client");
        QVERIFY(fabrique);
        const Customer rose = clientDeTest("c1", "Rose");
        // The factory returns a widget with no parent here, so the test owns it and the unique_ptr
        // deletes it.
        std::unique_ptr<QWidget> screen(fabrique(f.t.container,
            { { "shop", QVariant::fromValue(boutiqueDeTest()) }, { "customer", QVariant::fromValue(rose) } }));
        QVERIFY(qobject_cast<CustomerDetailScreen*>(screen.get()));
        // With the customer missing from the map, the factory returns null instead of opening an
        // empty file, so a caller has to check the result.
        QVERIFY(!fabrique(f.t.container, { { "shop", QVariant::fromValue(boutiqueDeTest()) } }));
    }

    void aGlobalRepaymentSummarySaysWhatWasSettled_data()
    {
        QTest::addColumn<bool>("queued");
        QTest::addColumn<double>("rest");
        QTest::addColumn<QList<bool>>("settled");
        QTest::addColumn<QString>("ending");
        // Only the settled allocations are counted: true and false make one purchase, in the
        // singular. With two the words turn plural, and with none that sentence is left out.
        QTest::newRow("un achat soldé") << false << 500.0 << QList<bool> { true, false }
                                        << " encaissés. 1 achat soldé. Reste " + formatMoneyForDocument(500, "XAF")
                + ".";
        QTest::newRow("deux achats soldés")
            << false << 500.0 << QList<bool> { true, true }
            << " encaissés. 2 achats soldés. Reste " + formatMoneyForDocument(500, "XAF") + ".";
        QTest::newRow("aucun soldé") << false << 500.0 << QList<bool> { false }
                                     << " encaissés. Reste " + formatMoneyForDocument(500, "XAF") + ".";
        // A remainder of 0 replaces both the count and the "Reste" part, even though one purchase
        // was settled.
        QTest::newRow("plus rien") << false << 0.0 << QList<bool> { true }
                                   << " encaissés — ce client ne doit plus rien.";
        QTest::newRow("en attente, reste")
            << true << 500.0 << QList<bool> {}
            << " encaissés. Enregistré sur ce téléphone, envoyé dès le retour du réseau. Il devrait rester environ "
                + formatMoneyForDocument(500, "XAF") + ".";
    }
    void aGlobalRepaymentSummarySaysWhatWasSettled()
    {
        QFETCH(bool, queued);
        QFETCH(double, rest);
        QFETCH(QList<bool>, settled);
        QFETCH(QString, ending);
        // The result is filled by hand and the summary is a static function, so neither fixture
        // nor screen is needed.
        GlobalRepaymentResult result;
        result.amountPaid = 1500;
        result.remainingBalance = rest;
        result.currency = "XAF";
        result.allocationsSettled = settled;
        result.queued = queued;
        QCOMPARE(CustomerDetailScreen::repaymentSummary(result), formatMoneyForDocument(1500, "XAF") + ending);
    }

    void theLastPurchaseIsToldInDaysThenMonths_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("label");
        QTest::newRow("0") << 0 << "Dernier achat aujourd'hui";
        QTest::newRow("1") << 1 << "Dernier achat hier";
        QTest::newRow("29") << 29 << "Dernier achat il y a 29 jours";
        // From 30 days on, the label counts months of 30 days, rounded down: 59 days is still one
        // month, 60 makes two. 29 is the last value told in days.
        QTest::newRow("30") << 30 << "Dernier achat il y a 1 mois";
        QTest::newRow("59") << 59 << "Dernier achat il y a 1 mois";
        QTest::newRow("60") << 60 << "Dernier achat il y a 2 mois";
    }
    void theLastPurchaseIsToldInDaysThenMonths()
    {
        QFETCH(int, days);
        QFETCH(QString, label);
        QCOMPARE(CustomerDetailScreen::lastPurchaseLabel(days), label);
    }
};

QUARNET_TEST(TestCustomerDetailScreen)

} // namespace tst_customer_detail_screen

#include "tst_customer_detail_screen.moc"
