/*
 * Runs the layaway list, detail, payment and opening screens against a fake server, a temporary
 * database and a clock owned by the tests. The fixture keeps the server's payments in one array
 * that its routes read and extend, so an instalment posted by a screen shows in the next answer.
 * Tests that work offline first read the list online, which leaves a copy on the device for the
 * detail to open on. Screens announce the end of their work by signals, and the tests attach their
 * spies before starting that work.
 */
#include "core/providers/core_providers.h"
#include "core/sync/sync_queue_service.h"
#include "features/sales/data/cash_session_providers.h"
#include "features/sales/data/layaway_providers.h"
#include "features/sales/presentation/layaway_detail_screen.h"
#include "features/sales/presentation/layaway_list_screen.h"
#include "features/sales/presentation/layaway_payment_dialog.h"
#include "features/sales/presentation/open_layaway_screen.h"
#include "produit_de_test.h"
#include "queued_sales.h"
#include "screen_test.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/snack_bar_host.h"
#include "temporary_database.h"
#include "test_container.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

namespace tst_layaway_screens {

namespace {

const QString listPath = "/api/shops/shop-1/layaways";
const QString paymentsPath = "/api/shops/shop-1/layaways/lay-1/payments";
const QString handOverPath = "/api/shops/shop-1/layaways/lay-1/hand-over";

// The total is fixed at 20000. With the fixture's single payment of 5000, 15000 remains to pay,
// and the tests below rely on those figures.
QJsonObject layawayJson(const QString& id, const QString& status, const QJsonArray& payments)
{
    return { { "id", id }, { "shopId", "shop-1" }, { "customerId", "cust-1" }, { "customerName", "Rose" },
        { "totalAmount", 20000 }, { "currency", "XAF" }, { "status", status }, { "payments", payments },
        { "createdAt", "2026-02-10T09:00:00Z" } };
}

// The members are built in the order they are declared, and the harness takes the container's
// clock, so `t` has to stay above `harness`. Destruction runs the other way, which takes the
// screens down before the container and the database.
struct Fixture
{
    TemporaryDatabase db;
    TestContainer t;
    ScreenHarness harness;
    // What the fake server knows as paid. The list route reads it at each request and the payment
    // route appends to it, so a test may also change it before the first reading.
    QJsonArray payments { QJsonObject {
        { "id", "p-1" }, { "method", "CASH" }, { "amount", 5000 }, { "recordedAt", "2026-02-10T09:00:00Z" } } };
    Shop shop;

    explicit Fixture(bool online = true) : t(online), harness(QSize(1280, 720), t.clock)
    {
        connaitreLesBoutiques(db.open(), { "shop-1" });
        t.signIn();
        shop.id = "shop-1";
        shop.currency = "XAF";
        // The second layaway, already handed over, carries the same payments as the first, which
        // lets the list tests show that it is left out of the money held.
        t.server.on("GET", listPath, [this](const RecordedRequest&) {
            return FakeResponse::json(
                QJsonArray { layawayJson("lay-1", "ACTIVE", payments), layawayJson("lay-2", "HANDED_OVER", payments) });
        });
        // The payment is stored under the paymentId that the app sent. The instalment waiting on
        // the device and the one in the server's answer thus share one id and can be recognised as
        // the same.
        t.server.on("POST", paymentsPath, [this](const RecordedRequest& r) {
            const QJsonObject body = r.json().toObject();
            payments.append(QJsonObject { { "id", body.value("paymentId") }, { "method", body.value("method") },
                { "amount", body.value("amount") }, { "recordedAt", "2026-03-02T08:00:00Z" } });
            return FakeResponse::json(layawayJson("lay-1", "ACTIVE", payments));
        });
        t.server.on("POST", handOverPath, [](const RecordedRequest&) { return FakeResponse::json(QJsonObject {}); });
        harness.show(new QLabel("Accueil"));
    }
    LayawayListScreen* openList()
    {
        auto* screen = new LayawayListScreen(t.container, shop);
        // Attached before the push, because the loading may end while the screen is being pushed;
        // the wait is then skipped, as the signal would not come a second time.
        QSignalSpy loaded(screen, &LayawayListScreen::chargementTermine);
        harness.navigator()->push(screen);
        if (loaded.isEmpty())
            loaded.wait(quarnetWaitCeilingMs);
        harness.settle();
        return screen;
    }
    // Opens lay-1, the first of the list. The layaway comes from the repository, so when offline
    // it must have been read once online before.
    LayawayDetailScreen* openDetail()
    {
        const QList<Layaway> all = await(t.container.read(layawayRepositoryProvider).listLayaways("shop-1"));
        auto* screen = new LayawayDetailScreen(t.container, shop, all.first());
        harness.navigator()->push(screen);
        harness.settle();
        return screen;
    }
    // An absent label gives an empty text, so a QTRY_COMPARE can keep asking until the label
    // appears.
    QString text(const QString& name) const
    {
        auto* label = harness.find<QLabel>(name);
        return label ? label->text() : QString();
    }
    // The button of the detail screen opens the dialog, and a second one inside it confirms. The
    // dialog shows after a moment, hence the wait for its field before writing in it.
    void payThroughTheDialog(const QString& amount)
    {
        QVERIFY(harness.click("encaisser"));
        QTRY_VERIFY(harness.find("montant-versement"));
        harness.find<QLineEdit>("montant-versement")->setText(amount);
        QVERIFY(harness.click("encaisser-versement"));
        harness.settle();
    }
};

} // namespace

// Each test builds its own Fixture, so payments, routes and database rows do not pass from one to
// the next.
class TestLayawayScreens : public QObject
{
    Q_OBJECT
private slots:
    void dialogReadsTheAmount_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("amount");
        // Empty for an amount that must be accepted. "tooMuch" is a marker for the test body and
        // not a text of the app, since that message contains a formatted amount.
        QTest::addColumn<QString>("error");
        QTest::newRow("comma") << "2500,5" << 2500.5 << "";
        QTest::newRow("grouped as the app writes it") << "2 500,50" << 2500.5 << "";
        // A general number parser would read this as 1000; at the till it is taken for a slip and
        // refused like letters.
        QTest::newRow("exponent") << "1e3" << 0.0 << "Entrez un montant.";
        QTest::newRow("empty") << "" << 0.0 << "Entrez un montant.";
        QTest::newRow("zero") << "0" << 0.0 << "Entrez un montant.";
        QTest::newRow("negative") << "-1" << 0.0 << "Entrez un montant.";
        QTest::newRow("text") << "abc" << 0.0 << "Entrez un montant.";
        // The limit passed by the test is 15000 and it is inclusive: paying exactly what remains
        // is accepted, one franc more is not.
        QTest::newRow("remaining") << "15000" << 15000.0 << "";
        QTest::newRow("one more") << "15001" << 0.0 << "tooMuch";
    }
    void dialogReadsTheAmount()
    {
        QFETCH(QString, typed);
        QFETCH(double, amount);
        QFETCH(QString, error);
        // Holds either the amount or the message. std::get throws when the other one is there, so
        // a wrong outcome cannot pass unnoticed.
        const std::variant<double, QString> read = lireMontantDeVersement(typed, 15000, "XAF");
        if (error.isEmpty()) {
            QCOMPARE(std::get<double>(read), amount);
        } else if (error == "tooMuch") {
            // Only the two ends are compared, which leaves the test independent of the separator
            // and the currency written inside the amount.
            const QString message = std::get<QString>(read);
            QVERIFY2(message.startsWith("Il ne reste que 15") && message.endsWith(" à payer."), qPrintable(message));
        } else {
            QCOMPARE(std::get<QString>(read), error);
        }
    }

    void detailNamesWhatIsSavedForAndWritesTheCurrencyAsEverywhere()
    {
        Fixture f;
        Product savon = produitDeTest("p1", 10, 0);
        savon.name = "Savon de Marseille";
        // The server's line below names its product by id alone, so the name on the screen has to
        // come from this row of the device's database.
        await(f.db.open().insert(QStringLiteral("products"), savon.toRow()));
        // Takes the place of the fixture's route, and must do so before openDetail() reads the
        // list.
        f.t.server.on("GET", listPath, [&f](const RecordedRequest&) {
            QJsonObject layaway = layawayJson("lay-1", "ACTIVE", f.payments);
            layaway.insert("lines",
                QJsonArray { QJsonObject {
                    { "productId", "p1" }, { "quantity", 2 }, { "unitPrice", 10000 }, { "lineTotal", 20000 } } });
            return FakeResponse::json(QJsonArray { layaway });
        });
        f.openDetail();
        QTRY_COMPARE(f.text("marchandise"), QStringLiteral("Pour : Savon de Marseille × 2"));

        f.harness.settle();
        QTRY_VERIFY(f.harness.click("encaisser"));
        QTRY_VERIFY(f.harness.find("montant-versement"));
        QVERIFY(f.harness.shows("FCFA"));
        // Goes through all the visible texts, the dialog's and the screen's, because a single raw
        // currency code would be enough to break the rule.
        for (const QString& text : f.harness.visibleTexts())
            QVERIFY2(!text.contains("XAF"), qPrintable(text));
    }

    void instalmentTakenOfflineShowsAtOnceThenIsSent()
    {
        Fixture f;
        // Keeps the list on the device while there is still a connection; openDetail() reads it
        // again once offline.
        await(f.t.container.read(layawayRepositoryProvider).listLayaways("shop-1"));
        f.t.connectivity.setOnline(false);
        QPointer<LayawayDetailScreen> detail = f.openDetail();
        f.payThroughTheDialog("2500,5");
        QTRY_VERIFY(detail->epargne().hasPendingPayments());
        // 5000 already paid plus 2500.5 just taken: the waiting instalment counts in the amount
        // paid at once, before any server has seen it.
        QCOMPARE(detail->epargne().paidAmount(), 7500.5);
        QVERIFY(f.harness.find("deja-verse"));
        QVERIFY(f.text("deja-verse").startsWith("7"));
        // The row of a waiting instalment is named after its id, which is needed again at the end
        // to check that the mark has gone.
        const QString pendingId = detail->epargne().payments.last().id;
        QTRY_VERIFY(f.harness.find("a-transmettre-" + pendingId));
        f.harness.navigator()->close(detail);
        f.harness.settle();

        LayawayListScreen* list = f.openList();
        QTRY_VERIFY(f.harness.find("en-attente-lay-1"));
        QCOMPARE(f.text("en-attente-lay-1"), QStringLiteral("Un versement attend d’être transmis."));
        // Counting lay-2 as well would add its 5000 and give 12500.5.
        QCOMPARE(list->detenu(), 7500.5); // the handed-over layaway is not counted
        QVERIFY(f.harness.find("epargnes-terminees"));
        // Everything shown so far came from the device: no attempt has reached the server.
        QVERIFY(f.t.server.requestsTo("POST", paymentsPath).isEmpty());

        // Online, the coordinator's pass sends it; the tick makes the detail re-read.
        f.t.connectivity.setOnline(true);
        detail = f.openDetail();
        // Attached before the sending and the tick, since the re-reading may already be over when
        // they return.
        QSignalSpy reread(detail.data(), &LayawayDetailScreen::relectureTerminee);
        await(f.t.container.read(layawayRepositoryProvider).flushPending());
        prevenirLesEcrans(f.t.container);
        QVERIFY(!reread.isEmpty() || reread.wait(quarnetWaitCeilingMs));
        f.harness.settle();
        // One request exactly: the instalment is neither kept back nor sent twice.
        QCOMPARE(f.t.server.count("POST", paymentsPath), 1);
        QVERIFY(!detail->epargne().hasPendingPayments());
        QVERIFY(!f.harness.find("a-transmettre-" + pendingId));
    }

    // Nothing is left to pay: no instalment is offered, the goods can be handed over or the money refunded.
    void aFullyPaidLayawayOffersNoInstalment_data()
    {
        QTest::addColumn<bool>("paidOnTheServer");
        QTest::newRow("paid before it was opened") << true;
        QTest::newRow("paid up on this screen") << false;
    }
    void aFullyPaidLayawayOffersNoInstalment()
    {
        QFETCH(bool, paidOnTheServer);
        Fixture f;
        // 5000 + 15000 reaches the total of 20000. The payment is added before the first reading
        // so that the copy kept on the device is already paid up.
        if (paidOnTheServer)
            f.payments.append(QJsonObject {
                { "id", "p-2" }, { "method", "CASH" }, { "amount", 15000 }, { "recordedAt", "2026-02-20T09:00:00Z" } });
        await(f.t.container.read(layawayRepositoryProvider).listLayaways("shop-1"));
        // In the second row this keeps the instalment waiting on the device, which shows that a
        // payment not yet sent is enough to count the layaway as paid.
        f.t.connectivity.setOnline(false);
        QPointer<LayawayDetailScreen> detail = f.openDetail();
        if (!paidOnTheServer) {
            QVERIFY(f.harness.find("encaisser"));
            f.payThroughTheDialog("15000");
            QTRY_VERIFY(detail->epargne().hasPendingPayments());
        }
        QTRY_VERIFY(f.harness.find("entierement-payee"));
        QVERIFY(!f.harness.shows("Encaisser un versement"));
        QVERIFY(!f.harness.find("encaisser"));
        QVERIFY(f.harness.find("remettre"));
        QVERIFY(f.harness.find("rembourser"));
    }

    // The layaway left (back) while its instalment is being sent: the answer comes once the screen is gone,
    // nothing draws on it, and the instalment is on the server with nothing left waiting.
    void leavingTheLayawayWhileItsInstalmentIsSentKeepsIt()
    {
        Fixture f;
        QPointer<LayawayDetailScreen> detail = f.openDetail();
        // The payment is passed as a function because the harness has to start it itself, so as to
        // leave the screen between the request and its answer.
        QVERIFY(f.harness.leaveWhileItsRequestRuns(
            f.t.server, "POST", paymentsPath, detail, [&f] { f.payThroughTheDialog("2500"); }));
        QCOMPARE(f.t.server.count("POST", paymentsPath), 1);
        QCOMPARE(
            f.t.server.requestsTo("POST", paymentsPath).first().json().toObject().value("amount").toDouble(), 2500);
        // Holds the layaways that still have instalments to send; empty means that the answer was
        // taken into account although its screen had gone.
        QVERIFY(await(f.t.container.read(layawayRepositoryProvider).versementsEnAttenteParEpargne("shop-1")).isEmpty());
    }

    // A message after an instalment shows above the layaway's buttons, never over "Rembourser" and "Remettre".
    void aMessageLeavesTheLayawaysButtonsInReach()
    {
        Fixture f;
        await(f.t.container.read(layawayRepositoryProvider).listLayaways("shop-1"));
        f.t.connectivity.setOnline(false);
        QPointer<LayawayDetailScreen> detail = f.openDetail();
        f.harness.navigator()->showSnackBar({ QStringLiteral("Versement enregistré."), {}, {}, 4000, false });
        f.harness.settle();
        SnackBarHost* snack = f.harness.navigator()->snackBars();
        QTRY_VERIFY(snack->isVisible());
        // Both rectangles are brought into the window's coordinates. The message and the buttons
        // have different parents, so their own positions could not be compared.
        const QRect message(snack->mapTo(f.harness.window(), QPoint(0, 0)), snack->size());
        for (const QString& name : { QStringLiteral("rembourser"), QStringLiteral("remettre") }) {
            QWidget* button = f.harness.find(name);
            QVERIFY(button);
            const QRect place(button->mapTo(f.harness.window(), QPoint(0, 0)), button->size());
            QVERIFY2(!message.intersects(place), qPrintable(name));
        }
    }

    void handOverCarriesTheOpenTill()
    {
        Fixture f;
        // Opened before the detail, because the hand-over has to name the session that is open at
        // that moment.
        const CashSession till
            = await(f.t.container.read(cashSessionRepositoryProvider).openSession("XAF", "shop-1", 10000));
        LayawayDetailScreen* detail = f.openDetail();
        QVERIFY(f.harness.click("remettre"));
        // 20000 less the 5000 paid leaves 15000, so the confirmation has to warn that the rest
        // becomes the customer's debt.
        QTRY_VERIFY(f.harness.shows("Il reste "));
        QVERIFY(f.harness.shows("Ce montant deviendra une dette du client"));
        QVERIFY(f.harness.clickAndWait("confirmer-remettre", detail, &LayawayDetailScreen::actionTerminee));
        const QList<RecordedRequest> sent = f.t.server.requestsTo("POST", handOverPath);
        QCOMPARE(sent.size(), 1);
        // The till is named by the id given on the device, which exists even before the server
        // knows the session.
        QCOMPARE(sent[0].json().toObject().value("clientCashSessionId").toString(), till.clientSessionId);
        QCOMPARE(f.harness.navigator()->snackBars()->currentMessage(),
            QStringLiteral("Marchandise remise, vente enregistrée."));
    }

    void refusalWithABlankMessageShowsTheScreensText()
    {
        Fixture f;
        // Three spaces are not an empty string: the message has to be trimmed before deciding
        // whether the server said anything worth showing.
        f.t.server.on("POST", handOverPath, [](const RecordedRequest&) {
            return FakeResponse::json(QJsonObject { { "message", "   " } }, 409);
        });
        LayawayDetailScreen* detail = f.openDetail();
        QVERIFY(f.harness.click("remettre"));
        QTRY_VERIFY(f.harness.find("confirmer-remettre"));
        QVERIFY(f.harness.clickAndWait("confirmer-remettre", detail, &LayawayDetailScreen::actionTerminee));
        QCOMPARE(f.harness.navigator()->snackBars()->currentMessage(),
            QStringLiteral("Impossible de remettre la marchandise. Réessayez."));
        QVERIFY(f.harness.navigator()->snackBars()->currentIsError());
        // After a refusal the screen must be free again, or the cashier could not try a second
        // time as the message suggests.
        QVERIFY(!detail->isBusy());
    }
    void theQuantityFieldGoesWithItsScreen_data()
    {
        QTest::addColumn<bool>("loaded");
        QTest::newRow("while its products load") << false;
        QTest::newRow("once its products are read") << true;
    }
    void theQuantityFieldGoesWithItsScreen()
    {
        QFETCH(bool, loaded);
        Fixture f;
        // The screen is not given to the navigator, so the test owns it and deletes it itself.
        auto* screen = new OpenLayawayScreen(f.t.container, f.shop);
        QSignalSpy read(screen, &OpenLayawayScreen::produitsCharges);
        if (loaded)
            QVERIFY(read.wait(quarnetWaitCeilingMs));
        // In the first row no event has been processed since the constructor, so the products are
        // still being read when the screen is deleted.
        QCOMPARE(screen->isLoading(), !loaded);
        // A QPointer becomes null when its object is destroyed, which is how the test sees that
        // the field did not outlive its screen.
        const QPointer<QLineEdit> field = screen->quantityField();
        delete screen;
        QVERIFY(!field);
    }
    void openingChecksItsFormAndSaysWhyOffline()
    {
        Fixture f(false);
        auto* screen = new OpenLayawayScreen(f.t.container, f.shop);
        QSignalSpy loaded(screen, &OpenLayawayScreen::produitsCharges);
        f.harness.navigator()->push(screen);
        QVERIFY(!loaded.isEmpty() || loaded.wait(quarnetWaitCeilingMs));
        f.harness.settle();
        // The device is offline here, yet the message is about the form: an incomplete form is
        // refused before the connection is looked at.
        QVERIFY(f.harness.clickAndWait("ouvrir-epargne", screen, &OpenLayawayScreen::ouvertureTerminee));
        QCOMPARE(f.harness.errorText(),
            QStringLiteral("Choisissez un client, un produit, et une quantité supérieure à zéro."));

        Product product;
        product.id = "p-1";
        product.name = "Riz";
        product.salePrice = 4000;
        Customer customer;
        customer.id = "cust-1";
        customer.name = "Rose";
        // Product and customer are given to the screen directly, without going through its
        // pickers, which are not what this test is about.
        screen->choisirProduit(product);
        screen->choisirClient(customer);
        screen->quantityField()->setText("1,5");
        // 1.5 × 4000 = 6000, with the quantity read from a decimal comma. The total is
        // dereferenced, so it must hold a value, and the product is chosen first.
        QCOMPARE(*screen->total(), 6000.0);
        screen->quantityField()->setText("abc");
        // A quantity that cannot be read counts as zero; it does not keep the last good total on
        // the screen.
        QCOMPARE(*screen->total(), 0.0);
        screen->quantityField()->setText("2");
        // The form is complete this time, so what stops it is the missing connection.
        QVERIFY(f.harness.clickAndWait("ouvrir-epargne", screen, &OpenLayawayScreen::ouvertureTerminee));
        QCOMPARE(f.harness.errorText(),
            QStringLiteral("Impossible de ouvrir une épargne sans connexion. Les versements, eux, s'enregistrent "
                           "hors ligne."));
        QCOMPARE(f.harness.navigator()->top(), screen); // the form stays, with what was typed
        QCOMPARE(screen->quantityField()->text(), QStringLiteral("2"));
    }
};

QUARNET_TEST(TestLayawayScreens)

} // namespace tst_layaway_screens

#include "tst_layaway_screens.moc"
