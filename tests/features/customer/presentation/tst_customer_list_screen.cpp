/*
 * Exercises the customer list in its normal, picker and deactivated views. Fixture registers four
 * customers on the fake server, pushes the screen and waits for its first load, so each test
 * starts from a settled list. Searches, synchronisation and copies from other shops go through
 * PiloteDeFiches, while taps and the creation form are driven directly. Results are read from the
 * names shown, the texts on screen, the requests the server counted and the rows of the local
 * database.
 */
#include "boutique_de_test.h"
#include "core/local_db/local_database.h"
#include "features/customer/data/customer_providers.h"
#include "features/customer/presentation/customer_list_screen.h"
#include "features/customer/presentation/new_customer_screen.h"
#include "pilote_de_fiches.h"
#include "queued_sales.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/text_form_field.h"
#include "signed_in_screen_fixture.h"
#include "test_registry.h"
#include "test_tasks.h"
#include "valeurs_de.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace tst_customer_list_screen {

namespace {

const QString base = QStringLiteral("/api/shops/shop-1/customers");

QJsonObject customerJson(const QString& id, const QString& name, double balance, double overdue,
    const QString& currency = "XAF", bool active = true)
{
    return { { "id", id }, { "shopId", "shop-1" }, { "name", name }, { "phone", "690000000" },
        { "createdAt", "2026-01-10T08:00:00Z" }, { "balance", balance }, { "overdueAmount", overdue },
        { "balanceCurrency", currency }, { "active", active } };
}

struct Fixture : PushedScreenFixture<CustomerListScreen>
{
    explicit Fixture(bool picker, bool online = true) : PushedScreenFixture(online)
    {
        connaitreLesBoutiques(database.open(), { "shop-1" });
        // Registered before the screen is pushed, since the push starts the first load. The four
        // cover a fully late debt, a partly late one in another currency, a zero balance and a
        // deactivated customer.
        t.server.on("GET", base,
            FakeResponse::json(
                QJsonArray { customerJson("c1", "Rose", 1000, 1000), customerJson("c2", "Paul", 3000, 500, "XOF"),
                    customerJson("c3", "Soldé", 0, 0), customerJson("c4", "Parti", 800, 0, "XAF", false) }));
        // The signal is awaited offline too, so a load must announce its end even when the server
        // cannot be reached.
        QVERIFY(pushAndWait(new CustomerListScreen(t.container, boutiqueDeTest(), picker),
            &CustomerListScreen::chargementTermine, "Paiement"));
    }
    // A destructor body runs before the members and the base are destroyed, so the container can
    // still hand out its repository here.
    ~Fixture()
    {
        // A customer created or copied here is sent in the background: that pass ends before its repository goes.
        failureOf(t.container.read(customerRepositoryProvider).flushCreations());
    }
    PiloteDeFiches pilote() { return { harness, t.clock, t.server, screen }; }
    QStringList shownNames() const { return valeursDe(screen->fichesAffichees(), &Customer::name); }
};

} // namespace

class TestCustomerListScreen : public QObject
{
    Q_OBJECT
private slots:
    void listsActiveCustomersWithWhatTheyOweAndTheSumToCollect()
    {
        Fixture f(false);
        // The server sent Rose first and included "Parti", who is inactive and must not be listed.
        QCOMPARE(f.shownNames(), (QStringList { "Paul", "Rose", "Soldé" }));
        QVERIFY(f.harness.shows("Clients"));
        // Late for all of it: "en retard" alone; late for part: the late amount first.
        QVERIFY(f.harness.shows("en retard"));
        // Paul owes 3000, of which 500 is late, so the amount is spelled out. Rose's 1000 is late
        // in full and needs no figure.
        QVERIFY(f.harness.shows("500 FCFA en retard"));
        // In the shop's currency, without the deactivated customer.
        QVERIFY(f.harness.shows("À encaisser · 2 clients"));
        // Paul's 3000 plus Rose's 1000. "Soldé" owes nothing and does not count among the two
        // customers, and the 800 of "Parti" is left out.
        QVERIFY(f.harness.shows("4 000 FCFA"));
        QVERIFY(f.harness.find("menu-principal"));
        // During a search the total disappears, as it would no longer match the names in view.
        f.pilote().chercher("ro");
        QCOMPARE(f.shownNames(), QStringList { "Rose" });
        QVERIFY(!f.harness.shows("À encaisser"));
    }

    void serverFailureKeepsTheDeviceListWithAMessage()
    {
        Fixture f(false);
        // The first load has already stored the customers on the device. The route now answers
        // 500, so the three names still shown can come from that copy alone.
        f.t.server.on("GET", base, FakeResponse::json(QJsonObject { { "message", "Panne" } }, 500));
        f.pilote().synchroniser();
        QVERIFY(f.harness.shows("Hors ligne — affichage des clients en cache."));
        QCOMPARE(f.shownNames().size(), 3);
    }

    void otherShopsAreAskedOncePerPauseAndOfferedForCopy()
    {
        Fixture f(false);
        // One character asks nothing, however long the pause.
        f.pilote().chercher("r");
        // Moves the test clock instead of sleeping, which lets any pause before a search run out
        // at once.
        f.t.clock.advance(1000);
        QCOMPARE(f.t.server.count("GET", base + "/other-shops"), 0);
        f.pilote().chercherAilleurs(base, "rob", "customerId", "ajouter-client-");
        f.pilote().ajouterDeuxFois("ajouter-client-o1");
        // The add button was used twice for the same customer, and a single row must result.
        const auto rows = await(f.database.open().rawQuery("SELECT name FROM customers WHERE name = ?", { "Roger" }));
        QCOMPARE(rows.size(), 1);
        QVERIFY(f.harness.shows("Roger est ajouté à cette boutique."));
    }

    void pickerReturnsTheChosenOrTheCreatedCustomer()
    {
        {
            // The inner block destroys this fixture, with its screen, database and container,
            // before the offline one below is built.
            Fixture f(true);
            // A picker serves to choose: the main menu, the switch to deactivated customers and
            // the sum to collect are absent.
            QVERIFY(!f.screen->findChild<QWidget*>("menu-principal"));
            QVERIFY(!f.screen->findChild<QWidget*>("basculer-desactives"));
            QVERIFY(!f.harness.shows("À encaisser"));
            QVERIFY(f.harness.shows("Choisir un client"));
            QTest::mouseClick(f.harness.find("client-c2"), Qt::LeftButton);
            QTRY_VERIFY(f.closed);
            QCOMPARE(f.result->value<Customer>().id, QString("c2"));
        }
        Fixture f(true, false);
        QVERIFY(f.harness.click("nouveau-client"));
        QTRY_VERIFY(f.harness.find("new-customer-screen"));
        f.harness.find<TextFormField>("nom-client")->edit()->setText("Nouvelle");
        f.harness.find<TextFormField>("telephone-client")->edit()->setText("+237 6 99 11 22 33");
        QVERIFY(f.harness.click("enregistrer-client"));
        // One save closes two screens: the form ends, then the picker, whose own result is the
        // customer just created. This works offline as well.
        QTRY_VERIFY(f.closed);
        const Customer created = f.result->value<Customer>();
        QCOMPARE(created.name, QString("Nouvelle"));
        QCOMPARE(created.phone, QString("699112233"));
    }

    void aTapOpensTheCustomerFileAndTheListReloadsOnReturn()
    {
        Fixture f(false);
        // The detail route must have its answer before the tap, because opening the file requests
        // it.
        f.t.server.on("GET", base + "/c1",
            FakeResponse::json(QJsonObject { { "customer", customerJson("c1", "Rose", 1000, 1000) },
                { "balance", 1000 }, { "balanceCurrency", "XAF" } }));
        // Taken before the tap, so that any later read of the list shows up as a higher count.
        const int reads = f.t.server.requestsTo("GET", base).size();
        QTest::mouseClick(f.harness.find("client-c1"), Qt::LeftButton);
        QTRY_VERIFY(f.harness.navigator()->top()->objectName() == "customer-detail-screen");
        // Waits for the file's content and not just for its screen, so its load has delivered
        // before the pop.
        QTRY_VERIFY(f.harness.shows("Solde à crédit"));
        // The reload ends once the server's list is kept: a test ending at its request left it on freed repositories.
        QSignalSpy reloaded(f.screen.data(), &CustomerListScreen::chargementTermine);
        f.harness.navigator()->pop();
        // wait() sees only signals emitted after it is called. The spy exists since before the
        // pop, so a reload that has already ended is caught by the first test.
        QVERIFY(!reloaded.isEmpty() || reloaded.wait(quarnetWaitCeilingMs));
        QVERIFY(f.t.server.requestsTo("GET", base).size() > reads);
    }

    void deactivatedViewListsRecentDeactivations()
    {
        // Offline, so the view has to be built from the local database.
        Fixture f(false, false);
        // Going through fromJson and toRow gives the row the columns the application itself
        // writes. The deactivation date is then set by hand, replacing any value toRow gave.
        await(f.database.open().insert("customers", [] {
            QVariantMap row = Customer::fromJson(customerJson("c9", "Ancien", 0, 0, "XAF", false)).toRow();
            row.insert("deactivated_at", "2026-02-25T10:00:00.000");
            return row;
        }()));
        QVERIFY(f.harness.click("basculer-desactives"));
        QTRY_COMPARE(f.shownNames(), QStringList { "Ancien" });
        QVERIFY(f.harness.shows("Clients désactivés"));
        // The creation button still exists in this view but is hidden, hence a check on visibility
        // and not on presence.
        QVERIFY(!f.harness.find("nouveau-client")->isVisible());
    }
};

QUARNET_TEST(TestCustomerListScreen)

} // namespace tst_customer_list_screen

#include "tst_customer_list_screen.moc"
