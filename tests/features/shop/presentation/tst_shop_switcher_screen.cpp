/*
 * Tests the screen that lists an organisation's shops, from loading to renaming, closing,
 * reopening and creating, and its banner for operations waiting too long. A fixture signs in with
 * a role and serves the shop routes from an array held in memory. A change travels from a click to
 * a request, which rewrites the array, and the screen then reads the list again. Tests arm
 * expectReload before that click and call waitForReload after it. The banner tests put operations
 * in the device's queue and run the stale check.
 */
#include "core/local_db/local_database.h"
#include "core/providers/core_providers.h"
#include "core/sync/connectivity_sync_coordinator.h"
#include "core/sync/sync_queue_service.h"
#include "features/shop/data/shop_providers.h"
#include "features/shop/presentation/cadre_d_accueil.h"
#include "features/shop/presentation/create_shop_screen.h"
#include "features/shop/presentation/shop_card.h"
#include "features/shop/presentation/shop_switcher_screen.h"
#include "queued_sales.h"
#include "shared/sync/pending_operations_screen.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/snack_bar_host.h"
#include "shared/widgets/text_form_field.h"
#include "signed_in_screen_fixture.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace tst_shop_switcher_screen {

namespace {

const QString shopsPath = "/api/organizations/org-1/shops";
// The ages of the queued operations are counted back from this moment.
const QDateTime maintenant(QDate(2026, 3, 2), QTime(9, 0));

QJsonObject shop(const QString& id, const QString& name, bool closed = false, const QString& reason = {})
{
    QJsonObject json { { "id", id }, { "organizationId", "org-1" }, { "name", name }, { "currency", "XAF" },
        { "timeZone", "Africa/Douala" }, { "closed", closed } };
    // Without a reason the key is absent altogether, rather than present with an empty text.
    if (!reason.isEmpty())
        json.insert("closureReason", reason);
    return json;
}

// The organisation's shops as the fake server keeps them: read, renamed, closed and reopened.
struct Organisation
{
    // Read anew at each GET, so a test may replace the array between two loads to change what the
    // server knows.
    QJsonArray shops;

    // The handlers capture this, so the object must stay at the same address for as long as the
    // server may call them. A test can still replace a route later by calling on() again.
    void serve(FakeApiServer& server)
    {
        server.on("GET", shopsPath, [this](const RecordedRequest&) { return FakeResponse::json(shops); });
        server.on("PATCH", shopsPath + "/*", [this](const RecordedRequest& r) {
            // In "/api/organizations/org-1/shops/s1/closure" the leading slash makes section 0
            // empty, so section 4 is "shops" and section 5 is the id "s1". The same index works
            // with or without the "/closure" ending.
            return change(r.path.section('/', 5, 5), { { "name", r.json()["name"] } });
        });
        server.on("POST", shopsPath + "/*", [this](const RecordedRequest& r) {
            return change(r.path.section('/', 5, 5), { { "closed", true }, { "closureReason", r.json()["reason"] } });
        });
        server.on("DELETE", shopsPath + "/*", [this](const RecordedRequest& r) {
            return change(r.path.section('/', 5, 5), { { "closed", false }, { "closureReason", QJsonValue() } });
        });
    }

    // Merges the given fields into the shop with this id and answers with the whole updated shop,
    // as later GETs will show it. An id that is not in the array gets a 404 with a message.
    FakeResponse change(const QString& id, const QJsonObject& fields)
    {
        for (qsizetype i = 0; i < shops.size(); ++i) {
            QJsonObject s = shops[i].toObject();
            if (s["id"] != id)
                continue;
            for (auto it = fields.begin(); it != fields.end(); ++it)
                s[it.key()] = it.value();
            // toObject returned a copy, so the change has to be written back into the array.
            shops[i] = s;
            return FakeResponse::json(s);
        }
        return FakeResponse::json(QJsonObject { { "message", "Boutique introuvable." } }, 404);
    }
};

struct Fixture : SignedInScreenFixture
{
    // The routes are in place before any screen exists, so the first load finds them. Tests that
    // need another answer replace the route before calling open().
    explicit Fixture(const QString& role = "OWNER", bool online = true) : SignedInScreenFixture(online, role)
    {
        organisation.serve(t.server);
    }

    // Returns once the first load has ended, so the caller can check the list at once. A test that
    // wants to look at the screen while it is loading has to show it by hand instead.
    ShopSwitcherScreen* open()
    {
        screen = new ShopSwitcherScreen(t.container);
        harness.showAndWait(screen.data(), &ShopSwitcherScreen::shopsLoaded);
        return screen;
    }

    // Runs the check to its end, then lets the events it caused be handled before the caller looks
    // at the banner.
    void checkStale()
    {
        await(screen->checkStalePendingOperations());
        harness.settle();
    }

    // Gives an empty text for a label that is missing or hidden, so a match with a non-empty text
    // also proves that the label is visible.
    QString text(const QString& objectName) const
    {
        auto* label = harness.find<QLabel>(objectName);
        return label && label->isVisible() ? label->text() : QString();
    }
    // A widget that does not exist counts as not visible; tests that care about the difference
    // call find themselves.
    bool visible(const QString& objectName) const
    {
        QWidget* widget = harness.find(objectName);
        return widget && widget->isVisible();
    }
    QString snackBar() const { return harness.navigator()->snackBars()->currentMessage(); }
    bool snackBarIsRed() const { return harness.navigator()->snackBars()->currentIsError(); }

    // Chooses an entry of a shop's options menu and waits for the list to come back.
    void choose(const QString& shopId, const QString& option)
    {
        auto* button = harness.find<QToolButton>("options-" + shopId);
        QVERIFY(button && button->menu());
        QAction* action = button->menu()->findChild<QAction*>(option);
        QVERIFY(action);
        // Triggers the action directly, without opening the menu, so no popup has to be driven or
        // closed.
        action->trigger();
        harness.settle();
    }
    // Listens for the list's next reload; called before the action that starts it, as clicks let events run.
    void expectReload() { reloads = std::make_unique<QSignalSpy>(screen.data(), &ShopSwitcherScreen::shopsLoaded); }
    void waitForReload()
    {
        QVERIFY(reloads);
        // The signal may already have come while the click was handled; waiting then would look
        // for a second one and time out.
        QVERIFY(!reloads->isEmpty() || reloads->wait(5000));
        // Dropping the spy makes a later wait without its own expectReload fail, instead of
        // passing on an old signal.
        reloads.reset();
        harness.settle();
    }

    // Opened as the fixture is built, so a test can write to the database, or drop a table from
    // it, before the screen reads it.
    LocalDatabase& local = database.open();
    Organisation organisation;
    // Becomes null by itself if the screen is deleted. A test may point it at a second screen, and
    // expectReload then listens to that one.
    QPointer<ShopSwitcherScreen> screen;
    std::unique_ptr<QSignalSpy> reloads;
};

} // namespace

class TestShopSwitcherScreen : public QObject
{
    Q_OBJECT
private slots:
    void countsShopsAndOpenOnes_data()
    {
        QTest::addColumn<QJsonArray>("shops");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("consolidated");
        // The subtitle counts open shops only. None is open here, so it carries no number.
        QTest::newRow("one closed") << QJsonArray { shop("s1", "Awa Centre", true) } << "1 boutique dont 1 fermée"
                                    << "Vue consolidée";
        // Three shops less one closed leaves the 2 of the subtitle, while the header still counts
        // all 3.
        QTest::newRow("three, one closed")
            << QJsonArray { shop("s1", "Awa Centre"), shop("s2", "Bonamoussadi", true), shop("s3", "Chez Awa") }
            << "3 boutiques dont 1 fermée"
            << "Vue consolidée de vos 2 boutiques";
        QTest::newRow("two closed") << QJsonArray { shop("s1", "A", true), shop("s2", "B", true) }
                                    << "2 boutiques dont 2 fermées"
                                    << "Vue consolidée";
    }
    void countsShopsAndOpenOnes()
    {
        QFETCH(QJsonArray, shops);
        QFETCH(QString, count);
        QFETCH(QString, consolidated);
        Fixture f;
        f.organisation.shops = shops;
        f.open();
        QVERIFY(f.harness.shows("Vos points de vente"));
        QCOMPARE(f.text("compte-boutiques"), count);
        QCOMPARE(f.text("carte-consolidee-sous-titre"), consolidated);
        QVERIFY(f.harness.shows("Toutes mes boutiques"));
    }

    void whatEachRoleGets_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("consolidated");
        QTest::addColumn<bool>("owner");
        QTest::newRow("owner") << "OWNER" << true << true;
        QTest::newRow("manager") << "SHOP_MANAGER" << true << false;
        QTest::newRow("employee") << "EMPLOYEE" << false << false;
        // An empty or unknown role gets no more than an employee: neither the consolidated view
        // nor the owner's actions.
        QTest::newRow("no role") << "" << false << false;
        QTest::newRow("unknown role") << "CAISSIER" << false << false;
    }
    void whatEachRoleGets()
    {
        QFETCH(QString, role);
        QFETCH(bool, consolidated);
        QFETCH(bool, owner);
        Fixture f(role);
        f.organisation.shops = { shop("s1", "Awa Centre"), shop("s2", "Bonamoussadi", true, "Bail non renouvelé") };
        f.open();
        QCOMPARE(f.visible("carte-consolidee"), consolidated);
        QCOMPARE(f.visible("nouvelle-boutique"), owner);
        // For anyone but the owner the options button is not created at all, which a visibility
        // check could not tell from a hidden one.
        QCOMPARE(f.harness.find("options-s1") != nullptr, owner);
        QCOMPARE(f.harness.find("options-s2") != nullptr, owner);

        // A closed shop explains itself; only the owner may reopen it from there.
        QVERIFY(f.harness.click("boutique-s2"));
        QVERIFY(f.harness.shows("Bonamoussadi — boutique fermée"));
        QVERIFY(f.harness.shows("Motif : Bail non renouvelé"));
        QCOMPARE(f.visible("rouvrir-cette-boutique"), owner);
        // The list and the explanation on top of it: a closed shop does not open its home screen
        // as well.
        QCOMPARE(f.harness.navigator()->depth(), 2);
    }

    void emptyAndFailedLoads()
    {
        {
            // First start offline: no shop anywhere is not a failure.
            Fixture f("OWNER", false);
            f.open();
            QVERIFY(f.harness.shows(
                "Aucune boutique pour l'instant. Créez votre première boutique pour commencer à vendre."));
            QVERIFY(f.visible("creer-premiere-boutique"));
            QVERIFY(!f.visible("reessayer"));
        }
        {
            // The server fails but the device has shops: they stay, without a message.
            Fixture f;
            f.organisation.shops = { shop("s1", "Awa Centre") };
            // This first successful load puts the shop on the device; the failing answer is set
            // only afterwards.
            f.open();
            f.t.server.on("GET", shopsPath, FakeResponse::json(QJsonObject { { "message", "Panne" } }, 500));
            await(f.screen->loadShops());
            f.harness.settle();
            QVERIFY(f.harness.shows("Awa Centre"));
            QVERIFY(!f.harness.shows("Panne"));
            QVERIFY(!f.harness.shows("Impossible de charger vos boutiques"));
        }
        {
            // Both fail: the error and "Réessayer", which reads again.
            Fixture f;
            // Removes the table through the file itself, so the device's list fails to read too
            // and is not merely empty. It has to happen before open().
            SqliteFile(f.database.path()).exec("DROP TABLE shops");
            f.t.server.on("GET", shopsPath, FakeResponse::json(QJsonObject {}, 500));
            f.open();
            QVERIFY(f.harness.shows("Impossible de charger vos boutiques. Vérifiez votre connexion, puis réessayez."));
            // A slow answer keeps the reload visibly running whatever the machine's load.
            f.t.server.on("GET", shopsPath, FakeResponse::json(QJsonObject {}, 500).delayed(500));
            f.expectReload();
            QVERIFY(f.harness.click("reessayer"));
            // The click only starts the reload; the answer is still half a second away.
            QVERIFY(f.screen->isLoading());
            f.waitForReload();
            // One read from opening and one from the button: the screen does not retry by itself.
            QCOMPARE(f.t.server.count("GET", shopsPath), 2);
            QVERIFY(f.visible("reessayer"));
        }
    }

    void deviceShopsShowBeforeTheServerAnswers()
    {
        Fixture f;
        f.organisation.shops = { shop("s1", "Awa Centre") };
        // Leaves s1 on the device, so that the second screen has something to show before the
        // server answers.
        f.open();
        f.organisation.shops = { shop("s2", "Zénith"), shop("s1", "Awa Centre") };
        // A slow answer leaves time to see the device's list first, whatever the machine's load.
        f.t.server.on("GET", shopsPath, FakeResponse::json(f.organisation.shops).delayed(800));
        // The new screen is assigned before expectReload, which listens to f.screen, and shown
        // only after it, so the signal cannot be missed. open() would not do here: it waits for
        // the server's answer and skips the moment under test.
        f.screen = new ShopSwitcherScreen(f.t.container);
        f.expectReload();
        f.harness.show(f.screen);
        // The stale check may lay the list out again meanwhile: wait for what is shown.
        QTRY_VERIFY(!f.screen->isLoading() && f.harness.shows("Awa Centre"));
        // Only the device's shop so far; the server's second one arrives with the reload.
        QCOMPARE(f.screen->shops().size(), 1);
        f.waitForReload();
        QCOMPARE(f.screen->shops().size(), 2);
        QCOMPARE(f.screen->shops()[0].name, "Zénith"); // the server's order
    }

    void ownerRenamesClosesAndReopens()
    {
        Fixture f;
        f.organisation.shops = { shop("s1", "Awa Centre"), shop("s2", "Bonamoussadi") };
        f.open();

        f.choose("s1", "renommer");
        // The spaces around the name must not reach the server: the body checked below holds "Awa
        // Marché" alone.
        f.harness.find<TextFormField>("rename-field")->edit()->setText(" Awa Marché ");
        f.expectReload();
        QVERIFY(f.harness.click("rename-enregistrer"));
        f.waitForReload();
        QCOMPARE(f.t.server.requestsTo("PATCH", shopsPath + "/s1")[0].json().toObject(),
            (QJsonObject { { "name", "Awa Marché" } }));
        QCOMPARE(f.snackBar(), "La boutique s'appelle maintenant « Awa Marché ».");
        QVERIFY(f.harness.shows("Awa Marché"));
        // Clears the message so that the next check cannot read the one left by this step.
        f.harness.navigator()->hideCurrentSnackBar();

        f.choose("s2", "fermer");
        QVERIFY(f.harness.shows("Fermer « Bonamoussadi » ?"));
        f.harness.find<TextFormField>("fermeture-motif")->edit()->setText("  Bail non renouvelé ");
        f.expectReload();
        QVERIFY(f.harness.click("fermeture-confirmer"));
        f.waitForReload();
        // Closing is a POST on the shop's closure and reopening a DELETE on the same path. The
        // reason is trimmed like the name.
        QCOMPARE(f.t.server.requestsTo("POST", shopsPath + "/s2/closure")[0].json().toObject(),
            (QJsonObject { { "reason", "Bail non renouvelé" } }));
        QCOMPARE(f.snackBar(), "« Bonamoussadi » est fermée.");
        QCOMPARE(f.text("compte-boutiques"), "2 boutiques dont 1 fermée");
        f.harness.navigator()->hideCurrentSnackBar();

        // Reopens from the closed shop's explanation; the refused change further down takes the
        // way through the options menu.
        f.harness.click("boutique-s2");
        f.expectReload();
        QVERIFY(f.harness.click("rouvrir-cette-boutique"));
        f.waitForReload();
        QCOMPARE(f.t.server.count("DELETE", shopsPath + "/s2/closure"), 1);
        QCOMPARE(f.snackBar(), "« Bonamoussadi » est de nouveau ouverte.");
        // With no closed shop left, the part about closed ones disappears instead of saying 0.
        QCOMPARE(f.text("compte-boutiques"), "2 boutiques");
    }

    void unchangedNameAndEmptyReason()
    {
        Fixture f;
        f.organisation.shops = { shop("s1", "Awa Centre") };
        f.open();
        // Confirming the name as it stands sends nothing, and neither does backing out of the
        // closure.
        f.choose("s1", "renommer");
        QVERIFY(f.harness.click("rename-enregistrer"));
        f.choose("s1", "fermer");
        QVERIFY(f.harness.click("fermeture-annuler"));
        QCOMPARE(f.t.server.count("PATCH", shopsPath + "/s1"), 0);
        QCOMPARE(f.t.server.count("POST", shopsPath + "/s1/closure"), 0);

        f.choose("s1", "fermer");
        f.expectReload();
        QVERIFY(f.harness.click("fermeture-confirmer"));
        f.waitForReload();
        // A closure without a reason is accepted. The key is still sent, with null rather than an
        // empty text.
        QCOMPARE(f.t.server.requestsTo("POST", shopsPath + "/s1/closure")[0].json().toObject(),
            (QJsonObject { { "reason", QJsonValue() } }));
    }

    void aRefusedChangeShowsARedSnackBarAndKeepsTheList_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<QString>("message");
        // The server would answer 403 in both rows, so this text also shows that the request was
        // stopped before reaching it.
        QTest::newRow("offline") << false
                                 << "Impossible pour le moment. Vérifiez votre connexion, puis réessayez : ce "
                                    "changement a besoin du réseau.";
        QTest::newRow("server message") << true << "Réservé au propriétaire.";
    }
    void aRefusedChangeShowsARedSnackBarAndKeepsTheList()
    {
        QFETCH(bool, online);
        QFETCH(QString, message);
        Fixture f;
        // The shop starts closed so that its menu offers "rouvrir".
        f.organisation.shops = { shop("s1", "Awa Centre", true) };
        f.open();
        f.t.server.on("DELETE", shopsPath + "/s1/closure",
            FakeResponse::json(QJsonObject { { "message", "Réservé au propriétaire." } }, 403));
        // Switched only after the load, so the list is on screen when the change is refused.
        f.t.connectivity.setOnline(online);
        // Counted before the change: the number must not move, as a refused change gives no reason
        // to read the list again.
        const int reads = f.t.server.count("GET", shopsPath);
        f.choose("s1", "rouvrir");
        QTRY_COMPARE(f.snackBar(), message);
        QVERIFY(f.snackBarIsRed());
        QCOMPARE(f.t.server.count("GET", shopsPath), reads);
    }

    void opensAShopOrAllOfThem()
    {
        Fixture f;
        f.organisation.shops = { shop("s1", "Awa Centre"), shop("s2", "Bonamoussadi", true) };
        f.open();
        QVERIFY(f.harness.click("boutique-s1"));
        // Level 0 is the list itself, so level 1 is the screen just opened.
        QCOMPARE(f.harness.navigator()->nameAt(1), "accueil-boutique");
        auto* home = qobject_cast<CadreDAccueil*>(f.harness.navigator()->top());
        QVERIFY(home && home->shop() && home->shop()->id == "s1");
        QVERIFY(f.harness.shows("Awa Centre"));
        f.harness.navigator()->pop();
        f.harness.settle();
        QVERIFY(f.harness.click("carte-consolidee"));
        home = qobject_cast<CadreDAccueil*>(f.harness.navigator()->top());
        // The same home screen serves both cases; having no shop is what makes it cover all of
        // them.
        QVERIFY(home && !home->shop());
        QCOMPARE(f.harness.navigator()->nameAt(1), "accueil-boutique");
    }

    void createsAShopThenReloads()
    {
        Fixture f;
        // Opened with no shop at all, the state in which the button for a first shop is offered.
        f.open();
        f.t.server.on("POST", shopsPath, [&f](const RecordedRequest& r) {
            QJsonObject created = shop("s9", r.json()["shopName"].toString());
            f.organisation.shops.append(created);
            return FakeResponse::json(created, 201);
        });
        QVERIFY(f.harness.click("creer-premiere-boutique"));
        QVERIFY(qobject_cast<CreateShopScreen*>(f.harness.navigator()->top()));
        f.harness.find<TextFormField>("nom-boutique")->edit()->setText("Boutique du Marché");
        f.expectReload();
        QVERIFY(f.harness.click("creer"));
        f.waitForReload();
        // A successful creation closes its own screen and comes back to this list.
        QCOMPARE(f.harness.navigator()->top(), f.screen.data());
        QVERIFY(f.harness.shows("Boutique du Marché"));
        QCOMPARE(f.text("compte-boutiques"), "1 boutique");
    }

    void staleBanner_data()
    {
        QTest::addColumn<QList<PendingOperation>>("operations");
        QTest::addColumn<QString>("text");
        // Two days is past the 24-hour limit; the other moment, one hour back, is within it.
        const QDateTime old = maintenant.addDays(-2);
        const QDateTime hier = maintenant.addSecs(-3600);
        QTest::newRow("recent only") << QList<PendingOperation> { operationEnFile("r", "SALE_CREATED", hier) } << "";
        // A transient failure counts as a connection problem: the banner advises going online and
        // does not quote the error.
        QTest::newRow("one, transient")
            << QList<PendingOperation> { refusee(operationEnFile("a", "SALE_CREATED", old),
                   SortDeLOperation::transitoire, "Serveur injoignable", 0, hier) }
            << "1 opération est en attente depuis plus de 24 heures. Connectez-vous à Internet dès que possible : "
               "tant qu'elle n'est pas synchronisée, cette donnée n'existe que sur ce téléphone et serait perdue en "
               "cas de perte, casse ou changement d'appareil.";
        QTest::newRow("two, never tried")
            << QList<PendingOperation> { operationEnFile("a", "SALE_CREATED", old),
                   operationEnFile("b", "EXPENSE_RECORDED", old.addSecs(5)) }
            << "2 opérations sont en attente depuis plus de 24 heures. Connectez-vous à Internet dès que possible : "
               "tant qu'elles ne sont pas synchronisées, ces données n'existent que sur ce téléphone et seraient "
               "perdues en cas de perte, casse ou changement d'appareil.";
        // Both refusals carry the same time, so the tie goes to the operation recorded first: "a"
        // is five seconds older than "b", and its reason is the one quoted.
        QTest::newRow("refused at the same moment: the first recorded")
            << QList<PendingOperation> {
                   refusee(operationEnFile("a", "SALE_CREATED", old), SortDeLOperation::conflitDEtat,
                       "serveur: Caisse fermée", 1, hier),
                   refusee(operationEnFile("b", "SALE_CREATED", old.addSecs(5)), SortDeLOperation::conflitDEtat,
                       "serveur: Stock insuffisant", 1, hier),
               }
            << "2 opérations attendent depuis plus de 24 heures, et le serveur en refuse au moins une : serveur: "
               "Caisse fermée\n\nCe n'est pas un problème de connexion : tant que la cause tient, cette donnée "
               "reste sur ce téléphone seul, et les quantités affichées ici ne sont pas celles que voient les autres "
               "téléphones.";
        // Here "b" was refused 60 seconds after "a", so its reason is quoted although it was
        // recorded later.
        QTest::newRow("the latest refusal")
            << QList<PendingOperation> {
                   refusee(operationEnFile("a", "SALE_CREATED", old), SortDeLOperation::conflitDEtat,
                       "serveur: Caisse fermée", 1, hier),
                   refusee(operationEnFile("b", "SALE_CREATED", old.addSecs(5)), SortDeLOperation::conflitDEtat,
                       "serveur: Stock insuffisant", 1, hier.addSecs(60)),
               }
            << "2 opérations attendent depuis plus de 24 heures, et le serveur en refuse au moins une : serveur: "
               "Stock insuffisant";
        // Old enough to count, but its shop is not among those of the signed-in organisation, so
        // no banner appears.
        PendingOperation elsewhere = operationEnFile("x", "SALE_CREATED", old);
        elsewhere.shopId = "shop-of-another-organisation";
        QTest::newRow("another organisation's") << QList<PendingOperation> { elsewhere } << "";
        // Only an hour old, like the operation of the first row, yet it is shown at once: a sale
        // given up as invalid does not wait for the 24-hour limit.
        QTest::newRow("given up an hour ago")
            << QList<PendingOperation> { refusee(operationEnFile("a", "SALE_CREATED", hier),
                   SortDeLOperation::chargeUtileInvalide, "serveur: Produit inconnu", 5, hier) }
            << "1 opération attend depuis plus de 24 heures, et le serveur la refuse : serveur: Produit inconnu";
    }
    void staleBanner()
    {
        QFETCH(QList<PendingOperation>, operations);
        QFETCH(QString, text);
        Fixture f;
        // The operations must belong to this shop to be counted, as the row with a foreign shop id
        // shows.
        f.organisation.shops = { shop("shop-1", "Awa Centre") };
        for (const PendingOperation& operation : operations)
            ecrireEnFile(f.local, operation);
        f.open();
        f.checkStale();
        // An empty expected text stands for no banner at all.
        QCOMPARE(f.visible("bandeau-attente"), !text.isEmpty());
        if (!text.isEmpty()) {
            // Compared by its beginning, so a row may stop at the part it is about, such as the
            // quoted reason.
            QVERIFY(f.text("bandeau-attente-texte").startsWith(text));
            // No row holds an operation that was sent, so there is no date to give.
            QCOMPARE(f.text("bandeau-attente-dernier-envoi"), "Ce téléphone n’a encore jamais rien envoyé au serveur.");
        }
    }

    void theBannerFollowsTheTick()
    {
        Fixture f;
        f.organisation.shops = { shop("shop-1", "Awa Centre") };
        f.open();
        f.checkStale();
        QVERIFY(!f.visible("bandeau-attente"));
        // Older than the other one but already sent: it is left out of the count, which stays at
        // 1, and supplies the date of the last successful send.
        PendingOperation sent = operationEnFile("sent", "SALE_CREATED", maintenant.addDays(-3));
        sent.syncedAt = QDateTime(QDate(2026, 2, 28), QTime(17, 45));
        ecrireEnFile(f.local, sent);
        ecrireEnFile(f.local, operationEnFile("a", "SALE_CREATED", maintenant.addDays(-2)));
        // Listens before the tick is given, since the check may end before the wait starts.
        // checkStale is not called again: the tick alone must bring the banner.
        QSignalSpy checked(f.screen.data(), &ShopSwitcherScreen::staleCheckDone);
        prevenirLesEcrans(f.t.container);
        QVERIFY(!checked.isEmpty() || checked.wait(quarnetWaitCeilingMs));
        f.harness.settle();
        QVERIFY(f.text("bandeau-attente-texte").startsWith("1 opération est en attente"));
        QCOMPARE(f.text("bandeau-attente-dernier-envoi"), "Dernier envoi réussi : 28/02/2026 17:45.");
    }

    // A sale the server refuses five times as invalid is given up by the queue, yet stays in sight: the
    // banner counts it, and the pending operations screen retries it.
    void aRefusedSaleIsNeverLostFromSight()
    {
        Fixture f;
        f.organisation.shops = { shop("shop-1", "Awa Centre") };
        connaitreLesBoutiques(f.local, { "shop-1" });
        enregistrerEnvoiDesVentes(f.t.container);
        const QString sales = "/api/shops/shop-1/sales";
        f.t.server.on("POST", sales, FakeResponse::json(QJsonObject { { "message", "Produit inconnu" } }, 422));
        SyncQueueService& queue = f.t.container.read(syncQueueServiceProvider);
        await(queue.enqueue("SALE_CREATED", QJsonObject { { "clientSaleId", "v-1" } }, "shop-1"));
        auto& coordinator = f.t.container.read(connectivitySyncCoordinatorProvider);
        // Seven rounds for five sends: the two extra ones show that the queue has stopped trying.
        // The clock moves an hour after each round, so that the delay between tries is over by the
        // next one.
        for (int attempt = 0; attempt < 7; ++attempt) {
            await(coordinator.periodicSync());
            f.t.clock.setNow(f.t.clock.now().addSecs(3600));
        }
        QCOMPARE(f.t.server.count("POST", sales), 5);

        f.open();
        f.checkStale();
        // The clock has moved only seven hours since the sale was queued, so the banner comes from
        // the refusals and not from age.
        QVERIFY(f.text("bandeau-attente-texte")
                    .startsWith("1 opération attend depuis plus de 24 heures, et le serveur la refuse : serveur: "
                                "Produit inconnu"));
        QVERIFY(f.visible("icone-refus"));

        QVERIFY(f.harness.click("voir-ce-qui-attend"));
        auto* pending = qobject_cast<PendingOperationsScreen*>(f.harness.navigator()->top());
        QVERIFY(pending);
        QTRY_VERIFY(f.harness.shows("Le serveur a refusé : serveur: Produit inconnu"));

        // From here on the server accepts the sale, so the retry can succeed.
        f.t.server.on("POST", sales, FakeResponse::json(QJsonObject {}, 201));
        // A sale that was given up is still listed as pending, and its id is part of the name of
        // its retry button.
        const QString id = await(queue.pendingOperations())[0].id;
        QVERIFY(f.harness.click("reessayer-" + id));
        QTRY_VERIFY(f.harness.shows("Tout est arrivé au serveur."));
        // The five refused sends plus the one asked for by hand.
        QCOMPARE(f.t.server.count("POST", sales), 6);

        // Leaving the pending operations screen must start a check by itself. The spy is set
        // before pop() so that even an immediate check is seen.
        QSignalSpy checked(f.screen.data(), &ShopSwitcherScreen::staleCheckDone);
        f.harness.navigator()->pop();
        QTRY_VERIFY(!checked.isEmpty());
        f.harness.settle();
        QVERIFY(!f.visible("bandeau-attente"));
    }
};

QUARNET_TEST(TestShopSwitcherScreen)

} // namespace tst_shop_switcher_screen

#include "tst_shop_switcher_screen.moc"
