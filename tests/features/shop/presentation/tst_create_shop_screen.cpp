/*
 * Drives the shop creation screen against a fake server and checks what it sends, what it closes
 * with and what it says when creation fails. The fixture sets the sector list and pushes the
 * screen; a test then sets the answer to the creation request, fills in the form and presses
 * "Créer". Answers have to be in place before the press, since the request leaves from there.
 * Outcomes are read from the requests the server recorded, from the result handed back on closing
 * and from the texts on screen.
 */
#include "echec_d_envoi.h"
#include "features/shop/data/shop_providers.h"
#include "features/shop/presentation/create_shop_screen.h"
#include "shared/widgets/app_error_text.h"
#include "shared/widgets/business_sector_field.h"
#include "shared/widgets/currency_field.h"
#include "shared/widgets/dropdown_form_field.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/text_form_field.h"
#include "shared/widgets/time_zone_field.h"
#include "signed_in_screen_fixture.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace tst_create_shop_screen {

namespace {

// Expected whenever the server gives no usable message of its own: offline, or when its "message"
// is not a text.
const QString generic = "Impossible de créer cette boutique. Vérifiez votre connexion et réessayez.";
const QString path = "/api/organizations/org-1/shops";

// The id "shop-9" appears nowhere in what the tests type, so finding it in the result proves that
// the shop came from the server's answer.
QJsonObject createdShop()
{
    return { { "id", "shop-9" }, { "organizationId", "org-1" }, { "name", "Boutique du Marché" }, { "currency", "XAF" },
        { "timeZone", "Africa/Douala" } };
}

struct Fixture : PushedScreenFixture<CreateShopScreen>
{
    explicit Fixture(bool online = true) : PushedScreenFixture(online)
    {
        // Offline, the sector list cannot be had.
        if (online)
            t.server.on("GET", "/api/organizations/business-sectors",
                FakeResponse::json(QJsonArray { QJsonObject { { "code", "ALIMENTATION" }, { "label", "Alimentation" } },
                    QJsonObject { { "code", "QUINCAILLERIE" }, { "label", "Quincaillerie" } } }));
        // Pushed last, so that the connection state and the sector answer are settled before the
        // screen can ask for them.
        push(new CreateShopScreen(t.container, "org-1"), "Mes boutiques");
    }

    void type(const QString& name) { harness.find<TextFormField>("nom-boutique")->edit()->setText(name); }
    // Presses "Créer" and waits for the attempt to end.
    void create() { QVERIFY(harness.clickAndWait("creer", screen.data(), &CreateShopScreen::creationTerminee)); }
    QString error() const { return harness.errorText(); }
};

} // namespace

class TestCreateShopScreen : public QObject
{
    Q_OBJECT
private slots:
    // A name of spaces counts as empty. The server would accept the request if it came, so only
    // the form's own check keeps the count at 0 and the screen open. The test uses a plain click
    // because it expects no creation attempt to wait for.
    void blankNameIsRefusedBeforeAnyRequest()
    {
        Fixture f;
        f.t.server.on("POST", path, FakeResponse::json(createdShop(), 201));
        f.type("   ");
        QVERIFY(f.harness.click("creer"));
        QVERIFY(f.harness.shows("Le nom est obligatoire."));
        QCOMPARE(f.t.server.count("POST", path), 0);
        QVERIFY(!f.closed);
    }

    // The name is sent without its outer spaces. Currency and time zone are left untouched, so
    // this also fixes the form's defaults, XAF and Africa/Douala, and shows that with no sector
    // chosen the "businessSector" key is left out altogether.
    void createsTheShopAndClosesWithIt()
    {
        Fixture f;
        f.t.server.on("POST", path, FakeResponse::json(createdShop(), 201));
        f.type("  Boutique du Marché ");
        f.create();
        QCOMPARE(f.t.server.requestsTo("POST", path)[0].json().toObject(),
            (QJsonObject {
                { "shopName", "Boutique du Marché" }, { "currency", "XAF" }, { "timeZone", "Africa/Douala" } }));
        QVERIFY(f.closed);
        QCOMPARE(f.result->value<Shop>().id, "shop-9");
        // The screen must be destroyed once closed, not merely hidden.
        QVERIFY(f.screen.isNull());
    }

    void theChosenCurrencySectorAndZoneAreSent()
    {
        Fixture f;
        f.t.server.on("POST", path, FakeResponse::json(createdShop(), 201));
        QComboBox* sectors = f.harness.find<BusinessSectorField>("secteur")->dropdown()->comboBox();
        // The sectors arrive with a server answer, and findData() gives -1 until then, so the
        // index can only be taken after this wait.
        QTRY_VERIFY(sectors->findData("QUINCAILLERIE") >= 0);
        const int index = sectors->findData("QUINCAILLERIE");
        sectors->setCurrentIndex(index);
        // QComboBox emits activated() only for a user's choice, not for setCurrentIndex(), so the
        // test emits it by hand to stand for the click.
        emit sectors->activated(index);
        // With "OTHER" the currency comes from the free code field. There " usd " loses its spaces
        // but keeps its case, so "usd" is sent. The zone dropdown holds short keys: "lagos" goes
        // out as "Africa/Lagos".
        f.harness.find<CurrencyField>("devise")->dropdown()->setValue("OTHER");
        f.harness.find<CurrencyField>("devise")->codeField()->edit()->setText(" usd ");
        f.harness.find<TimeZoneField>("fuseau-horaire")->dropdown()->setValue("lagos");
        f.type("Boutique du Marché");
        f.create();
        QCOMPARE(f.t.server.requestsTo("POST", path)[0].json().toObject(),
            (QJsonObject { { "shopName", "Boutique du Marché" }, { "currency", "usd" }, { "timeZone", "Africa/Lagos" },
                { "businessSector", "QUINCAILLERIE" } }));
    }

    // Being offline does not block the button: the attempt runs and ends with the general error,
    // but no request reaches the server.
    void offlineTheSectorIsUnavailableAndNothingLeaves()
    {
        Fixture f(false);
        QComboBox* sectors = f.harness.find<BusinessSectorField>("secteur")->dropdown()->comboBox();
        QTRY_COMPARE(sectors->placeholderText(), "Indisponible hors ligne");
        f.type("Boutique du Marché");
        f.create();
        QCOMPARE(f.error(), generic);
        QCOMPARE(f.t.server.count("POST", path), 0);
    }

    void failuresShowAFrenchText_data()
    {
        // Called first because QTest needs the columns to exist before a row is added. Rows hold,
        // in order, whether the device is online, the server's answer and the text expected.
        EchecDEnvoi::table(generic);
        QTest::newRow("offline") << false << FakeResponse::json(createdShop(), 201) << generic;
        QTest::newRow("server message") << true
                                        << FakeResponse::json(QJsonObject { { "message", "Nom déjà utilisé." } }, 409)
                                        << "Nom déjà utilisé.";
        // A "message" holding the number 12 is not shown as "12"; the general sentence takes its
        // place.
        QTest::newRow("message not text")
            << true << FakeResponse::json(QJsonObject { { "message", 12 } }, 400) << generic;
    }
    void failuresShowAFrenchText()
    {
        const EchecDEnvoi echec = EchecDEnvoi::ligne();
        Fixture f(echec.online);
        f.t.server.on("POST", path, echec.answer);
        f.type("Boutique du Marché");
        f.create();
        QCOMPARE(f.error(), echec.message);
        // A dropped connection may be tried again by the network layer: only whether a request left counts.
        QCOMPARE(f.t.server.count("POST", path) > 0, echec.online);
        QVERIFY(!f.closed);
        // What was typed stays, ready for another try.
        QCOMPARE(f.harness.find<TextFormField>("nom-boutique")->text(), "Boutique du Marché");
        // A button left in its loading state would keep the user from trying again.
        QVERIFY(!f.harness.find<LoadingFilledButton>("creer")->isLoading());
    }

    void aSecondPressWhileCreatingDoesNothing()
    {
        Fixture f;
        // A slow answer keeps the creation visibly running whatever the machine's load.
        f.t.server.on("POST", path, FakeResponse::json(createdShop(), 201).delayed(500));
        f.type("Boutique du Marché");
        QVERIFY(f.harness.click("creer"));
        QVERIFY(f.harness.find<LoadingFilledButton>("creer")->isLoading());
        // Presses a second time while the first creation is still waiting for its answer, then
        // waits for that one to end. A count of 1 below shows that the second press sent nothing.
        f.create();
        QCOMPARE(f.t.server.count("POST", path), 1);
        QVERIFY(f.closed);
    }

    // Closing the screen gives up the result, not the request. The result stays invalid because
    // the screen was popped before the shop existed.
    void leavingDuringTheCreationGivesNothing()
    {
        Fixture f;
        // A slow answer keeps the creation visibly running whatever the machine's load.
        f.t.server.on("POST", path, FakeResponse::json(createdShop(), 201).delayed(500));
        f.type("Boutique du Marché");
        QVERIFY(f.harness.click("creer"));
        f.harness.navigator()->pop();
        f.harness.settle();
        QVERIFY(f.closed);
        QVERIFY(!f.result->isValid());
        // The shop is created all the same, on the server and on the device.
        ShopRepository& shops = f.t.container.read(shopRepositoryProvider);
        // Polls because the answer comes about half a second after the press, when the screen has
        // already been left.
        QTRY_COMPARE(await(shops.localShops()).size(), 1);
        QCOMPARE(f.t.server.count("POST", path), 1);
        // The host of the snack bars must exist, or the absence of the error text would prove
        // little.
        QVERIFY(f.harness.navigator()->snackBars() && !f.harness.shows(generic));
    }
};

QUARNET_TEST(TestCreateShopScreen)

} // namespace tst_create_shop_screen

#include "tst_create_shop_screen.moc"
