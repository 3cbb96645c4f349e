/*
 * Checks the evening summary screen, its settings screen and the opening of a summary from a push
 * message, against a fake server and a local database. The fixture scripts or receives the
 * answers, shows a screen and returns once its first load has ended, so a test can check texts
 * straight away. Opening from a push goes through the navigator instead and has to be polled.
 * Saving the settings is checked on both sides: what the fields show, and the exact body sent to
 * the server.
 */
#include "boutique_de_test.h"
#include "core/formatting/money_format.h"
#include "core/local_db/local_database.h"
#include "features/dashboard/presentation/evening_summary_screen.h"
#include "screen_test.h"
#include "shared/widgets/navigator.h"
#include "signed_in_fixture.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace tst_evening_summary_screen {

namespace {

// The time zone is set by hand so that the hours shown do not hang on a default. A closed shop is
// needed to check that a push leaves it out.
Shop boutique(const QString& id, const QString& name, bool closed = false)
{
    Shop shop = deLOrganisation(boutiqueNommee(id, name));
    shop.closed = closed;
    shop.timeZone = "Africa/Douala";
    return shop;
}

// The till is 1500 short, beyond the threshold of 1000, so both alert flags are set. They are part
// of the answer and not worked out here: changing the amounts means changing the flags as well.
QJsonObject summary(const QString& shopId, const QString& date)
{
    return { { "shopId", shopId }, { "date", date }, { "generatedAt", QString(date + "T21:05:00") },
        { "currency", "XAF" }, { "salesCount", 4 }, { "revenue", 12000 }, { "title", "Bilan" }, { "body", "4 ventes" },
        { "hasCashAlert", true }, { "cashAlertThreshold", 1000 },
        { "cashClosings",
            QJsonArray { QJsonObject { { "closedByName", "Brice" }, { "discrepancy", -1500 }, { "alert", true } } } } };
}

// Members are built in the order they are declared, after the base class: the database is opened
// first, then the harness is given the fixture's clock.
struct Fixture : SignedInFixture
{
    LocalDatabase& local;
    ScreenHarness harness;

    explicit Fixture(const QString& role = "OWNER")
        : SignedInFixture(true, role), local(database.open()), harness(QSize(1280, 720), t.clock)
    {
    }
    EveningSummaryScreen* open(QList<Shop> shops, std::optional<QString> date = std::nullopt)
    {
        auto* screen = new EveningSummaryScreen(t.container, std::move(shops), date);
        // Attached before the screen is shown, so a load that ends during show is still counted;
        // in that case isEmpty() is false and there is nothing to wait for.
        QSignalSpy loaded(screen, &EveningSummaryScreen::chargementTermine);
        harness.show(screen, "bilan-du-soir");
        // QVERIFY returns without a value when it fails, which a function returning a pointer
        // cannot do, hence the lambda. A failure marks the test as failed but leaves only the
        // lambda, so open() still goes on.
        [&] { QVERIFY(!loaded.isEmpty() || loaded.wait(quarnetWaitCeilingMs)); }();
        harness.settle();
        return screen;
    }
    // The settings of shop-1 as the server gives them, opened over the summary.
    EveningSummarySettingsScreen* openSettings(const QJsonObject& settings)
    {
        const QString path = "/api/shops/shop-1/evening-summary-settings";
        t.server.on("GET", path, FakeResponse::json(settings));
        t.server.on("PUT", path, FakeResponse::json(QJsonObject {}));
        auto* screen = new EveningSummarySettingsScreen(t.container, boutique("shop-1", "Awa Centre"));
        QSignalSpy loaded(screen, &EveningSummarySettingsScreen::chargementTermine);
        // An empty page goes underneath, since the settings are pushed over another screen and
        // need one to go back to.
        harness.show(new QWidget, "bilan-du-soir");
        harness.navigator()->push(screen, "reglages-bilan");
        [&] { QVERIFY(!loaded.isEmpty() || loaded.wait(quarnetWaitCeilingMs)); }();
        harness.settle();
        return screen;
    }
    // False both for a missing widget and for a hidden one, so !visible(...) does not tell them
    // apart.
    bool visible(const QString& name) const
    {
        QWidget* w = harness.find(name);
        return w && w->isVisible();
    }
};

} // namespace

class TestEveningSummaryScreen : public QObject
{
    Q_OBJECT
private slots:
    void noSummaryYetGivesTheNightMessage()
    {
        Fixture f;
        // A 204 means that no summary exists yet, which is an ordinary state and not an error:
        // sharing is withheld but the settings stay within reach.
        f.t.server.on("GET", "/api/shops/shop-1/evening-summaries/latest", FakeResponse::empty(204));
        f.open({ boutique("shop-1", "Awa Centre") });
        QVERIFY(
            f.harness.shows("Pas encore de bilan pour cette boutique. Il est établi chaque soir, à 22 h par défaut."));
        QVERIFY(!f.visible("bilan-partager"));
        QVERIFY(f.visible("bilan-reglages"));
    }

    void aShortTillIsRedWithItsAlert()
    {
        Fixture f;
        f.t.server.on(
            "GET", "/api/shops/shop-1/evening-summaries/latest", FakeResponse::json(summary("shop-1", "2025-03-04")));
        EveningSummaryScreen* screen = f.open({ boutique("shop-1", "Awa Centre") });
        QCOMPARE(f.harness.find<QLabel>("bilan-jour")->text(), QString("Mardi 4 mars"));
        QVERIFY(f.harness.find<QLabel>("bilan-recu")->text().endsWith("21 h 05"));
        QVERIFY(f.visible("bilan-alerte-caisse"));
        auto* ligne = f.harness.find("bilan-caisse");
        auto* valeur = ligne->findChild<QLabel*>("bilan-valeur");
        // The discrepancy of -1500 is shown without its sign, the words saying that money is
        // missing.
        QCOMPARE(valeur->text(), "Il manque " + formatMoneyWhole(1500, "XAF"));
        // Strips the narrow no-break, no-break and plain spaces, so the check holds whichever of
        // them the formatter puts between digits and currency.
        QCOMPARE(
            formatMoneyWhole(1500, "XAF").remove(QChar(0x202F)).remove(QChar(0xA0)).remove(' '), QString("1500FCFA"));
        QVERIFY(valeur->styleSheet().contains("#d32f2f"));
        QVERIFY(f.visible("bilan-partager"));
        QCOMPARE(screen->bilans().first().texteAPartager(), QString("Bilan\n4 ventes"));
        // The second argument is the total, names included: 5 products less the 2 named leaves 3
        // others. With no names, the count stands alone.
        QCOMPARE(EveningSummaryScreen::phraseStockBas({ "Riz", "Sucre" }, 5), QString("Riz, Sucre et 3 autres"));
        QCOMPARE(EveningSummaryScreen::phraseStockBas({}, 1), QString("1 autre"));
        // A text that is not a date comes back unchanged.
        QCOMPARE(EveningSummaryScreen::libelleDuJour("hier"), QString("hier"));
    }

    void aSummaryThatDoesNotReadShowsTheKeptCopyWithTheMessage()
    {
        Fixture f;
        const QString path = "/api/shops/shop-1/evening-summaries/latest";
        f.t.server.on("GET", path, FakeResponse::json(summary("shop-1", "2025-03-04")));
        f.open({ boutique("shop-1", "Awa Centre") });
        // Replaces the first answer with one whose salesCount is text. The first opening has
        // already kept a good copy, so the error and that copy must appear together.
        f.t.server.on("GET", path, FakeResponse::json(QJsonObject { { "shopId", "shop-1" }, { "salesCount", "x" } }));
        f.open({ boutique("shop-1", "Awa Centre") });
        QVERIFY(f.visible("bilan-erreur-shop-1"));
        QVERIFY(f.harness.shows("Impossible de lire ce bilan. Vérifiez votre connexion et réessayez."));
        QVERIFY(f.visible("bilan-shop-1"));
        QVERIFY(f.harness.find<QLabel>("bilan-recu")->text().endsWith(" · copie gardée sur ce téléphone"));
    }

    void aPushOpensEveryOpenShopForAnOwner()
    {
        Fixture f;
        // The shops are read from the local table, so they must be stored before the summary is
        // opened. The third is closed and has no scripted answer.
        for (const Shop& s : { boutique("shop-1", "Awa Centre"), boutique("shop-2", "Awa Marché"),
                 boutique("shop-3", "Ancienne", true) })
            await(f.local.insert("shops", s.toRow(f.t.clock.now())));
        f.t.server.on("GET", "/api/shops/shop-1/evening-summaries/2025-03-04",
            FakeResponse::json(summary("shop-1", "2025-03-04")));
        // For a given date, a 404 is shown as a day without a summary, not as a failure.
        f.t.server.on("GET", "/api/shops/shop-2/evening-summaries/2025-03-04",
            FakeResponse::json(QJsonObject { { "message", "Introuvable" } }, 404));
        f.harness.show(new QWidget, "accueil");
        const auto demande
            = DemandeOuvertureBilan::depuisDonnees({ { "type", "EVENING_SUMMARY" }, { "date", "2025-03-04" } });
        QVERIFY(demande);
        ouvrirBilanDuSoir(f.t.container, f.harness.navigator(), QVariant::fromValue(*demande));
        // Each shop is drawn as its answer comes, in no set order.
        QTRY_VERIFY(f.visible("bilan-absent-shop-2"));
        QVERIFY(f.harness.shows("Aucun bilan pour le mardi 4 mars."));
        QTRY_VERIFY(f.visible("bilan-shop-1"));
        QVERIFY(f.visible("bilan-boutique-shop-1"));
        QVERIFY(!f.harness.find("bilan-boutique-shop-3"));
        // The settings belong to one shop, and two are shown here.
        QVERIFY(!f.visible("bilan-reglages"));
    }

    void aShopManagerIsNotLedToTheSummary()
    {
        Fixture f("SHOP_MANAGER");
        // The shop is known on the device, so the empty list below comes from the role and not
        // from missing data.
        await(f.local.insert("shops", boutique("shop-1", "Awa Centre").toRow(f.t.clock.now())));
        DemandeOuvertureBilan demande { "2025-03-04", std::nullopt };
        QVERIFY(await(boutiquesDuBilan(f.t.container, demande)).isEmpty());
        QCOMPARE(f.t.server.requestCount(), 0);
    }

    void settingsGreyTheHourAndCashButNotTheStock()
    {
        Fixture f;
        // 1500.6 is rounded to 1501 in the field, and 1501 is what is sent back. The stock
        // threshold and the enabled flag are left out of the answer, so the screen starts from
        // 1000 and switched on.
        auto* screen = f.openSettings(QJsonObject { { "sendHour", 6 }, { "cashAlertThreshold", 1500.6 } });
        auto* heure = f.harness.find<QComboBox>("bilan-heure");
        QCOMPARE(heure->count(), 8);
        QCOMPARE(heure->currentText(), QString("6 h"));
        QCOMPARE(f.harness.find<QLineEdit>("bilan-seuil")->text(), QString("1501"));
        f.harness.find<QCheckBox>("bilan-actif")->click();
        QVERIFY(!heure->isEnabled());
        QVERIFY(!f.harness.find<QLineEdit>("bilan-seuil")->isEnabled());
        QVERIFY(f.harness.find<QLineEdit>("bilan-seuil-stock")->isEnabled());
        QSignalSpy saved(screen, &EveningSummarySettingsScreen::enregistrementTermine);
        QVERIFY(f.harness.click("bilan-enregistrer"));
        QVERIFY(!saved.isEmpty() || saved.wait(quarnetWaitCeilingMs));
        const QJsonObject sent
            = f.t.server.requestsTo("PUT", "/api/shops/shop-1/evening-summary-settings").first().json().toObject();
        // Compares the whole body: greyed fields still send their values, so switching the summary
        // off does not lose the hour or the cash threshold.
        QCOMPARE(sent,
            (QJsonObject { { "enabled", false }, { "sendHour", 6 }, { "cashAlertThreshold", 1501 },
                { "stockAlertThreshold", 1000 } }));
    }

    // The thresholds are read as the application writes amounts: grouped by thousands or not.
    void thresholdsAreReadAsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("sent"); // -1: refused, nothing sent
        QTest::newRow("plain") << "25000" << qint64(25000);
        QTest::newRow("grouped with a space") << "1 000" << qint64(1000);
        QTest::newRow("grouped with a narrow no-break space") << QString("2\u202F500") << qint64(2500);
        QTest::newRow("empty") << "" << qint64(-1);
        // Refused because a group after a space must have three digits, as in "1 000".
        QTest::newRow("badly grouped") << "10 00" << qint64(-1);
    }
    void thresholdsAreReadAsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, sent);
        Fixture f;
        auto* screen = f.openSettings(QJsonObject { { "sendHour", 21 }, { "cashAlertThreshold", 500 } });
        auto* stock = f.harness.find<QLineEdit>("bilan-seuil-stock");
        // Inserted as a paste is, through the field's validator.
        stock->selectAll();
        stock->insert(typed);
        // The validator lets the text in, even when empty or badly grouped, so the refusal happens
        // on saving and can be explained to the user.
        QCOMPARE(stock->text(), typed);
        QSignalSpy saved(screen, &EveningSummarySettingsScreen::enregistrementTermine);
        QVERIFY(f.harness.click("bilan-enregistrer"));
        // The signal also comes when the input is refused; waiting for it shows that the attempt
        // is over before the requests are counted.
        QVERIFY(!saved.isEmpty() || saved.wait(quarnetWaitCeilingMs));
        const QList<RecordedRequest> puts = f.t.server.requestsTo("PUT", "/api/shops/shop-1/evening-summary-settings");
        if (sent < 0) {
            QVERIFY(puts.isEmpty());
            f.harness.settle();
            QVERIFY(f.harness.shows("Indiquez un montant en chiffres, par exemple 1000."));
            return;
        }
        QCOMPARE(puts.size(), 1);
        QCOMPARE(puts.first().json().toObject().value("stockAlertThreshold"), QJsonValue(double(sent)));
        // The cash threshold was not touched and goes back as it was received.
        QCOMPARE(puts.first().json().toObject().value("cashAlertThreshold"), QJsonValue(500));
    }
};

QUARNET_TEST(TestEveningSummaryScreen)

} // namespace tst_evening_summary_screen

#include "tst_evening_summary_screen.moc"
