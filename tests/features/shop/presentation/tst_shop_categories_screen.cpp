/*
 * Checks the screen that lists, adds, renames and deletes a shop's categories, against a fake
 * server and the copy kept on the device. The fixture brings the screen to the end of its first
 * load, so tests start from a settled list and a known number of GET requests. Changes go through
 * change(), which presses a button, acts in the dialog that opens and waits for the screen to
 * report the end. Tests then compare the screen's list, the requests sent and the message shown; a
 * second GET is the sign that the list was read again.
 */
#include "features/shop/data/shop_providers.h"
#include "features/shop/presentation/shop_categories_screen.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/snack_bar_host.h"
#include "shared/widgets/text_form_field.h"
#include "signed_in_screen_fixture.h"
#include "test_registry.h"
#include "test_tasks.h"
#include "valeurs_de.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

namespace tst_shop_categories_screen {

namespace {

const QString path = "/api/shops/shop-1/categories";
// Shown only when the load fails and nothing is stored. A stored list, or a list already on
// screen, is displayed in its place.
const QString offlineText = "Hors ligne : impossible de charger vos rayons. Vérifiez votre connexion et réessayez.";
const QString emptyText = "Aucun rayon pour l'instant. Utilisez le bouton ci-dessous pour en ajouter un.";

QJsonObject category(const QString& id, const QString& name, int order = 0)
{
    return { { "id", id }, { "shopId", "shop-1" }, { "name", name }, { "sortOrder", order } };
}

// Ids count from 1 and sort orders from 0: { "Boissons", "Riz" } gives c1 with order 0 and c2 with
// order 1. Button names such as "renommer-c1" and "supprimer-c2" rest on this numbering.
QJsonArray shelves(const QStringList& names)
{
    QJsonArray list;
    for (int i = 0; i < names.size(); ++i)
        list.append(category("c" + QString::number(i + 1), names[i], i));
    return list;
}

// Starts signed in and online whatever `online` says, because filling the device's store needs one
// successful read. The connection state asked for is applied after that and before the screen is
// pushed.
struct Fixture : SignedInScreenFixture
{
    // `stored`: a listing read on an earlier visit, kept on the device.
    explicit Fixture(bool online = true, const QJsonArray& serverList = shelves({ "Boissons", "Riz" }),
        std::optional<QJsonArray> stored = std::nullopt)
        : SignedInScreenFixture(true)
    {
        if (stored) {
            t.server.on("GET", path, FakeResponse::json(*stored));
            // Reading through the repository is what puts the list on the device; the screen is
            // not involved yet.
            await(t.container.read(shopRepositoryProvider).listCategories("shop-1"));
            // Forgets this preparatory read, so that the GET counts in the tests cover the
            // screen's own requests alone.
            t.server.clearRequests();
        }
        t.connectivity.setOnline(online);
        t.server.on("GET", path, online ? FakeResponse::json(serverList) : FakeResponse::dropped());
        harness.show(new QLabel("Accueil"));
        screen = new ShopCategoriesScreen(t.container, "shop-1");
        // Listens before the push, since the load may end while the screen is being pushed. wait()
        // only notices signals that come after it is called, hence the look at the spy first;
        // without it an early end would run into the time limit.
        QSignalSpy loaded(screen.data(), &ShopCategoriesScreen::chargementTermine);
        harness.navigator()->push(screen);
        if (loaded.isEmpty())
            QVERIFY(loaded.wait(quarnetWaitCeilingMs));
        harness.settle();
    }

    // Reads the screen's data rather than its labels, so order and content can be compared in one
    // go.
    QStringList names() const { return valeursDe(screen->categories(), &ShopCategory::name); }
    // Runs a change from `button` through its dialog, and waits for it to end.
    void change(const QString& button, const std::function<void()>& inDialog)
    {
        // The spy is in place before the click, so an end reported during the dialog is not
        // missed.
        QSignalSpy ended(screen.data(), &ShopCategoriesScreen::changementTermine);
        QVERIFY(harness.click(button));
        harness.settle();
        // The callback has to close the dialog, by confirming or by cancelling. If it left it
        // open, the change would not end and the wait below would fail at its limit.
        inDialog();
        if (ended.isEmpty())
            QVERIFY(ended.wait(quarnetWaitCeilingMs));
        harness.settle();
    }
    // The field belongs to the dialog, so this is only of use inside the callback given to
    // change().
    void typeName(const QString& name) { harness.find<TextFormField>("nom-rayon")->edit()->setText(name); }
    QString snackBar() const { return harness.navigator()->snackBars()->currentMessage(); }

    // Guarded pointer: it turns null if the screen is destroyed, and the fixture does not own the
    // screen.
    QPointer<ShopCategoriesScreen> screen;
};

} // namespace

class TestShopCategoriesScreen : public QObject
{
    Q_OBJECT
private slots:
    // "Riz" comes before "Boissons" on purpose: a screen that sorted by name would fail here.
    void showsTheServersListInItsOrder()
    {
        Fixture f(true, shelves({ "Riz", "Boissons", "Savons" }));
        QVERIFY(f.harness.shows("Mes rayons"));
        QCOMPARE(f.names(), (QStringList { "Riz", "Boissons", "Savons" }));
        QVERIFY(f.harness.shows("Savons"));
        QVERIFY(f.harness.find("ajouter-rayon")->isVisible());
    }

    void offlineTheStoredListShowsWithoutAMessage()
    {
        // The empty server list is a filler: offline, the fixture sets a dropped connection as the
        // answer, so "Épices" can only come from the device.
        Fixture f(false, {}, shelves({ "Épices" }));
        QCOMPARE(f.names(), (QStringList { "Épices" }));
        QVERIFY(!f.harness.shows(offlineText));
    }

    // Adding stays possible after a failed load, and trying again replaces the error with the list
    // once the connection is back.
    void offlineWithNothingStoredOffersToTryAgain()
    {
        Fixture f(false);
        QVERIFY(f.harness.shows(offlineText));
        QVERIFY(f.harness.find("ajouter-rayon")->isVisible());
        f.t.connectivity.setOnline(true);
        f.t.server.on("GET", path, FakeResponse::json(shelves({ "Boissons" })));
        // The fixture's own spy ended with its constructor, so the second load needs a new one,
        // again set before the click.
        QSignalSpy loaded(f.screen.data(), &ShopCategoriesScreen::chargementTermine);
        QVERIFY(f.harness.click("reessayer"));
        QVERIFY(!loaded.isEmpty() || loaded.wait(quarnetWaitCeilingMs));
        f.harness.settle();
        QVERIFY(!f.harness.shows(offlineText));
        QVERIFY(f.harness.shows("Boissons"));
    }

    // An empty array is a real answer, not a missing one: "Épices" must not come back from the
    // device, and the text for an empty list is shown.
    void anEmptyServerListWinsOverTheStoredOne()
    {
        Fixture f(true, QJsonArray {}, shelves({ "Épices" }));
        QVERIFY(f.names().isEmpty());
        QVERIFY(f.harness.shows(emptyText));
    }

    void addingSendsTheTrimmedNameAndReadsAgain()
    {
        Fixture f;
        f.t.server.on("POST", path, FakeResponse::json(category("c3", "Fruits"), 201));
        // Replaces the answer used by the first load. "Fruits" therefore shows up in the list only
        // if the screen reads again after the creation.
        f.t.server.on("GET", path, FakeResponse::json(shelves({ "Boissons", "Riz", "Fruits" })));
        f.change("ajouter-rayon", [&] {
            QVERIFY(f.harness.shows("Ajouter un rayon"));
            QLineEdit* edit = f.harness.find<TextFormField>("nom-rayon")->edit();
            // Asks the window which widget has its focus, which holds even when the window is not
            // the active one, as may happen in a test run.
            QCOMPARE(edit->window()->focusWidget(), edit);
            QCOMPARE(edit->text(), QString());
            // Spaces alone keep the dialog open.
            f.typeName("   ");
            QVERIFY(f.harness.click("rayon-enregistrer"));
            QVERIFY(f.harness.shows("Le nom est obligatoire."));
            QCOMPARE(f.t.server.count("POST", path), 0);
            f.typeName("  Fruits ");
            QVERIFY(f.harness.click("rayon-enregistrer"));
        });
        QCOMPARE(f.t.server.requestsTo("POST", path)[0].json().toObject(), (QJsonObject { { "name", "Fruits" } }));
        QCOMPARE(f.names(), (QStringList { "Boissons", "Riz", "Fruits" }));
    }

    // Cancelling ends the change too: change() waits for the same signal, so the screen must emit
    // it here as well. The single GET is the first load, which shows that nothing was read again.
    void cancellingTheNameSendsNothing()
    {
        Fixture f;
        f.change("renommer-c1", [&] {
            f.typeName("Jus");
            QVERIFY(f.harness.click("rayon-annuler"));
        });
        QVERIFY(!f.harness.shows("Renommer le rayon"));
        QCOMPARE(f.t.server.requestsTo("PATCH", path + "/c1").size(), 0);
        QCOMPARE(f.t.server.count("GET", path), 1);
        QCOMPARE(f.names(), (QStringList { "Boissons", "Riz" }));
    }

    // The dialog opens with the current name, and confirming it as it stands is not treated as a
    // cancel. Two GET requests are expected: the first load and the one after the change.
    void renamingUnchangedStillSendsAndReadsAgain()
    {
        Fixture f;
        const QString one = path + "/c1";
        f.t.server.on("PATCH", one, FakeResponse::json(category("c1", "Boissons")));
        f.change("renommer-c1", [&] {
            QVERIFY(f.harness.shows("Renommer le rayon"));
            QCOMPARE(f.harness.find<TextFormField>("nom-rayon")->text(), "Boissons");
            QVERIFY(f.harness.click("rayon-enregistrer"));
        });
        QCOMPARE(f.t.server.requestsTo("PATCH", one)[0].json().toObject(), (QJsonObject { { "name", "Boissons" } }));
        QCOMPARE(f.t.server.count("GET", path), 2);
    }

    // Goes through the dialog twice on one screen. Refusing must leave the shelf, the requests and
    // the list untouched; accepting sends one DELETE and then reads the list.
    void deletingAsksFirst()
    {
        Fixture f;
        const QString one = path + "/c2";
        f.t.server.on("DELETE", one, FakeResponse::empty());
        f.change("supprimer-c2", [&] {
            QVERIFY(f.harness.shows("Supprimer ce rayon ?"));
            QVERIFY(f.harness.shows("« Riz » sera définitivement supprimé."));
            QVERIFY(f.harness.click("supprimer-non"));
        });
        QCOMPARE(f.t.server.count("DELETE", one), 0);
        QCOMPARE(f.t.server.count("GET", path), 1);

        // Set only after the refusal has been checked, so the shorter list belongs to the second
        // pass alone.
        f.t.server.on("GET", path, FakeResponse::json(shelves({ "Boissons" })));
        f.change("supprimer-c2", [&] { QVERIFY(f.harness.click("supprimer-oui")); });
        QCOMPARE(f.t.server.count("DELETE", one), 1);
        QCOMPARE(f.names(), (QStringList { "Boissons" }));
    }

    // The creation succeeds but the reading after it fails with a 500. The old list stays, without
    // "Fruits" although the server accepted it, and the full load error must not replace it.
    void aFailedReadingAfterAChangeKeepsTheList()
    {
        Fixture f;
        f.t.server.on("POST", path, FakeResponse::json(category("c3", "Fruits"), 201));
        f.t.server.on("GET", path, FakeResponse::empty(500));
        f.change("ajouter-rayon", [&] {
            f.typeName("Fruits");
            QVERIFY(f.harness.click("rayon-enregistrer"));
        });
        QCOMPARE(f.names(), (QStringList { "Boissons", "Riz" }));
        QVERIFY(!f.harness.shows(offlineText));
    }

    // Each row names the button to press, the request it leads to, the connection state, the
    // server's answer and the snack bar expected. The server's message wins when it has one;
    // otherwise the sentence depends on the action.
    void failedChangesShowTheirSnackBar_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("online");
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("message");
        const QString create = "Impossible de créer ce rayon. Vérifiez votre connexion.";
        const QString rename = "Impossible de renommer ce rayon. Vérifiez votre connexion.";
        const QString remove = "Impossible de supprimer ce rayon. Vérifiez votre connexion.";
        const FakeResponse refused = FakeResponse::json(QJsonObject { { "message", "Ce rayon existe déjà." } }, 409);
        // Two spaces are a text but say nothing, so this answer must lead to the general sentence
        // and not to a blank snack bar.
        const FakeResponse blank = FakeResponse::json(QJsonObject { { "message", "  " } }, 400);
        // The answer in an offline row would be a success; it is there to show that it is not
        // reached.
        QTest::newRow("create offline") << "ajouter-rayon"
                                        << "POST" << path << false << FakeResponse::empty(201) << create;
        QTest::newRow("create refused") << "ajouter-rayon"
                                        << "POST" << path << true << refused << "Ce rayon existe déjà.";
        QTest::newRow("create blank") << "ajouter-rayon"
                                      << "POST" << path << true << blank << create;
        QTest::newRow("rename offline") << "renommer-c1"
                                        << "PATCH" << path + "/c1" << false << FakeResponse::empty() << rename;
        QTest::newRow("rename refused") << "renommer-c1"
                                        << "PATCH" << path + "/c1" << true << refused << "Ce rayon existe déjà.";
        QTest::newRow("rename no answer") << "renommer-c1"
                                          << "PATCH" << path + "/c1" << true << FakeResponse::dropped() << rename;
        QTest::newRow("delete offline") << "supprimer-c1"
                                        << "DELETE" << path + "/c1" << false << FakeResponse::empty() << remove;
        QTest::newRow("delete refused") << "supprimer-c1"
                                        << "DELETE" << path + "/c1" << true
                                        << FakeResponse::json(QJsonObject { { "message", "Rayon utilisé." } }, 409)
                                        << "Rayon utilisé.";
        QTest::newRow("delete no body") << "supprimer-c1"
                                        << "DELETE" << path + "/c1" << true << FakeResponse::empty(500) << remove;
    }
    void failedChangesShowTheirSnackBar()
    {
        QFETCH(QString, button);
        QFETCH(QString, method);
        QFETCH(QString, route);
        QFETCH(bool, online);
        QFETCH(FakeResponse, answer);
        QFETCH(QString, message);
        Fixture f;
        f.t.server.on(method, route, answer);
        // Goes offline only now, after the fixture's load, so every row starts with the same two
        // shelves on screen.
        f.t.connectivity.setOnline(online);
        f.change(button, [&] {
            // Deleting asks for a yes or no and has no name field, unlike creating and renaming,
            // which share one dialog.
            if (method == "DELETE") {
                QVERIFY(f.harness.click("supprimer-oui"));
                return;
            }
            f.typeName("Fruits");
            QVERIFY(f.harness.click("rayon-enregistrer"));
        });
        QCOMPARE(f.snackBar(), message);
        // Only whether a request left is compared, not how many, so a dropped connection that is
        // tried again still passes.
        QCOMPARE(f.t.server.count(method, route) > 0, online);
        // The list stays as it was, and is not read again.
        QCOMPARE(f.names(), (QStringList { "Boissons", "Riz" }));
        QCOMPARE(f.t.server.count("GET", path), 1);
    }
};

QUARNET_TEST(TestShopCategoriesScreen)

} // namespace tst_shop_categories_screen

#include "tst_shop_categories_screen.moc"
