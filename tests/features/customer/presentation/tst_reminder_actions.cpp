/*
 * Checks the call, SMS and WhatsApp buttons that remind a customer of a debt, from the link they
 * open to the trace left in the sync queue. The Fixture shows a ReminderActions widget for one
 * customer and sale, and press() clicks a button and waits for actionTerminee. Opened links are
 * then read from t.links, queued operations from traces(), and channels reported through the
 * callback from told. The last test covers the ready-made message text on its own, without the
 * widget.
 */
#include "core/formatting/money_format.h"
#include "core/sync/sync_queue_service.h"
#include "features/customer/domain/reminder_message.h"
#include "features/customer/presentation/reminder_actions.h"
#include "features/mobile_payment/data/mobile_payment_providers.h"
#include "features/mobile_payment/data/mobile_payment_repository.h"
#include "queued_sales.h"
#include "screen_test.h"
#include "temporary_database.h"
#include "test_container.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

namespace tst_reminder_actions {

namespace {

// The percent sign, ampersand and plus are there to test the encoding: left raw in a link, an
// ampersand would cut the text short and a percent sign could be taken for the start of an escape.
const QString message = QStringLiteral("Bonjour Rose, un rappel amical : 100 % & +");

// The member order matters: the harness takes the clock from t, so t has to be declared before it.
struct Fixture
{
    TemporaryDatabase database;
    TestContainer t;
    ScreenHarness harness { QSize(1280, 720), t.clock };
    QPointer<ReminderActions> actions;
    QStringList told;

    explicit Fixture(const QString& phone, bool compact = false)
    {
        t.signIn();
        connaitreLesBoutiques(database.open(), { "shop-1" });
        // The accounts' refresh started by each written reminder finds none.
        t.server.on("GET", "/api/shops/shop-1/mobile-payment-accounts", FakeResponse::json(QJsonArray {}));
        // The callback stores the channel it is given in told, so a test can see both whether it
        // ran and how often. It captures this, so the Fixture has to stay where it was built.
        actions = new ReminderActions(t.container,
            { "shop-1", "c1", "Rose", phone, message, std::optional<QString>("sale-1"), compact },
            [this](const QString& channel) { told << channel; });
        harness.show(actions);
    }
    // Gives false when the button is absent or when the action does not end within the ceiling, so
    // callers wrap it in QVERIFY. The end signal is expected for a link that fails to open as
    // well.
    bool press(QAbstractButton* button)
    {
        if (!button)
            return false;
        // The spy has to exist before the click, since the action may end while click() is still
        // running; the isEmpty() test then avoids waiting for a second signal.
        QSignalSpy ended(actions.data(), &ReminderActions::actionTerminee);
        button->click();
        const bool came = !ended.isEmpty() || ended.wait(quarnetWaitCeilingMs);
        harness.settle();
        return came;
    }
    QList<PendingOperation> traces()
    {
        // Reads the queue through a separate service on the same database, so what is checked is
        // what was really written. The type filter keeps other queued operations out of the count.
        return await(SyncQueueService(database.helper(), t.clock)
                         .pendingOperations("shop-1", QStringList { "CUSTOMER_REMINDER_RECORDED" }));
    }
};

QString body(const QUrl& link, const QString& key)
{
    // Full decoding gives back the text as it was written; the default would leave a sequence such
    // as %25 encoded, and the comparison with the message would fail.
    return QUrlQuery(link).queryItemValue(key, QUrl::FullyDecoded);
}

} // namespace

class TestReminderActions : public QObject
{
    Q_OBJECT
private slots:
    // Spaces, the plus and a leading 237 are dropped to get the national number, then 237 is put
    // back for WhatsApp: "+237 690 12 34 56" becomes 690123456, then 237690123456. With 8 or 10
    // digits the call and SMS links still use the number as typed, but WhatsApp is not offered.
    void phonesGiveTheirLinksAndWhatsAppOnlyWithNineDigits_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("national");
        QTest::addColumn<QString>("whatsapp"); // empty: no button
        QTest::newRow("indicatif, blancs et plus") << "+237 690 12 34 56"
                                                   << "690123456"
                                                   << "237690123456";
        QTest::newRow("neuf chiffres") << "690123456"
                                       << "690123456"
                                       << "237690123456";
        QTest::newRow("indicatif sans plus") << "237690123456"
                                             << "690123456"
                                             << "237690123456";
        QTest::newRow("huit chiffres") << "69012345"
                                       << "69012345"
                                       << "";
        QTest::newRow("dix chiffres") << "6901234567"
                                      << "6901234567"
                                      << "";
    }
    void phonesGiveTheirLinksAndWhatsAppOnlyWithNineDigits()
    {
        QFETCH(QString, phone);
        QFETCH(QString, national);
        QFETCH(QString, whatsapp);
        Fixture f(phone);
        QCOMPARE(f.actions->callButton()->text(), QString("Appeler"));
        // A missing button is a null pointer, not a hidden or disabled widget.
        QCOMPARE(f.actions->whatsAppButton() != nullptr, !whatsapp.isEmpty());

        QVERIFY(f.press(f.actions->callButton()));
        QCOMPARE(f.t.links.links.last(), QUrl("tel:" + national));
        QVERIFY(f.press(f.actions->smsButton()));
        // Each press adds its link at the end of the list, so last() belongs to the button just
        // pressed.
        const QUrl sms = f.t.links.links.last();
        QCOMPARE(sms.scheme(), QString("sms"));
        QCOMPARE(sms.path(), national);
        QCOMPARE(body(sms, "body"), message);
        if (!whatsapp.isEmpty()) {
            QVERIFY(f.press(f.actions->whatsAppButton()));
            const QUrl chat = f.t.links.links.last();
            QCOMPARE(chat.host(), QString("wa.me"));
            // The path carries the country code without a plus, unlike the tel and sms links,
            // which use the national number.
            QCOMPARE(chat.path(), "/" + whatsapp);
            QCOMPARE(body(chat, "text"), message);
        }
    }

    void theWrittenTextEndsWithTheShopAccounts_data()
    {
        QTest::addColumn<QJsonArray>("accounts");
        QTest::addColumn<QString>("expected");
        QTest::newRow("aucun compte") << QJsonArray {} << message;
        // Each account gives its operator's name, the phone grouped as one digit then pairs, and
        // the holder in brackets: 677112233 becomes "6 77 11 22 33". The two are joined by "ou",
        // and the whole is set off from the message by a blank line.
        QTest::newRow("deux comptes") << QJsonArray {
            QJsonObject { { "operator", "MOBILE_MONEY" }, { "phone", "677112233" }, { "holderName", "Awa" },
                { "hasQr", false }, { "updatedAt", "2026-03-01T10:00:00Z" } },
            QJsonObject { { "operator", "ORANGE_MONEY" }, { "phone", "699887766" }, { "holderName", "Awa D." },
                { "updatedAt", "2026-03-01T10:00:00Z" }, { "hasQr", false } }
        } << message + "\n\nPour payer : MTN MoMo 6 77 11 22 33 (Awa) ou Orange Money 6 99 88 77 66 (Awa D.).";
    }
    void theWrittenTextEndsWithTheShopAccounts()
    {
        QFETCH(QJsonArray, accounts);
        QFETCH(QString, expected);
        Fixture f("690123456");
        f.t.server.on("GET", "/api/shops/shop-1/mobile-payment-accounts", FakeResponse::json(accounts));
        // The Fixture scripted an empty account list, so the new answer has to be fetched before
        // the press for the accounts to be known when the text is written.
        await(f.t.container.read(mobilePaymentRepositoryProvider).rafraichir("shop-1"));
        QVERIFY(f.press(f.actions->smsButton()));
        QCOMPARE(body(f.t.links.links.last(), "body"), expected);
    }

    void aLinkThatDoesNotOpenIsNeitherTracedNorTold_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("snack");
        QTest::newRow("WhatsApp") << "relance-whatsapp"
                                  << "WhatsApp ne semble pas installé sur cet appareil.";
        QTest::newRow("SMS") << "relance-sms"
                             << "Impossible d'ouvrir l'application Téléphone/SMS sur cet appareil.";
        QTest::newRow("appel") << "relance-appel"
                               << "Impossible d'ouvrir l'application Téléphone/SMS sur cet appareil.";
    }
    void aLinkThatDoesNotOpenIsNeitherTracedNorTold()
    {
        QFETCH(QString, button);
        QFETCH(QString, snack);
        Fixture f("690123456");
        // From here on opening a link reports failure, as on a device with no application for it.
        f.t.links.opens = false;
        QVERIFY(f.press(f.actions->findChild<QAbstractButton*>(button)));
        QVERIFY(f.harness.shows(snack));
        // A reminder that never left must not count as one, so neither the queue nor the callback
        // may know of it.
        QVERIFY(f.traces().isEmpty());
        QVERIFY(f.told.isEmpty());
    }

    void anOpenedLinkIsQueuedOnceAndTold()
    {
        // In compact form the call button has no text, and its tooltip names the customer instead.
        Fixture f("690123456", true);
        QVERIFY(f.actions->callButton()->text().isEmpty());
        QCOMPARE(f.actions->callButton()->toolTip(), QString("Appeler Rose"));
        QVERIFY(f.press(f.actions->whatsAppButton()));
        const QList<PendingOperation> traces = f.traces();
        // Exactly one trace for one press, carrying the channel, the customer and the sale given
        // to the widget.
        QCOMPARE(traces.size(), 1);
        QCOMPARE(traces[0].payload.value("channel").toString(), QString("WHATSAPP"));
        QCOMPARE(traces[0].payload.value("customerId").toString(), QString("c1"));
        QCOMPARE(traces[0].payload.value("saleId").toString(), QString("sale-1"));
        QCOMPARE(f.told, QStringList { "WHATSAPP" });
        // Queued only: the trace leaves with the next sending pass.
        QVERIFY(f.t.server.requestsTo("POST", "/api/shops/shop-1/customers/c1/reminders").isEmpty());
    }

    void theReadyTextNamesTheBalanceOrTheDueDate()
    {
        // Without a due date the text speaks of the balance. The expected amount goes through the
        // same formatter, so the test does not depend on its separators.
        QCOMPARE(buildReminderMessage("Rose", 15000, "XAF"),
            "Bonjour Rose, un rappel amical : votre solde de " + formatMoneyForDocument(15000, "XAF")
                + " chez nous reste à régler. Merci de nous contacter pour régulariser. Bonne journée.");
        // With a due date the text speaks of that date instead, written day first: 5 March 2026
        // gives 05/03/2026. The amount between the two fragments is not compared.
        const QString dated = buildReminderMessage("Paul", 500, "XAF", QDate(2026, 3, 5));
        QVERIFY2(dated.contains("votre échéance de ") && dated.contains(" chez nous était prévue le 05/03/2026. "),
            qPrintable(dated));
    }
};

QUARNET_TEST(TestReminderActions)

} // namespace tst_reminder_actions

#include "tst_reminder_actions.moc"
