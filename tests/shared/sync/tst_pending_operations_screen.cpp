/*
 * Runs the pending-operations screen against a temporary local database, a test container and a
 * fake server. Tests write rows into the sending queue with ecrireEnFile, open the screen through
 * Fixture::open, then read the visible cards, texts and snack bar messages or click buttons by
 * object name. The queue behind the screen is checked separately through Fixture::unsent, so a
 * card that vanished and an operation really dropped are two distinct assertions. Rows are written
 * before open, and the tests that send register their senders before clicking. The screen's charge
 * signal marks the end of a reload; tests spy on it before the action that causes it.
 */
#include "core/formatting/money_format.h"
#include "core/local_db/local_database.h"
#include "core/providers/core_providers.h"
#include "core/sync/connectivity_sync_coordinator.h"
#include "core/sync/sync_queue_service.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/catalog/presentation/catalogue_operation_description.h"
#include "features/customer/data/customer_providers.h"
#include "features/customer/presentation/customer_operation_description.h"
#include "features/inventory/data/inventory_providers.h"
#include "features/inventory/presentation/stock_movement_description.h"
#include "features/sales/data/sales_providers.h"
#include "features/sales/presentation/sale_operation_description.h"
#include "features/supplier/data/supplier_providers.h"
#include "queued_sales.h"
#include "screen_test.h"
#include "shared/sync/pending_operations_screen.h"
#include "shared/widgets/liste_en_colonnes.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/snack_bar_host.h"
#include "temporary_database.h"
#include "test_container.h"
#include "test_registry.h"
#include "test_tasks.h"
#include "textes_coupes.h"

#include <QJsonArray>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace tst_pending_operations_screen {

namespace {

// A Monday, 2 March 2026 at 08:00 local time. Tests add seconds to it to order their operations,
// and the screen is expected to print it as "02/03/2026 08:00", so changing it also changes
// expected texts.
const QDateTime lundi(QDate(2026, 3, 2), QTime(8, 0));

// A sale as the counter queues it, of one unit of the product.
QJsonObject venteDe(const QString& productId, const QString& saleId = QStringLiteral("v1"))
{
    // The payment of 500 matches the sale price of product "a" in the fixture. Two sales in one
    // test need different ids when the server's answer depends on clientSaleId, as in the test
    // that holds the first sale.
    return { { "clientSaleId", saleId },
        { "items", QJsonArray { QJsonObject { { "productId", productId }, { "quantity", 1 } } } },
        { "payments", QJsonArray { QJsonObject { { "method", "CASH" }, { "amount", 500 } } } } };
}

// One complete environment per test, with nothing carried over from another. Members are
// initialised in declaration order, not in the order of the initialiser list: db must stay before
// local, which is bound to what db.open() returns, and t before harness, which takes t.clock. They
// are destroyed in reverse, so the harness goes before the container and the database.
struct Fixture
{
    Fixture() : local(db.open()), harness(QSize(1280, 720), t.clock)
    {
        t.signIn();
        // The detail lines the features give their operations when the application starts.
        DescriptionsDOperations& descriptions = t.container.read(descriptionsDOperationsProvider);
        // Without these four registrations the cards would lack details such as "Ananas" that the
        // tests look for. They are done before any screen is built.
        describeSales(descriptions);
        describeStockMovements(descriptions);
        describeCustomerOperations(descriptions);
        describeCatalogueOperations(descriptions);
        // Makes both shops known locally. A shop known under another organisation, "org-2", has
        // its operations left out, so an operation written for a shop absent from this list needs
        // its own call.
        connaitreLesBoutiques(local, { "shop-1", "shop-2" });
        // Gives product "a" the name that the detail lines and the abandon questions print.
        // Product "b", used by some tests, has no row here.
        await(local.insert("products",
            { { "id", "a" }, { "shop_id", "shop-1" }, { "name", "Ananas" }, { "sale_price", 500 },
                { "currency", "XAF" }, { "current_stock", 3 } }));
    }

    // Shows the screen and returns once its first load is over, waiting at most 5 seconds for it.
    // Without a shop id the screen lists every shop. Rows must already be in the queue for the
    // first load to find them.
    PendingOperationsScreen* open(std::optional<QString> shopId = std::nullopt)
    {
        screen = new PendingOperationsScreen(t.container, shopId);
        // The spy is connected before the screen is shown because the load may finish inside
        // show(). The signal would then already have passed and a plain wait would run to its
        // timeout, hence the isEmpty() test first.
        QSignalSpy loaded(screen, &PendingOperationsScreen::charge);
        harness.show(screen);
        if (loaded.isEmpty())
            loaded.wait(5000);
        harness.settle();
        return screen;
    }

    // The operations' cards, top to bottom.
    QStringList cards() const
    {
        QList<QWidget*> found;
        for (QWidget* w : harness.window()->findChildren<QWidget*>()) {
            // The trailing hyphen matters: the list itself is named "operations-liste" and must
            // not be taken for a card. Hidden widgets are skipped, so the result is what a user
            // could see.
            if (w->isVisible() && w->objectName().startsWith("operation-"))
                found.append(w);
        }
        // findChildren follows the widget tree, which need not be the order on screen. Global
        // coordinates make cards with different parents comparable.
        std::sort(found.begin(), found.end(),
            [](QWidget* a, QWidget* b) { return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y(); });
        QStringList names;
        // The prefix "operation-" is 10 characters long, so "operation-old" gives "old", the
        // operation's id.
        for (QWidget* w : found)
            names.append(w->objectName().mid(10));
        return names;
    }

    // Taps « Abandonner » on an operation's card and waits for the question (the queue is read first).
    bool askAbandon(const QString& id)
    {
        // True as soon as either dialog is there: the question (abandon-dialog) or the refusal
        // (abandon-refuse). Callers must check a text or a button to know which one they got. If
        // the click finds nothing to press, the result is false at once, without waiting.
        return harness.click("abandonner-" + id)
            && waitFor([this] { return harness.find("abandon-dialog") || harness.find("abandon-refuse"); });
    }

    // Counts what the queue service still holds as unsent, whatever the screen displays. It can
    // exceed the number of cards when the signed-in role hides some operations.
    int unsent() { return await(t.container.read(syncQueueServiceProvider).pendingOperations()).size(); }
    // The texts of an operation's card; none while the list is read again and the card is not shown.
    QString textsOf(const QString& id) const
    {
        // A missing card gives an empty text, in which no phrase is ever found. A check made while
        // a reload may be running therefore has to be repeated, as QTRY_VERIFY does, and a "does
        // not contain" check means something only when the card is known to be there.
        QStringList texts;
        QWidget* card = harness.find("operation-" + id);
        if (!card)
            return QString();
        for (QLabel* label : card->findChildren<QLabel*>())
            texts.append(label->text());
        return texts.join('\n');
    }

    TemporaryDatabase db;
    TestContainer t;
    LocalDatabase& local;
    ScreenHarness harness;
    // A QPointer becomes null when the screen is destroyed, so the fixture never holds a dangling
    // address.
    QPointer<PendingOperationsScreen> screen;
};

// The text of the empty screen. Tests that empty the queue use it as proof that the reload which
// follows has taken place.
const QString toutEstArrive = "Tout est arrivé au serveur. Ce téléphone affiche les mêmes chiffres que les autres.";

} // namespace

// Qt Test calls each private slot as a test, except those ending in _data, which fill the table of
// rows for the slot of the same name. Each row runs the slot again with a new Fixture.
class TestPendingOperationsScreen : public QObject
{
    Q_OBJECT
private slots:
    void nothingUnsentSaysEverythingArrived()
    {
        Fixture f;
        // A row that stays in the queue's table but carries a syncedAt. The screen must treat it
        // as arrived, not merely find the table empty.
        PendingOperation sent = operationEnFile("sent", "SALE_CREATED", lundi);
        sent.syncedAt = lundi.addSecs(60);
        ecrireEnFile(f.local, sent);
        f.open();
        QVERIFY(f.harness.shows(toutEstArrive));
        QVERIFY(f.cards().isEmpty());
        // Its two lines whole, at the widths a window takes.
        for (const int width : { 1280, 700, 420 }) {
            f.harness.resize(width);
            f.harness.settle();
            QCOMPARE(textesCoupes(f.harness.window()), QStringList {});
        }
    }

    // An invalid QVariant stands for "no shop filter". The other shop's operation is recorded
    // between the two others, so filtering has to take it out of the middle and keep the order of
    // the rest.
    void listsWhatWaitsOldestFirst_data()
    {
        QTest::addColumn<QVariant>("shopId");
        QTest::addColumn<QStringList>("cards");
        QTest::newRow("every shop") << QVariant() << QStringList { "old", "other-shop", "new" };
        QTest::newRow("one shop") << QVariant("shop-1") << QStringList { "old", "new" };
    }
    void listsWhatWaitsOldestFirst()
    {
        QFETCH(QVariant, shopId);
        QFETCH(QStringList, cards);
        Fixture f;
        // In the order they were recorded on this device, which is the queue's.
        ecrireEnFile(f.local, operationEnFile("old", "SALE_CREATED", lundi, venteDe("a")));
        PendingOperation other = operationEnFile("other-shop", "EXPENSE_RECORDED", lundi.addSecs(60));
        other.shopId = "shop-2";
        ecrireEnFile(f.local, other);
        ecrireEnFile(f.local, operationEnFile("new", "CUSTOMER_CREATED", lundi.addSecs(120), { { "name", "Awa" } }));
        // QVariant can hold "no value", which the table needs, whereas the screen takes an
        // optional. This line turns one into the other.
        f.open(shopId.isValid() ? std::optional<QString>(shopId.toString()) : std::nullopt);
        QCOMPARE(f.cards(), cards);
        QVERIFY(f.harness.shows("Vente"));
        QVERIFY(f.harness.shows("Ananas"));
        QVERIFY(f.harness.shows("Nouveau client"));
        QVERIFY(f.harness.shows("Enregistrée le 02/03/2026 08:00"));
        // The label of the EXPENSE_RECORDED operation, the only one in shop-2. It must appear
        // without a filter and disappear with shop-1.
        QCOMPARE(f.harness.shows("Sortie d’argent"), !shopId.isValid());
        // None of the three rows has a syncedAt, so there is no last successful send to date.
        QVERIFY(f.harness.shows("Ce téléphone n’a encore jamais rien envoyé au serveur."));
    }

    void refusedAndTransientFailuresReadDifferently()
    {
        Fixture f;
        PendingOperation sent = operationEnFile("sent", "SALE_CREATED", lundi);
        // Deliberately the evening before the operation's own recording time: the expected
        // "01/03/2026 18:30" can only come from syncedAt, not from the 08:00 of lundi.
        sent.syncedAt = QDateTime(QDate(2026, 3, 1), QTime(18, 30));
        ecrireEnFile(f.local, sent);
        // Five refusals for an invalid payload: the card must give the server's own message. The
        // next operation failed for a passing reason with a count of 0, and its card must promise
        // a later send instead of speaking of a refusal.
        ecrireEnFile(f.local,
            refusee(operationEnFile("refused", "SALE_CREATED", lundi, venteDe("a")),
                SortDeLOperation::chargeUtileInvalide, "serveur: Produit inconnu", 5, lundi));
        ecrireEnFile(f.local,
            refusee(operationEnFile("transient", "SALE_CREATED", lundi.addSecs(1)), SortDeLOperation::transitoire,
                "Serveur injoignable", 0, lundi));
        f.open();
        QVERIFY(f.harness.shows("Dernier envoi réussi : 01/03/2026 18:30."));
        QVERIFY(f.textsOf("refused").contains("Le serveur a refusé : serveur: Produit inconnu"));
        QVERIFY(f.textsOf("transient").contains("Pas encore envoyée. Elle partira dès que le réseau le permettra."));
        QVERIFY(!f.textsOf("transient").contains("refusé"));
    }

    // Three stock counts, two of them on product "a". The first has failed for a passing reason,
    // so the recount of "a" must wait behind it, while the count of "b" concerns another record
    // and stays free to leave.
    void anOperationHeldByAnEarlierOneOnItsRecordSaysWhy()
    {
        Fixture f;
        enregistrerLesEnvoisDeStock(f.t.container);
        // The product id is what decides whether two counts touch the same record. The quantities
        // 10, 8 and 4 play no part in the wait.
        const auto count = [](const QString& productId, double counted) {
            return QJsonObject { { "kind", "ADJUSTMENT" }, { "productId", productId }, { "countedQuantity", counted } };
        };
        ecrireEnFile(f.local,
            refusee(operationEnFile("first", "STOCK_MOVEMENT_CREATED", lundi, count("a", 10)),
                SortDeLOperation::transitoire, "serveur: Maintenance", 0, lundi));
        ecrireEnFile(f.local, operationEnFile("recount", "STOCK_MOVEMENT_CREATED", lundi.addSecs(60), count("a", 8)));
        ecrireEnFile(f.local, operationEnFile("other", "STOCK_MOVEMENT_CREATED", lundi.addSecs(120), count("b", 4)));
        f.open();
        const QString waiting = "En attente d'une opération précédente";
        QVERIFY(f.textsOf("recount").contains(waiting));
        QVERIFY(!f.textsOf("recount").contains("Pas encore envoyée"));
        // The operation at the head of its record waits for nobody, so it must not carry the
        // phrase shown on the one it holds back.
        QVERIFY(!f.textsOf("first").contains(waiting));
        QVERIFY(f.textsOf("other").contains("Pas encore envoyée. Elle partira dès que le réseau le permettra."));
        QVERIFY(!f.textsOf("other").contains(waiting));
    }

    // Operations recorded on this device by several users: the signed-in one ("user-1") sees and abandons only
    // what that role may act on.
    void showsAndAbandonsOnlyWhatTheUserMayActOn_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("cards");
        // The owner sees all five, including the operation without a known author. The shop
        // manager sees the employee's and their own, but not another manager's nor the unknown
        // one. The employee sees only their own.
        QTest::newRow("owner") << "OWNER" << QStringList { "owner", "manager", "employee", "mine", "unknown" };
        QTest::newRow("shop manager") << "SHOP_MANAGER" << QStringList { "employee", "mine" };
        QTest::newRow("employee") << "EMPLOYEE" << QStringList { "mine" };
    }
    void showsAndAbandonsOnlyWhatTheUserMayActOn()
    {
        QFETCH(QString, role);
        QFETCH(QStringList, cards);
        Fixture f;
        // Signs in again over the fixture's sign-in, before the screen is opened, so that the list
        // is filtered by the role of this row.
        f.t.signIn(role);
        // Each recorded operation is one minute later than the last, which fixes the order of the
        // cards.
        int minute = 0;
        const auto record = [&](const QString& id, const QString& by, const QString& byRole) {
            PendingOperation operation
                = operationEnFile(id, "SALE_CREATED", lundi.addSecs(60 * minute++), venteDe("a"));
            // With no author given, both author fields stay as operationEnFile left them. This is
            // the "unknown" case, which only the owner may act on.
            if (!by.isEmpty()) {
                operation.recordedBy = by;
                operation.recordedByRole = byRole;
            }
            ecrireEnFile(f.local, operation);
        };
        record("owner", "o-1", "OWNER");
        record("manager", "m-1", "SHOP_MANAGER");
        record("employee", "e-2", "EMPLOYEE");
        record("mine", "user-1", role);
        record("unknown", "", "");
        f.open();
        QCOMPARE(f.cards(), cards);

        // The queue itself refuses to drop what the screen does not offer.
        SyncQueueService& queue = f.t.container.read(syncQueueServiceProvider);
        // Goes straight to the queue with every id but "mine", including those the screen hides
        // from this role.
        await(queue.abandonnerParLUtilisateur({ "owner", "manager", "employee", "unknown" }));
        // Of the cards.size() operations the role may act on, all but "mine" are gone. Owner: 5 -
        // 5 + 1 = 1 left; shop manager: 5 - 2 + 1 = 4; employee: 5 - 1 + 1 = 5, so nothing was
        // dropped.
        QCOMPARE(f.unsent(), 5 - cards.size() + 1);
        QVERIFY(f.askAbandon("mine"));
        QSignalSpy reloaded(f.screen.data(), &PendingOperationsScreen::charge);
        QVERIFY(f.harness.click("abandon-confirmer"));
        QVERIFY(!reloaded.isEmpty() || reloaded.wait(5000));
        f.harness.settle();
        // "mine" has now gone too: 0, 3 and 4 remain for the three roles. What is left is exactly
        // what the role could not see.
        QCOMPARE(f.unsent(), 5 - cards.size());
    }

    // An operation refused five times is no longer waiting for the network, yet a retry by hand
    // must send it. The test follows the buttons during the send, then the list and the request
    // that left.
    void retrySendsAtOnceThenReloads()
    {
        Fixture f;
        enregistrerEnvoiDesVentes(f.t.container);
        // A slow answer keeps the send visibly running whatever the machine's load.
        f.t.server.on("POST", "/api/shops/shop-1/sales", FakeResponse::json(QJsonObject {}, 201).delayed(500));
        ecrireEnFile(f.local,
            refusee(operationEnFile("refused", "SALE_CREATED", lundi, venteDe("a")),
                SortDeLOperation::chargeUtileInvalide, "serveur: Produit inconnu", 5, lundi));
        ecrireEnFile(f.local, operationEnFile("waiting", "CUSTOMER_CREATED", lundi.addSecs(5)));
        f.open();
        QVERIFY(f.harness.click("reessayer-refused"));
        // One flag for the whole screen: every row's button waits.
        auto* other = f.harness.find<QPushButton>("reessayer-waiting");
        // Read with no wait after the click: the label must change within the click itself. The
        // button belongs to the other row, not to the one pressed.
        QCOMPARE(other->text(), "Envoi en cours…");
        QVERIFY(!other->isEnabled());
        QTRY_COMPARE(f.cards(), QStringList { "waiting" });
        QCOMPARE(f.t.server.count("POST", "/api/shops/shop-1/sales"), 1);
        // The body sent must be the queued payload unchanged, apart from queuedSeconds, which the
        // send adds. That key is checked for and then removed so the rest can be compared as a
        // whole.
        QJsonObject sent = f.t.server.requestsTo("POST", "/api/shops/shop-1/sales")[0].json().toObject();
        QVERIFY(sent.contains("queuedSeconds"));
        sent.remove("queuedSeconds");
        QCOMPARE(sent, venteDe("a"));
        QCOMPARE(f.harness.find<QPushButton>("reessayer-waiting")->text(), "Réessayer maintenant");
        // The time of the send, 09:00, and not the 08:00 at which the sale was recorded.
        QVERIFY(f.harness.shows("Dernier envoi réussi : 02/03/2026 09:00."));
    }

    // A sending pass that empties the queue empties the screen, without « Actualiser ».
    void aPassThatSendsEverythingEmptiesTheScreen()
    {
        Fixture f;
        enregistrerEnvoiDesVentes(f.t.container);
        f.t.server.on("POST", "/api/shops/shop-1/sales", FakeResponse::dropped());
        ecrireEnFile(f.local, operationEnFile("sale", "SALE_CREATED", lundi, venteDe("a")));
        f.open();
        QTRY_COMPARE(f.cards(), QStringList { "sale" });
        // Answering the same route again takes the place of the dropped connection set earlier:
        // from here on the server accepts the sale.
        f.t.server.on("POST", "/api/shops/shop-1/sales", FakeResponse::json(QJsonObject {}, 201));
        await(f.t.container.read(connectivitySyncCoordinatorProvider).periodicSync());
        QTRY_VERIFY(f.cards().isEmpty());
        // Exactly one request is expected: the one made by the pass.
        QCOMPARE(f.t.server.count("POST", "/api/shops/shop-1/sales"), 1);
    }

    // « Réessayer maintenant » says what happened: sent, or why it is still there.
    void aRetrySaysWhatHappened()
    {
        Fixture f;
        enregistrerEnvoiDesVentes(f.t.container);
        f.t.server.on("POST", "/api/shops/shop-1/sales", FakeResponse::dropped());
        ecrireEnFile(f.local, operationEnFile("sale", "SALE_CREATED", lundi, venteDe("a")));
        f.open();
        QVERIFY(f.harness.click("reessayer-sale"));
        // The message is made of a result, a cause and what happens next. Its start and end are
        // checked apart, leaving the wording between them free.
        QTRY_VERIFY(f.harness.navigator()->snackBars()->currentMessage().startsWith(
            "Pas encore envoyée : Le serveur est injoignable pour le moment"));
        QVERIFY(f.harness.navigator()->snackBars()->currentMessage().endsWith(
            "Elle repartira dès que le réseau le permettra."));
        // In the shop owner's words: the request itself stays in the log.
        QVERIFY(!f.harness.navigator()->snackBars()->currentMessage().contains("/api/"));
        // The list is read again after the message: the sale is back on it once read.
        QTRY_COMPARE(f.cards(), QStringList { "sale" });

        f.t.server.on("POST", "/api/shops/shop-1/sales", FakeResponse::json(QJsonObject {}, 201));
        QVERIFY(f.harness.click("reessayer-sale"));
        QTRY_COMPARE(f.harness.navigator()->snackBars()->currentMessage(), "Opération envoyée au serveur.");
        // The list is read again after the message: the empty screen follows.
        QTRY_VERIFY(f.harness.shows(toutEstArrive));
    }

    // « Réessayer maintenant » while the coordinator's pass runs: that pass goes on and the screen simply reloads.
    // Nothing tried the server for this operation: nothing is said of the server.
    void aRetryDuringAPassSimplyReloads()
    {
        Fixture f;
        enregistrerEnvoiDesVentes(f.t.container);
        // The pass is held on the first sale's slow answer, whatever the machine's load.
        f.t.server.on("POST", "/api/shops/shop-1/sales", [](const RecordedRequest& request) {
            // "v1" is the default id given by venteDe, so it marks the first sale; the second is
            // "v2". The first answer takes 6 seconds and the second comes at once.
            const bool first = request.json().toObject().value("clientSaleId") == "v1";
            return FakeResponse::json(QJsonObject {}, 201).delayed(first ? 6000 : 0);
        });
        ecrireEnFile(f.local, operationEnFile("first", "SALE_CREATED", lundi, venteDe("a")));
        ecrireEnFile(f.local, operationEnFile("second", "SALE_CREATED", lundi.addSecs(5), venteDe("b", "v2")));
        f.open();
        // Starts the pass without awaiting it, so the test can click while it runs. A QCoro task
        // begins at once and goes on after its Task object is dropped. The coordinator is a
        // parameter and not a capture: the lambda object dies at the end of this statement, and
        // captures read after the first suspension would dangle, while parameters are kept in the
        // coroutine's frame.
        [](ConnectivitySyncCoordinator& coordinator) -> QCoro::Task<> { co_await coordinator.periodicSync(); }(
                                                         f.t.container.read(connectivitySyncCoordinatorProvider));
        // One request received means the pass has reached the first sale and is held there.
        // Clicking earlier could come before the pass and start an ordinary retry.
        QTRY_COMPARE(f.t.server.count("POST", "/api/shops/shop-1/sales"), 1);
        QVERIFY(f.t.container.read(connectivitySyncCoordinatorProvider).isRunning());

        QSignalSpy reloaded(f.screen.data(), &PendingOperationsScreen::charge);
        QVERIFY(f.harness.click("reessayer-second"));
        QVERIFY(!reloaded.isEmpty() || reloaded.wait(quarnetWaitCeilingMs));
        QTRY_COMPARE(f.harness.find<QPushButton>("reessayer-second")->text(), "Réessayer maintenant");
        // An empty message shows that the retry announced neither a success nor an unreachable
        // server.
        QCOMPARE(f.harness.navigator()->snackBars()->currentMessage(), QString());
        // The running pass sends it after the first: the screen empties by itself.
        QTRY_VERIFY(f.harness.shows(toutEstArrive));
        // One request per sale: the click during the pass did not send the second sale a second
        // time.
        QCOMPARE(f.t.server.count("POST", "/api/shops/shop-1/sales"), 2);
    }

    // A payload that does not read is refused on this device, and says so: not as the server's refusal.
    void aPayloadThatDoesNotReadIsSaidUnreadableHere()
    {
        Fixture f;
        enregistrerLesEnvoisDeStock(f.t.container);
        // The field "note" holds the number 12 where text is expected. Everything else in the
        // payload can be read, which is why the card can still describe the entry.
        ecrireEnFile(f.local,
            operationEnFile("count", "STOCK_MOVEMENT_CREATED", lundi,
                QJsonObject { { "productId", "a" }, { "kind", "ENTRY" }, { "quantity", 2 }, { "note", 12 } }));
        f.open();
        QVERIFY(f.harness.click("reessayer-count"));
        QTRY_VERIFY(
            f.textsOf("count").contains("Illisible sur ce téléphone : le champ « note » n'a pas le type attendu."));
        QVERIFY(!f.textsOf("count").contains("Le serveur a refusé"));
        QVERIFY(f.textsOf("count").contains("Ananas — 2 ajoutés"));
        // The payload is rejected before any request leaves, whatever the route.
        QVERIFY(f.t.server.requests().isEmpty());
    }

    // An old value given up after five refusals, then a newer one on the same record accepted: retried by
    // hand, the old one is not sent before the user chose, knowing a newer value is already on the server.
    void aRetryByHandOfAnOvertakenOperationAsksFirst_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QJsonObject>("older");
        QTest::addColumn<QJsonObject>("newer");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("sendAnyway");
        // Each helper builds the older and the newer payload for the same record, product "a" or
        // order "o1". Only the value differs, for example a count of 7 given up and then 5
        // accepted.
        const auto count = [](double counted) {
            return QJsonObject { { "kind", "ADJUSTMENT" }, { "productId", "a" }, { "countedQuantity", counted } };
        };
        const auto prices = [](double unitCost) {
            const QJsonObject line { { "productId", "a" }, { "quantity", 10 }, { "unitCost", unitCost } };
            return QJsonObject { { "orderId", "o1" }, { "lines", QJsonArray { line } } };
        };
        const auto reception = [](double received) {
            const QJsonObject line { { "productId", "a" }, { "received", received }, { "damaged", 0 } };
            return QJsonObject { { "orderId", "o1" }, { "lines", QJsonArray { line } } };
        };
        const QString counts = "/api/shops/shop-1/products/a/stock/adjustments";
        const QString order = "/api/shops/shop-1/supplier-orders/o1";
        const QString partial = order + "/receive-partial";
        // Three kinds of operation times two choices give six rows. The name of each row carries
        // the choice, so a failure tells which button was involved.
        for (const bool anyway : { true, false }) {
            const char* choice = anyway ? "sent anyway" : "abandoned";
            QTest::addRow("count, %s", choice)
                << "STOCK_MOVEMENT_CREATED" << count(7) << count(5) << "POST" << counts << anyway;
            QTest::addRow("order prices, %s", choice)
                << "SUPPLIER_ORDER_UPDATED" << prices(700) << prices(650) << "PUT" << order << anyway;
            QTest::addRow("reception, %s", choice)
                << "SUPPLIER_ORDER_PARTIAL" << reception(4) << reception(8) << "POST" << partial << anyway;
        }
    }
    void aRetryByHandOfAnOvertakenOperationAsksFirst()
    {
        QFETCH(QString, type);
        QFETCH(QJsonObject, older);
        QFETCH(QJsonObject, newer);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(bool, sendAnyway);
        Fixture f;
        // Both groups of senders are registered because the rows mix stock counts with supplier
        // orders.
        enregistrerLesEnvoisDeStock(f.t.container);
        enregistrerLesEtapesFournisseurs(f.t.container);
        f.t.server.on(method, path, FakeResponse::json(QJsonObject {}, 200));
        ecrireEnFile(f.local,
            refusee(operationEnFile("old", type, lundi, older), SortDeLOperation::chargeUtileInvalide,
                "serveur: Refusé", 5, lundi));
        // Recorded a minute after the old one and accepted 30 seconds later. Its syncedAt is what
        // makes the old operation overtaken; left unsent, it would merely be waiting behind it.
        PendingOperation accepted = operationEnFile("new", type, lundi.addSecs(60), newer);
        accepted.syncedAt = lundi.addSecs(90);
        ecrireEnFile(f.local, accepted);
        f.open();
        QVERIFY(f.harness.click("reessayer-old"));
        QTRY_VERIFY(f.harness.find("depassee-dialog"));
        QVERIFY(f.harness.shows("Une valeur plus récente est déjà arrivée"));
        // The question comes before any traffic: the server has received nothing while the dialog
        // is open.
        QCOMPARE(f.t.server.count(method, path), 0);
        // Created once the dialog is open, so that only a reload caused by the choice is counted.
        QSignalSpy reloaded(f.screen.data(), &PendingOperationsScreen::charge);
        QVERIFY(f.harness.click(sendAnyway ? "depassee-envoyer" : "depassee-abandonner"));
        QVERIFY(!reloaded.isEmpty() || reloaded.wait(10'000));
        f.harness.settle();
        // Sending anyway makes exactly one request, abandoning makes none. Either way the queue
        // ends with nothing unsent.
        QTRY_COMPARE(f.t.server.count(method, path), sendAnyway ? 1 : 0);
        QCOMPARE(f.unsent(), 0);
        if (!sendAnyway)
            QCOMPARE(f.harness.navigator()->snackBars()->currentMessage(), "Opération abandonnée.");
    }

    // Answers the same question twice. Cancelling must leave both the queue and the card as they
    // were; only the confirmation drops the sale.
    void abandonAsksFirst()
    {
        Fixture f;
        ecrireEnFile(f.local, operationEnFile("sale", "SALE_CREATED", lundi, venteDe("a")));
        f.open();
        QVERIFY(f.askAbandon("sale"));
        QVERIFY(f.harness.shows("Abandonner : Vente (Ananas) ?"));
        QVERIFY(f.harness.shows("Le client, lui, est déjà reparti avec la marchandise."));
        QVERIFY(f.harness.click("abandon-annuler"));
        QCOMPARE(f.unsent(), 1);
        QCOMPARE(f.cards(), QStringList { "sale" });

        QVERIFY(f.askAbandon("sale"));
        QSignalSpy reloaded(f.screen.data(), &PendingOperationsScreen::charge);
        QVERIFY(f.harness.click("abandon-confirmer"));
        QVERIFY(!reloaded.isEmpty() || reloaded.wait(5000));
        f.harness.settle();
        QCOMPARE(f.unsent(), 0);
        QCOMPARE(f.harness.navigator()->snackBars()->currentMessage(), "Opération abandonnée.");
        QVERIFY(f.harness.shows(toutEstArrive));
    }

    // A product made here and refused for good, a cash sale and a credit sale for a customer also made here
    // that name it. Abandoning the product is refused, naming each sale with its amount; each sale is then
    // abandoned on its own, after its own warning and amount, and the product last, listing nothing more.
    void abandoningARecordThatSalesNameIsRefusedWithTheirAmounts()
    {
        Fixture f;
        declareCatalogueOperations();
        enregistrerSynchronisationDesVentes(f.t.container);
        enregistrerLaSynchronisationDesClients(f.t.container);
        ecrireEnFile(f.local,
            refusee(operationEnFile("product", "PRODUCT_CREATED", lundi, { { "id", "a" }, { "name", "Ananas" } }),
                SortDeLOperation::chargeUtileInvalide, "serveur: Nom en double", 5, lundi));
        ecrireEnFile(f.local,
            operationEnFile(
                "customer", "CUSTOMER_CREATED", lundi.addSecs(30), { { "id", "c-local" }, { "name", "Awa" } }));
        // Inserting under an existing key replaces its value, so the payment of 500 from venteDe
        // gives way to the one asked for here.
        const auto sale = [](const QString& method, double amount) {
            QJsonObject body = venteDe("a");
            body.insert("payments", QJsonArray { QJsonObject { { "method", method }, { "amount", amount } } });
            return body;
        };
        ecrireEnFile(f.local, operationEnFile("cash", "SALE_CREATED", lundi.addSecs(60), sale("CASH", 500)));
        // The credit sale names two records made on this device, product "a" and customer
        // "c-local". Its customerId must equal the id in the queued customer's payload for the two
        // to be linked.
        QJsonObject credit = sale("CREDIT", 1200);
        credit.insert("customerId", "c-local");
        ecrireEnFile(f.local, operationEnFile("credit", "SALE_CREATED", lundi.addSecs(90), credit));
        f.open();

        // askAbandon also succeeds on a refusal. The text on the next line and the button
        // "abandon-compris" establish that this is the refusal.
        QVERIFY(f.askAbandon("product"));
        QVERIFY(f.harness.shows("Impossible d’abandonner : Nouveau produit (Ananas)"));
        QLabel* listed = f.harness.find<QLabel>("abandon-argent");
        QVERIFY(listed);
        QVERIFY2(listed->text().contains("• Vente (Ananas) — 500 FCFA"), qPrintable(listed->text()));
        QVERIFY2(listed->text().contains("— 1 200 FCFA"), qPrintable(listed->text()));
        QVERIFY(f.harness.click("abandon-compris"));
        f.harness.settle();
        // Product, customer, cash sale and credit sale: the refusal dropped none of the four.
        QCOMPARE(f.unsent(), 4);

        // Both sales have to go before the product is tried again, since either one alone still
        // names it.
        for (const QString& id : { QString("cash"), QString("credit") }) {
            QVERIFY(f.askAbandon(id));
            QVERIFY(f.harness.shows("Le client, lui, est déjà reparti avec la marchandise."));
            QLabel* amount = f.harness.find<QLabel>("abandon-montant");
            QVERIFY(amount);
            QCOMPARE(amount->text(), id == "cash" ? QString("Montant : 500 FCFA") : QString("Montant : 1 200 FCFA"));
            QSignalSpy reloaded(f.screen.data(), &PendingOperationsScreen::charge);
            QVERIFY(f.harness.click("abandon-confirmer"));
            QVERIFY(!reloaded.isEmpty() || reloaded.wait(5000));
            f.harness.settle();
        }
        // With no sale naming it any more, the same button now brings the question instead of the
        // refusal.
        QVERIFY(f.askAbandon("product"));
        QVERIFY(f.harness.shows("Abandonner : Nouveau produit (Ananas) ?"));
        QVERIFY(!f.harness.find<QLabel>("abandon-dependantes"));
        QSignalSpy reloaded(f.screen.data(), &PendingOperationsScreen::charge);
        QVERIFY(f.harness.click("abandon-confirmer"));
        QVERIFY(!reloaded.isEmpty() || reloaded.wait(5000));
        f.harness.settle();
        // Abandoning the credit sale does not take its customer along: the customer stays queued
        // in its own right.
        QCOMPARE(f.cards(), QStringList { "customer" });
    }

    // A sale damaged elsewhere (an item of the wrong type) is abandoned knowing what its payments that read bring,
    // as the unsent sales count it; when not one of them reads, no amount is said rather than 0.
    void theWarningBeforeAbandoningASaleGivesWhatItsPaymentsBring_data()
    {
        QTest::addColumn<QJsonArray>("payments");
        QTest::addColumn<QString>("amount"); // empty: none shown
        // Cash and credit both count: 1500 + 700 = 2200. The third payment has its amount as the
        // text "500", so it does not read and adds nothing.
        QTest::newRow("an item of the wrong type")
            << QJsonArray { QJsonObject { { "method", "CASH" }, { "amount", 1500 } },
                   QJsonObject { { "method", "CREDIT" }, { "amount", 700 } },
                   QJsonObject { { "method", "CASH" }, { "amount", "500" } } }
            << "Montant : " + formatMoneyForDocument(2200, "XAF");
        QTest::newRow("no payment that reads")
            << QJsonArray { QJsonObject { { "method", "CASH" }, { "amount", "500" } } } << QString();
    }
    void theWarningBeforeAbandoningASaleGivesWhatItsPaymentsBring()
    {
        QFETCH(QJsonArray, payments);
        QFETCH(QString, amount);
        Fixture f;
        enregistrerSynchronisationDesVentes(f.t.container);
        QJsonObject sale = venteDe("a");
        // The quantity is the word "deux" where a number is expected. The damage is in the items,
        // so the amount must still be worked out from the payments.
        sale.insert("items", QJsonArray { QJsonObject { { "productId", "a" }, { "quantity", "deux" } } });
        sale.insert("payments", payments);
        ecrireEnFile(f.local, operationEnFile("sale", "SALE_CREATED", lundi, sale));
        f.open();
        QVERIFY(f.askAbandon("sale"));
        QVERIFY(f.harness.shows("Le client, lui, est déjà reparti avec la marchandise."));
        QLabel* shown = f.harness.find<QLabel>("abandon-montant");
        // The label may be absent. That case becomes an empty text, which is how the table says
        // that no amount is shown.
        QCOMPARE(shown ? shown->text() : QString(), amount);
        QVERIFY(f.harness.click("abandon-annuler"));
        QCOMPARE(f.unsent(), 1);
    }

    // A long queue builds only the operations in view, wherever the list is scrolled, to its last operation.
    void aLongQueueBuildsOnlyTheOperationsInView()
    {
        Fixture f;
        // Numbers are padded to three digits, so i = 7 gives "sale-007" and the last operation is
        // "sale-099". The ids looked up after scrolling depend on this padding.
        for (int i = 0; i < 100; ++i)
            ecrireEnFile(f.local,
                operationEnFile(
                    QString("sale-%1").arg(i, 3, 10, QChar('0')), "SALE_CREATED", lundi.addSecs(i), venteDe("a")));
        f.open();
        // Unlike cards(), this also counts hidden widgets: what matters is how many were built,
        // not how many can be seen.
        const auto built = [&f] {
            int count = 0;
            for (QWidget* w : f.harness.window()->findChildren<QWidget*>()) {
                if (w->objectName().startsWith("operation-sale-"))
                    ++count;
            }
            return count;
        };
        // Guards the upper limit that follows, which an empty list would also meet.
        QVERIFY(built() > 0);
        QVERIFY2(built() < 30, qPrintable(QString::number(built())));
        auto* list = f.harness.find<ListeEnColonnes>("operations-liste");
        QVERIFY(list);
        // Scrolling to the end must build the last card and let go of the first; otherwise the
        // number of widgets would grow as the user scrolls.
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        f.harness.settle();
        QVERIFY(f.harness.find("operation-sale-099"));
        QVERIFY(!f.harness.find("operation-sale-000"));
        QVERIFY2(built() < 30, qPrintable(QString::number(built())));
    }

    void anUnreadableRowIsListedAndCanOnlyBeAbandoned()
    {
        Fixture f;
        PendingOperation broken = operationEnFile("broken", "SALE_CREATED", lundi);
        // The operation is turned into a row so that its payload can be replaced by text that is
        // not JSON. It is then inserted directly, since ecrireEnFile starts from a
        // PendingOperation and not from a raw row.
        SqlRow row = broken.toRow();
        row["payload_json"] = "{pas du json";
        await(f.local.insert("pending_operations", row));
        ecrireEnFile(f.local, operationEnFile("sale", "SALE_CREATED", lundi.addSecs(60), venteDe("a")));
        // Must come before open(), whose reading of the queue logs this warning. Qt Test also
        // fails the test if the expected message never comes, so this line checks the warning as
        // well as silencing it.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^File d'envoi : opération mise de côté"));
        f.open();
        // The extra parentheses keep the preprocessor from taking the comma inside the braces as a
        // separator between macro arguments. One-element lists do not need them.
        QCOMPARE(f.cards(), (QStringList { "broken", "sale" }));
        QVERIFY(f.harness.shows("Opération illisible"));
        QVERIFY(!f.harness.find<QPushButton>("reessayer-broken"));
        QVERIFY(f.harness.find<QPushButton>("reessayer-sale"));

        QVERIFY(f.askAbandon("broken"));
        // The operation's type is stored apart from the payload, so the question can still say
        // "Vente" though the sale's content is lost.
        QVERIFY(f.harness.shows("Abandonner : Opération illisible (Vente) ?"));
        QSignalSpy reloaded(f.screen.data(), &PendingOperationsScreen::charge);
        QVERIFY(f.harness.click("abandon-confirmer"));
        // The reload may already be over when the click returns.
        QVERIFY(reloaded.count() > 0 || reloaded.wait(5000));
        f.harness.settle();
        QCOMPARE(f.cards(), QStringList { "sale" });
    }

    void anUnreadableQueueSaysSo()
    {
        Fixture f;
        // Renaming the table makes the screen's read fail. The screen has to say so, because
        // showing an empty list would suggest that everything had been sent.
        await(f.local.execute("ALTER TABLE pending_operations RENAME TO autre_chose"));
        f.open();
        QVERIFY(f.harness.shows("Impossible de lire ce qui attend sur ce téléphone."));
    }

    void anotherOrganisationsOperationsAreNotShown()
    {
        Fixture f;
        // The shop is known on this device but under "org-2", so its operation sits in the same
        // table as ours and is told apart only by its shop.
        connaitreLesBoutiques(f.local, { "shop-b" }, "org-2");
        PendingOperation theirs = operationEnFile("theirs", "SALE_CREATED", lundi);
        theirs.shopId = "shop-b";
        ecrireEnFile(f.local, theirs);
        ecrireEnFile(f.local, operationEnFile("ours", "SALE_CREATED", lundi.addSecs(60), venteDe("a")));
        f.open();
        QCOMPARE(f.cards(), QStringList { "ours" });
        // The queue service leaves the other organisation's operation out as well: two rows are
        // unsent in the table and one is counted.
        QCOMPARE(f.unsent(), 1);
    }
};

// The class is declared in a .cpp file and uses Q_OBJECT, so its moc file has to be included after
// the class definition, as done at the very end.
QUARNET_TEST(TestPendingOperationsScreen)

} // namespace tst_pending_operations_screen

#include "tst_pending_operations_screen.moc"
