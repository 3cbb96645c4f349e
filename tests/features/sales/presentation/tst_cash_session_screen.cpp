/*
 * Drives the till screen through opening, closing and reloading, with a fake server, a temporary
 * database and a connection that can be switched. The fixture signs in with a chosen role, and its
 * helpers fill the dialogs and wait for the screen to end each action. Tests prepare the server
 * and the local sessions before opening the screen, since its first load reads both. They then
 * compare the session the screen holds, the reason it gives for a lacking report, and the texts on
 * view. The last test builds the report widget alone, from a session made by hand.
 */
#include "core/formatting/money_format.h"
#include "core/providers/core_providers.h"
#include "core/sync/sync_queue_service.h"
#include "features/sales/data/cash_session_providers.h"
#include "features/sales/presentation/cash_session_report.h"
#include "features/sales/presentation/cash_session_screen.h"
#include "queued_sales.h"
#include "screen_test.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/snack_bar_host.h"
#include "shared/widgets/text_form_field.h"
#include "shared/widgets/texte_ajuste.h"
#include "temporary_database.h"
#include "test_container.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QFontInfo>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

namespace tst_cash_session_screen {

namespace {

// Stubs hang different answers on this path and on those below it: /current for the open till,
// /close for the closing, the server id for one session, and the bare path for the history.
const QString base = "/api/shops/shop-1/cash-sessions";

// An open till as the server sends it. The server id differs from the client id ("ailleurs"
// becomes "srv-ailleurs"), so a test can tell which of the two a request used.
QJsonObject serverTill(const QString& clientId, bool withReport)
{
    QJsonObject s { { "clientSessionId", clientId }, { "shopId", "shop-1" }, { "id", QString("srv-" + clientId) },
        { "openingFloat", 10000 }, { "currency", "XAF" }, { "openedAt", "2026-03-02T07:00:00Z" },
        { "openedByEmail", "Awa@Example.com" } };
    // The figures agree with each other: a float of 10000 plus 49000 of cash sales gives the 59000
    // expected in the drawer. Without the report these keys are absent, not zero.
    if (withReport) {
        s.insert("expectedCash", 59000);
        s.insert("cashSales", 49000);
        s.insert("salesCount", 3);
        s.insert("revenueByPaymentMethod", QJsonObject { { "CASH", 49000.0 } });
    }
    return s;
}

// The harness takes the clock of the container, so t must stay declared before harness. The role
// matters because some parts of the screen depend on it.
struct Fixture
{
    explicit Fixture(bool online = true, const QString& role = "OWNER") : t(online), harness(QSize(1280, 900), t.clock)
    {
        t.signIn(role);
        connaitreLesBoutiques(db.open(), { "shop-1" });
        harness.show(new QLabel("Accueil"));
    }
    void open()
    {
        screen = new CashSessionScreen(t.container, "shop-1", "XAF");
        harness.navigator()->push(screen);
        // The first load may end before the screen is even pushed: wait on the state, not on a signal.
        QTRY_VERIFY(!screen->isLoading() && !screen->isRefreshing());
        harness.settle();
    }
    QString snackBar() const { return harness.navigator()->snackBars()->currentMessage(); }
    // Comes from the same container as the screen, so a session opened here before open() is one
    // the screen finds at its first load.
    CashSessionRepository& repo() { return t.container.read(cashSessionRepositoryProvider); }
    // Types in a dialog's amount field and presses its main button.
    void typeAndSubmit(const QString& field, const QString& text, const QString& button)
    {
        QTRY_VERIFY(harness.find(field));
        // Replaces the whole text, so the helper can be called again on a dialog that stayed open
        // after refusing an amount.
        harness.find<TextFormField>(field)->edit()->setText(text);
        harness.click(button);
        harness.settle();
    }
    // Closes the till shown with `counted` in the drawer, and waits for the screen to end the action.
    void closeTill(const QString& counted)
    {
        // Set before the first click, so that an action ending during the submit is still seen by
        // the check below.
        QSignalSpy done(screen.data(), &CashSessionScreen::actionFinished);
        harness.click("caisse-action");
        QTRY_VERIFY(harness.find("note-de-cloture"));
        typeAndSubmit("montant-compte", counted, "cloturer-caisse-valider");
        QVERIFY(!done.isEmpty() || done.wait(quarnetWaitCeilingMs));
        harness.settle();
    }

    TemporaryDatabase db;
    TestContainer t;
    ScreenHarness harness;
    QPointer<CashSessionScreen> screen;
};

} // namespace

class TestCashSessionScreen : public QObject
{
    Q_OBJECT
private slots:
    // Goes from an empty shop to an open till without any connection: two refused amounts, then an
    // accepted one that is shown at once and waits in the queue.
    void openingOfflineShowsTheTillAndQueuesIt()
    {
        Fixture f(false);
        f.open();
        QVERIFY(f.harness.shows("Aucune caisse ouverte"));
        QVERIFY(f.harness.shows("Ouvrir la caisse"));
        QSignalSpy done(f.screen.data(), &CashSessionScreen::actionFinished);
        f.harness.click("caisse-action");
        // A plain number parser would read 1e3 as 1000; the dialog must refuse it and stay open
        // for the next try.
        f.typeAndSubmit("fond-de-caisse", "1e3", "ouvrir-caisse-valider");
        QVERIFY(f.harness.shows("Montant invalide."));
        f.typeAndSubmit("fond-de-caisse", "-5", "ouvrir-caisse-valider");
        QVERIFY(f.harness.shows("Montant invalide."));
        // The comma is the decimal separator typed by the cashier: 15000,5 must reach both the
        // session and the queue as 15000.5.
        f.typeAndSubmit("fond-de-caisse", "15000,5", "ouvrir-caisse-valider");
        QVERIFY(!done.isEmpty() || done.wait(quarnetWaitCeilingMs));
        QCOMPARE(f.snackBar(), "Caisse ouverte.");
        QCOMPARE(f.screen->shownSession()->openingFloat, 15000.5);
        QVERIFY(f.screen->reportUnavailable());
        QCOMPARE(f.screen->cause(), CauseRapportIndisponible::horsLigne);
        QVERIFY(f.harness.find("caisse-rapport-indisponible"));
        QVERIFY(f.harness.shows("Clôturer la caisse"));
        const auto queued = await(f.t.container.read(syncQueueServiceProvider).pendingOperations());
        // Exactly one operation: the two refused amounts must have left nothing in the queue.
        QCOMPARE(queued.size(), 1);
        QCOMPARE(queued[0].payload.value("openingFloat").toDouble(), 15000.5);
    }

    void queuedTillNotYetOnTheServer()
    {
        Fixture f(false);
        // Opened while still offline, so the opening goes into the queue; the connection comes
        // back only afterwards.
        await(f.repo().openSession("XAF", "shop-1", 0));
        f.t.connectivity.setOnline(true);
        // The server refuses the opening for now, so it stays queued while the server knows no till.
        f.t.server.on("POST", base, FakeResponse::json(QJsonObject {}, 503));
        // An empty answer means that the server has no open till. The screen must still prefer the
        // one it holds locally.
        f.t.server.on("GET", base + "/current", FakeResponse::empty());
        f.open();
        QVERIFY(f.screen->shownSession());
        QVERIFY(f.screen->reportUnavailable());
        QCOMPARE(f.screen->cause(), CauseRapportIndisponible::pasEncoreEnvoyee);
        QVERIFY(f.harness.shows(texteDeCause(CauseRapportIndisponible::pasEncoreEnvoyee)));
    }

    void tillOpenedElsewhereShowsWithItsReportAndCloses()
    {
        Fixture f;
        // Answers with the report unless the request says report=false, so a request that leaves
        // the item out gets the figures too.
        f.t.server.on("GET", base + "/current", [](const RecordedRequest& r) {
            return FakeResponse::json(serverTill("ailleurs", r.query.queryItemValue("report") != "false"));
        });
        f.open();
        // No session was opened locally: the till shown can only come from the server.
        QCOMPARE(f.screen->shownSession()->clientSessionId, "ailleurs");
        // Opened by the signed-in person: named, not their address; someone else: their address.
        QVERIFY(f.harness.shows("Ouverte par Awa Diallo"));
        QVERIFY(!f.harness.shows("awa@example.com"));
        QVERIFY(f.harness.find("caisse-tiroir-en-vedette"));
        // The cash expected in the drawer, 10000 + 49000, written with a space between the
        // thousands.
        QVERIFY(f.harness.shows("59 000 FCFA"));
        QVERIFY(f.harness.find("caisse-historique")->isVisible());
        // Each amount of the detail is drawn whole beside its label, at its font's size.
        const auto amounts = f.screen->findChildren<TexteAjuste*>("montant");
        // Without this check the loop below would pass on an empty list, for instance after a
        // change of object name.
        QVERIFY(!amounts.isEmpty());
        for (TexteAjuste* amount : amounts)
            QCOMPARE(qRound(amount->drawnPixelSize()), QFontInfo(amount->font()).pixelSize());

        // Once closed, the server's history holds the session with its closing report.
        QJsonObject closed = serverTill("ailleurs", true);
        // The closing figures keep the same rule: 58000 counted minus 59000 expected gives -1000,
        // hence the "Manquant" checked below.
        closed.insert("closedAt", "2026-03-02T19:00:00Z");
        closed.insert("countedCash", 58000);
        closed.insert("discrepancy", -1000);
        // These answers replace the earlier ones and must be in place before closeTill, because
        // the screen asks for them while it closes: no current till any more, and the closed one
        // found by its server id and in the history.
        f.t.server.on("POST", base + "/close", FakeResponse::json(QJsonObject {}));
        f.t.server.on("GET", base + "/current", FakeResponse::empty());
        f.t.server.on("GET", base + "/srv-ailleurs", FakeResponse::json(closed));
        f.t.server.on("GET", base, FakeResponse::json(QJsonArray { closed }));
        f.closeTill("58000");
        QCOMPARE(f.snackBar(), "Caisse clôturée.");
        // The closing is sent once, not again by the reload that follows it.
        QCOMPARE(f.t.server.count("POST", base + "/close"), 1);
        QCOMPARE(f.screen->shownSession()->clientSessionId, "ailleurs");
        QVERIFY(!f.screen->shownSession()->isOpen());
        QVERIFY(!f.screen->reportUnavailable());
        QVERIFY(f.harness.shows("Écart constaté"));
        QVERIFY(f.harness.shows("Ce que le tiroir devait contenir à la clôture."));
        QVERIFY(f.harness.shows("Manquant"));
        QVERIFY(f.harness.shows("Ouvrir la caisse"));
        // A later load keeps it in view until another till opens.
        QVERIFY(f.harness.clickAndWait("caisse-rafraichir", f.screen.data(), &CashSessionScreen::loaded));
        // The server still answers that no till is open, yet the closed one must not give way to
        // an empty screen.
        QCOMPARE(f.screen->shownSession()->clientSessionId, "ailleurs");
    }

    // The close is recorded; whatever its sending does afterwards, the screen shows the till closed with
    // what was counted, never the till as it was before.
    void aCloseWhoseSendingFailsShowsTheTillClosed_data()
    {
        // The two rows break the sending in different places, one at the server and one in the
        // local queue, and the screen must give a different cause for each.
        QTest::addColumn<bool>("passFails");
        QTest::addColumn<int>("cause");
        QTest::newRow("the server answers nothing but errors")
            << false << int(CauseRapportIndisponible::serveurSansReponse);
        QTest::newRow("the sending pass itself fails") << true << int(CauseRapportIndisponible::pasEncoreEnvoyee);
    }
    void aCloseWhoseSendingFailsShowsTheTillClosed()
    {
        QFETCH(bool, passFails);
        QFETCH(int, cause);
        Fixture f;
        // Recorded through the repository before the failures are set up, so the till itself
        // exists locally in both cases.
        const CashSession opened = await(f.repo().openSession("XAF", "shop-1", 10000));
        const FakeResponse refused = FakeResponse::json(QJsonObject { { "message", "Erreur interne" } }, 500);
        if (passFails) {
            // Here the server answers normally and simply knows no till, so the only thing that
            // fails is the local update of the queued operation.
            f.t.server.on("GET", base + "/current", FakeResponse::empty());
            f.t.server.on("GET", base, FakeResponse::json(QJsonArray {}));
            // The pass cannot record what became of an operation.
            await(f.db.open().execute("CREATE TRIGGER file_bloquee BEFORE UPDATE ON pending_operations "
                                      "BEGIN SELECT RAISE(ABORT, 'disque plein'); END"));
        } else {
            // The star covers the path and whatever follows it, so the current till, the closing
            // and the history all answer with a 500.
            for (const char* method : { "GET", "POST" })
                f.t.server.on(method, base + "*", refused);
        }
        f.open();
        // Checks the starting point: if the till were not shown open, the close below would prove
        // nothing.
        QVERIFY(f.screen->shownSession()->isOpen());
        f.closeTill("58000");
        QCOMPARE(f.snackBar(), "Caisse clôturée.");
        // The closed till is the one opened above, not a substitute made up from a server answer.
        QCOMPARE(f.screen->shownSession()->clientSessionId, opened.clientSessionId);
        QVERIFY(!f.screen->shownSession()->isOpen());
        QVERIFY(f.screen->reportUnavailable());
        QCOMPARE(int(f.screen->cause()), cause);
        QVERIFY(f.harness.shows("Clôturée le "));
        QVERIFY(f.harness.shows("Compté"));
        QVERIFY(f.harness.shows(formatMoneyForDocument(58000, "XAF")));
        QVERIFY(f.harness.shows("Ouvrir la caisse"));
        QVERIFY(!f.harness.shows("Caisse ouverte"));
        // A second load meets the same failures; it must not bring the till back as open.
        QVERIFY(f.harness.clickAndWait("caisse-rafraichir", f.screen.data(), &CashSessionScreen::loaded));
        QVERIFY(!f.screen->shownSession()->isOpen());
    }

    // Who opened the till is named as the server names the shop's sellers, whatever the role of the one who
    // reads it; a seller the server does not name stays their e-mail.
    void whoOpenedTheTillIsNamedForEveryRole_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("sellersNamed");
        QTest::addColumn<QString>("line");
        // The three roles expect the same line: the name does not depend on who may manage the
        // sellers.
        for (const char* role : { "OWNER", "SHOP_MANAGER", "EMPLOYEE" })
            QTest::newRow(role) << role << true << "Ouverte par Brice Ndjock";
        // With the sellers refused, the address is shown just as the till carries it, capitals
        // included.
        QTest::newRow("sellers refused") << "EMPLOYEE" << false << "Ouverte par Brice@Example.com";
    }
    void whoOpenedTheTillIsNamedForEveryRole()
    {
        QFETCH(QString, role);
        QFETCH(bool, sellersNamed);
        QFETCH(QString, line);
        Fixture f(true, role);
        QJsonObject till = serverTill("ailleurs", true);
        // Replaces the signed-in person's address from serverTill, so the name has to come from
        // the list of sellers.
        till.insert("openedByEmail", "Brice@Example.com");
        f.t.server.on("GET", base + "/current", FakeResponse::json(till));
        f.t.server.on("GET", "/api/shops/shop-1/sellers",
            sellersNamed ? FakeResponse::json(
                QJsonArray { QJsonObject { { "id", "u-1" }, { "email", "awa@example.com" }, { "name", "Awa Diallo" } },
                    QJsonObject { { "id", "u-2" }, { "email", " brice@example.com" }, { "name", "Brice Ndjock" } },
                    QJsonObject { { "id", "u-3" }, { "name", "Sans adresse" } } })
                         : FakeResponse::json(QJsonObject { { "message", "Interdit" } }, 403));
        f.open();
        QTRY_VERIFY(f.harness.shows(line));
        // One request is enough for the whole screen, and a 403 is not followed by another try.
        QCOMPARE(f.t.server.count("GET", "/api/shops/shop-1/sellers"), 1);
    }

    void employeeHasNoHistoryButTheHint()
    {
        Fixture f(false, "EMPLOYEE");
        await(f.repo().openSession("XAF", "shop-1", 0));
        f.open();
        // The button exists but is hidden for this role, so the test looks at its visibility and
        // not at its absence.
        QVERIFY(!f.harness.find("caisse-historique")->isVisible());
        // Offline, an owner is told that the report is unavailable; an employee gets only the hint
        // that the amounts are checked by the owner.
        QVERIFY(!f.harness.find("caisse-rapport-indisponible"));
        QVERIFY(f.harness.shows("vérifiés par le propriétaire"));
    }

    void reportStates_data()
    {
        QTest::addColumn<QVariant>("discrepancy");
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QString>("gapRow");
        // Below half a hundredth, 0.004 rounds to 0.00 and counts as a right count; -0.01 in the
        // next row is already a shortage.
        QTest::newRow("right count") << QVariant(0.004) << "Compte juste"
                                     << "Le compte est juste";
        QTest::newRow("short") << QVariant(-0.01) << "Écart constaté"
                               << "Manquant";
        QTest::newRow("over") << QVariant(2500.0) << "Écart constaté"
                              << "Excédent";
        // An invalid QVariant stands for a session whose gap is not known, which is not the same
        // as a gap of zero: neither "Compte juste" nor a gap row may appear.
        QTest::newRow("unknown") << QVariant() << "Clôturée"
                                 << "";
    }
    void reportStates()
    {
        QFETCH(QVariant, discrepancy);
        QFETCH(QString, chip);
        QFETCH(QString, gapRow);
        CashSession s;
        s.clientSessionId = "c";
        s.shopId = "shop-1";
        s.currency = "XAF";
        s.openedAt = QDateTime(QDate(2026, 3, 2), QTime(7, 0));
        s.closedAt = QDateTime(QDate(2026, 3, 2), QTime(19, 0));
        s.countedCash = 59000;
        if (discrepancy.isValid())
            s.discrepancy = discrepancy.toDouble();
        s.expectedCash = 59000;
        // Both takings are zero, so each share would be 0 divided by 0 if the total were not
        // checked first.
        s.revenueByPaymentMethod = QList<QPair<QString, double>> { { "CASH", 0 }, { "WAVE", 0 } };
        ScreenHarness harness;
        // The widget is shown directly, with no container, server or database: what it displays
        // follows from the session and these arguments alone.
        harness.show(new CashSessionReport(s, "XAF", false, CauseRapportIndisponible::horsLigne, false, false));
        QVERIFY(harness.shows(chip));
        QVERIFY(harness.shows("Ouverte le 02/03/2026 07:00"));
        // For an unknown gap the whole row must be missing, not merely empty.
        if (gapRow.isEmpty()) {
            QVERIFY(!harness.find("caisse-ecart"));
        } else {
            QVERIFY(harness.shows(gapRow));
        }
        // Only the "short" row meets both conditions. Its gap of a hundredth must be written out,
        // not rounded to 0 FCFA.
        if (chip == "Écart constaté" && gapRow == "Manquant")
            QVERIFY(harness.shows("0,01 FCFA"));
        // Takings summing to 0 give 0 % on every row; unknown methods show their code.
        QCOMPARE(harness.visibleTexts().count("0 %"), 2);
        QVERIFY(harness.shows("WAVE"));
        QVERIFY(!harness.shows("Ce qui est sorti"));
    }
};

QUARNET_TEST(TestCashSessionScreen)

} // namespace tst_cash_session_screen

#include "tst_cash_session_screen.moc"
