/*
 * Tests the screen that lists customers to remind about unpaid sales: the device copy followed by
 * the server's list, the summary line, the mark left by a reminder and the offline message.
 * Fixture prepares the shop and the harness but builds no screen; a test first sets the route or
 * cuts the connection, then calls open(). The wording of the mark is tested apart, through the
 * static traceLabel with a fixed time.
 */
#include "boutique_de_test.h"
#include "features/customer/data/customer_providers.h"
#include "features/customer/presentation/due_reminders_screen.h"
#include "queued_sales.h"
#include "screen_test.h"
#include "signed_in_fixture.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace tst_due_reminders_screen {

namespace {

const QString path = QStringLiteral("/api/shops/shop-1/customers/due-reminders");

// One flag sets both the due date and the overdue field so they change together: true gives 20
// February 2026, false gives 10 March. No reminder has been sent yet.
QJsonObject reminderJson(const QString& saleId, const QString& customerId, const QString& name, double due,
    bool overdue, const QString& currency = "XAF")
{
    return { { "saleId", saleId }, { "customerId", customerId }, { "customerName", name },
        { "customerPhone", "690123456" }, { "amountDue", due }, { "currency", currency },
        { "dueDate", overdue ? "2026-02-20" : "2026-03-10" }, { "overdue", overdue }, { "remindersSent", 0 } };
}

struct Fixture : SignedInFixture
{
    // Built from the clock of the base class, which is constructed first, so the screen and the
    // container share one time.
    ScreenHarness harness { QSize(1280, 720), t.clock };
    QPointer<DueRemindersScreen> screen;

    Fixture()
    {
        connaitreLesBoutiques(database.open(), { "shop-1" });
        t.server.on("GET", "/api/shops/shop-1/mobile-payment-accounts", FakeResponse::json(QJsonArray {}));
    }
    // Must come after the routes are set, since showing the screen starts its load. Pass false to
    // get control back while the server's answer is still pending.
    void open(bool waitForTheServer = true)
    {
        screen = new DueRemindersScreen(t.container, boutiqueDeTest());
        QSignalSpy loaded(screen.data(), &DueRemindersScreen::chargementTermine);
        harness.show(screen);
        if (waitForTheServer)
            QVERIFY(!loaded.isEmpty() || loaded.wait(quarnetWaitCeilingMs));
        harness.settle();
    }
    // A card whose customer has not been reminded has no such label, so the number of lines is the
    // number of marked cards.
    QStringList traceLines() const
    {
        QStringList lines;
        for (QLabel* label : screen->findChildren<QLabel*>("trace-relance"))
            lines << label->text();
        return lines;
    }
};

} // namespace

class TestDueRemindersScreen : public QObject
{
    Q_OBJECT
private slots:
    void thePhoneCopyShowsFirstThenTheServerAnswer()
    {
        Fixture f;
        f.t.server.on("GET", path, FakeResponse::json(QJsonArray { reminderJson("s-old", "c1", "Rose", 500, true) }));
        // This read through the repository leaves "s-old" on the device before the screen exists.
        await(f.t.container.read(customerRepositoryProvider).listDueReminders("shop-1"));
        // The same route now gives another list, late. The delay opens a window in which the
        // device copy is the one thing the screen can show.
        f.t.server.on("GET", path,
            FakeResponse::json(QJsonArray { reminderJson("s-new", "c2", "Paul", 800, false) }).delayed(400));
        f.open(false);
        QTRY_VERIFY(!f.screen->reminders().isEmpty());
        QCOMPARE(f.screen->reminders().first().saleId, QString("s-old"));
        f.harness.settle();
        QVERIFY(f.harness.shows("Rose"));
        // The end of loading is awaited first, then the new list. Rose must be gone afterwards:
        // the server's list replaces the copy and is not merged with it.
        QTRY_COMPARE(f.screen->isLoading(), false);
        QTRY_COMPARE(f.screen->reminders().first().saleId, QString("s-new"));
        f.harness.settle();
        QVERIFY(f.harness.shows("Paul"));
        QVERIFY(!f.harness.shows("Rose"));
    }

    void theSummaryCountsDistinctCustomersInOneCurrencyOnly_data()
    {
        QTest::addColumn<QJsonArray>("list");
        QTest::addColumn<QString>("line"); // empty: no summary
        // Two sales of the same customer c1 count as one person, and one late sale is enough to
        // count that person as late.
        QTest::newRow("un client, deux ventes dont une en retard")
            << QJsonArray { reminderJson("s1", "c1", "Rose", 500, true), reminderJson("s2", "c1", "Rose", 800, false) }
            << "1 client(s), dont 1 en retard";
        QTest::newRow("personne en retard")
            << QJsonArray { reminderJson("s1", "c1", "Rose", 500, false), reminderJson("s2", "c2", "Paul", 800, false) }
            << "2 client(s)";
        // Amounts in XAF and EUR have no common sum, so the summary is dropped.
        QTest::newRow("deux devises") << QJsonArray { reminderJson("s1", "c1", "Rose", 500, true),
            reminderJson("s2", "c2", "Paul", 800, false, "EUR") }
                                      << "";
    }
    void theSummaryCountsDistinctCustomersInOneCurrencyOnly()
    {
        QFETCH(QJsonArray, list);
        QFETCH(QString, line);
        Fixture f;
        f.t.server.on("GET", path, FakeResponse::json(list));
        f.open();
        QCOMPARE(f.harness.find("a-relancer") != nullptr, !line.isEmpty());
        if (!line.isEmpty())
            QVERIFY(f.harness.shows(line));
        // Holds with or without a summary: each sale keeps its own line, even when the same
        // customer appears twice.
        QCOMPARE(f.screen->findChildren<QLabel*>("ligne-relance").size(), list.size());
    }

    void aWhatsAppReminderMarksEveryCardOfThatCustomerWithoutAskingTheServer()
    {
        Fixture f;
        f.t.server.on("GET", path,
            FakeResponse::json(QJsonArray { reminderJson("s1", "c1", "Rose", 500, true),
                reminderJson("s2", "c1", "Rose", 800, false), reminderJson("s3", "c2", "Paul", 300, true) }));
        f.open();
        QVERIFY(f.traceLines().isEmpty());
        // Each card has a button of this name, so the search starts from the card, which is named
        // after its customer and its sale.
        auto* whatsapp
            = f.screen->findChild<QWidget*>("relance-c1-s1")->findChild<QAbstractButton*>("relance-whatsapp");
        QVERIFY(whatsapp);
        whatsapp->click();
        // The click was on sale s1, yet s2 is marked too because it belongs to the same customer
        // c1. Paul's s3 stays unmarked, hence two lines out of three.
        QTRY_COMPARE(f.traceLines().size(), 2);
        QCOMPARE(f.traceLines(), QStringList(2, "Relancé aujourd'hui · WhatsApp"));
        // The one request is the first load: the marks were updated on screen without reading the
        // list again.
        QCOMPARE(f.t.server.requestsTo("GET", path).size(), 1);
    }

    void theTraceSaysWhenHowAndHowOften_data()
    {
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<int>("sent");
        QTest::addColumn<QString>("label");
        const QDateTime now(QDate(2026, 3, 2), QTime(9, 0));
        // One hour before nine is still the same day, so the label says today; the rows below fall
        // on 1 March and show the date. The count appears from two reminders up.
        QTest::newRow("aujourd'hui, SMS, 3 fois")
            << now.addSecs(-3600) << "SMS" << 3 << "Relancé aujourd'hui · SMS (3 fois)";
        QTest::newRow("hier, appel") << now.addDays(-1) << "CALL" << 1 << "Relancé le 01/03/2026 · appel";
        // A channel without a known wording is left out of the label, while the date and the count
        // remain.
        QTest::newRow("canal inconnu") << now.addDays(-1) << "EMAIL" << 2 << "Relancé le 01/03/2026 (2 fois)";
    }
    void theTraceSaysWhenHowAndHowOften()
    {
        QFETCH(QDateTime, at);
        QFETCH(QString, channel);
        QFETCH(int, sent);
        QFETCH(QString, label);
        DueReminder r;
        r.lastRemindedAt = at;
        r.lastReminderChannel = channel;
        r.remindersSent = sent;
        // The fallback text turns a missing label into a readable mismatch instead of a read of an
        // empty optional.
        QCOMPARE(DueRemindersScreen::traceLabel(r, QDateTime(QDate(2026, 3, 2), QTime(9, 0))).value_or("none"), label);
        // A reminder with no date of a last reminder gives no label at all, not an empty one.
        QVERIFY(!DueRemindersScreen::traceLabel(DueReminder {}, at));
    }

    void offlineWithoutAnyCopyTheBodySaysSo()
    {
        Fixture f;
        // Cut before open() and with nothing read beforehand, so neither the server nor the device
        // has a list to offer. open() still waits for the end of the load, which must be signalled
        // offline too.
        f.t.connectivity.setOnline(false);
        f.open();
        QVERIFY(f.harness.shows("Hors ligne : aucune relance en cache pour cette boutique."));
    }
};

QUARNET_TEST(TestDueRemindersScreen)

} // namespace tst_due_reminders_screen

#include "tst_due_reminders_screen.moc"
