/*
 * Drives the dashboard screen against a fake server and a local database, and checks what users of
 * different roles read, tap and leave behind. A test builds a Fixture for a role and a network
 * state, scripts the server's answers, opens the screen and polls until the expected text or
 * widget is there. Answers are scripted before the screen opens, because opening it starts the
 * load. Checks that something is absent come after such a wait or a settle, so that they look at a
 * drawn screen and not at one still loading.
 */
#include "boutique_de_test.h"
#include "core/local_db/device_preferences.h"
#include "core/local_db/entity_snapshot_cache.h"
#include "core/providers/core_providers.h"
#include "core/session/session_store.h"
#include "core/sharing/picked_image.h"
#include "core/sync/pending_operation.h"
#include "fake_file_dialogs.h"
#include "features/dashboard/data/dashboard_providers.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/dashboard/presentation/logo_de_l_accueil.h"
#include "features/shop/domain/shop.h"
#include "queued_sales.h"
#include "shared/widgets/menu_principal.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/stale_data_banner.h"
#include "signed_in_screen_fixture.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace tst_dashboard_screen {

namespace {

// Used both to script the answer and to count the requests, so the two cannot drift apart. Its
// shop id has to stay the one given by shop1().
const QString path = QStringLiteral("/api/shops/shop-1/dashboard");

// The six partial scores stay at 100, so a test that lowers one knows which one the screen must
// point at. The overall score is passed in and not computed from them: 69.5 beside six full scores
// is accepted.
QJsonObject health(double overall)
{
    return { { "overallScore", overall }, { "stockControlScore", 100 }, { "debtControlScore", 100 },
        { "salesRegularityScore", 100 }, { "stockoutScore", 100 }, { "expenseControlScore", 100 },
        { "recentInventoryScore", 100 } };
}

// With no sale this month and no product, the shop counts as new and an owner gets the first
// steps; answer(3, 12) gives a shop already running. salesCountToday stays 0 even when
// revenueToday is set, so a test that needs both to agree overwrites it.
QJsonObject answer(int salesMonth, int products, double revenueToday = 0)
{
    return { { "currency", "XAF" }, { "today", "2026-03-02" }, { "salesCountToday", 0 },
        { "revenueToday", revenueToday }, { "estimatedProfitToday", 0 }, { "salesCountMonth", salesMonth },
        { "revenueMonth", 0 }, { "estimatedProfitMonth", 0 },
        { "customerDebt",
            QJsonObject { { "totalOutstanding", 0 }, { "overdueAmount", 0 }, { "overdueCustomersCount", 0 } } },
        { "healthScore", health(69.5) },
        { "stockSummary",
            QJsonObject { { "totalProducts", products }, { "lowStockCount", 0 }, { "outOfStockCount", 0 } } } };
}

// In the consolidated answer healthScore is a plain number, whereas the answer for one shop
// carries an object there.
QJsonObject summary(const QString& id, double score)
{
    return { { "shopId", id }, { "shopName", QString("Boutique " + id) }, { "currency", "XAF" },
        { "salesCountToday", 1 }, { "revenueToday", 1000 }, { "estimatedProfitToday", 100 }, { "salesCountMonth", 3 },
        { "revenueMonth", 3000 }, { "estimatedProfitMonth", 300 }, { "healthScore", score } };
}

// The id ties together the scripted path, the snapshot key "dashboard:shop-1:user-1" and the
// queued sales; changing it here alone would break those tests.
Shop shop1()
{
    return deLOrganisation(boutiqueNommee("shop-1", "Awa Centre"));
}

// The screen is handed to the harness, which may replace it at a later show. The QPointer becomes
// null if the widget is destroyed, where a plain pointer would dangle.
struct Fixture : SignedInScreenFixture
{
    QPointer<DashboardScreen> screen;

    // The role comes first here and the network state second, the reverse of the base class, so
    // that a test can name a role and keep the online default.
    explicit Fixture(const QString& role = "OWNER", bool online = true) : SignedInScreenFixture(online, role) { }
    // May be called several times in a test: each call builds a new screen on the same container
    // and database, so what was stored by the previous one is still there. Passing std::nullopt
    // opens the screen without a shop, which gives an owner the ranked list of shops.
    void open(std::optional<Shop> shop = shop1())
    {
        screen = new DashboardScreen(t.container, shop);
        harness.show(screen, "accueil-boutique");
    }
    // Opens the screen of shop-1 once the server's dashboard is `served`.
    void openServing(const QJsonObject& served)
    {
        t.server.on("GET", path, FakeResponse::json(served));
        open();
    }
    // Matches by prefix and whatever the HTTP method, so "/api/organizations/org-1/dashboard" also
    // counts requests to ".../dashboard/consolidated" and those with a query string.
    int requestsTo(const QString& prefix) const
    {
        int n = 0;
        for (const RecordedRequest& r : t.server.requests())
            n += r.path.startsWith(prefix) ? 1 : 0;
        return n;
    }
    // Follows the order of the object tree, as findChildren gives it, and not the positions on
    // screen. The prefix "boutique-resumee-" is 17 characters long, so mid(17) turns
    // "boutique-resumee-b" into "b"; renaming the cards means changing both.
    QStringList cardOrder() const
    {
        QStringList names;
        for (QWidget* w : screen->findChildren<QWidget*>())
            if (w->objectName().startsWith("boutique-resumee-") && w->isVisible())
                names.append(w->objectName().mid(17));
        return names;
    }
};

} // namespace

class TestDashboardScreen : public QObject
{
    Q_OBJECT
private slots:
    // Starts offline, so the closed till and the notice must appear without the server, then goes
    // online to see what a refresh asks for.
    void anEmployeeReadsOnlyTheTill()
    {
        Fixture f("EMPLOYEE", false);
        f.open();
        QTRY_VERIFY(f.harness.shows("Caisse fermée"));
        QVERIFY(f.harness.find("accueil-employe-ouvrir-caisse"));
        QVERIFY(f.harness.shows("Les chiffres de la boutique sont réservés au propriétaire et au gérant."));
        QVERIFY(!f.harness.shows("Ventes du Jour"));
        f.t.connectivity.setOnline(true);
        f.screen->refresh();
        // Proves that the refresh did reach the server. Without this wait the two counts of 0
        // below would also hold if nothing had been sent yet; the settle then leaves time for
        // later requests.
        QTRY_VERIFY(f.t.server.requestCount() > 0);
        f.harness.settle();
        QCOMPARE(f.requestsTo("/api/shops/shop-1/dashboard"), 0);
        QCOMPARE(f.requestsTo("/api/organizations/org-1/dashboard"), 0);
    }

    void anEmployeeWithoutAShopIsSentBack()
    {
        Fixture f("EMPLOYEE");
        f.open(std::nullopt);
        QTRY_VERIFY(f.harness.shows("Le tableau de bord consolidé est réservé au propriétaire"));
        // The refusal has to come before the request, not from a server error: the path has no
        // scripted answer, and no call to it may be recorded.
        QCOMPARE(f.requestsTo("/api/organizations/org-1/dashboard"), 0);
    }

    void aNewShopIsGuidedThroughFourSteps()
    {
        Fixture f;
        f.openServing(answer(0, 0));
        QTRY_VERIFY(f.harness.shows("0 sur 4"));
        QVERIFY(f.harness.shows("Suivez ces 4 étapes dans l’ordre : votre boutique sera prête à vendre."));
        QVERIFY(f.harness.shows("Collez votre liste, ou choisissez ceux de votre métier."));
        QVERIFY(f.harness.click("masquer-premiers-pas"));
        QTRY_VERIFY(f.harness.find("reprendre-premiers-pas"));
        QCOMPARE(
            f.harness.find<QPushButton>("reprendre-premiers-pas")->text(), "Reprendre l’aide au démarrage (0 sur 4)");
        // A hidden card may be gone from the tree or still there but invisible; both are accepted,
        // here and in the similar checks below.
        QVERIFY(!f.harness.find("carte-premiers-pas") || !f.harness.find("carte-premiers-pas")->isVisible());

        // After a restart the button is shown, not the card.
        f.harness.show(new QLabel("ailleurs"));
        f.harness.settle();
        // The second screen has none of the first one's widget state, so the choice to hide the
        // card must come from what outlives a screen.
        f.open();
        QTRY_VERIFY(f.harness.find("reprendre-premiers-pas") && f.harness.find("reprendre-premiers-pas")->isVisible());
        QVERIFY(!f.harness.find("carte-premiers-pas") || !f.harness.find("carte-premiers-pas")->isVisible());
        QVERIFY(f.harness.click("reprendre-premiers-pas"));
        QTRY_VERIFY(f.harness.find("carte-premiers-pas") && f.harness.find("carte-premiers-pas")->isVisible());
    }

    // Gets the same answer as the new shop above, so the role is the one difference that can
    // explain the missing steps. The health card is awaited first as proof that the answer has
    // been drawn.
    void aShopManagerNeverSeesTheFirstSteps()
    {
        Fixture f("SHOP_MANAGER");
        f.openServing(answer(0, 0));
        QTRY_VERIFY(f.harness.find("carte-sante") && f.harness.find("carte-sante")->isVisible());
        // The served score is 69.5, shown rounded to a whole number: 70 %.
        QTRY_VERIFY(f.harness.shows("70 %"));
        QVERIFY(f.harness.shows("À surveiller"));
        QVERIFY(!f.harness.find("carte-premiers-pas") || !f.harness.find("carte-premiers-pas")->isVisible());
        QVERIFY(!f.harness.find("reprendre-premiers-pas") || !f.harness.find("reprendre-premiers-pas")->isVisible());
    }

    void anUnreadableAnswerShowsTheCopyUnderTheBanner()
    {
        Fixture f;
        // Works on the fixture's own database and clock, so the screen finds the entry saved here.
        // The key holds the shop, then the user, and must match the one the screen builds.
        EntitySnapshotCache cache(f.database.helper(), f.t.clock);
        await(cache.save("dashboard:shop-1:user-1", answer(5, 12, 42000)));
        const std::optional<CachedSnapshot> before = await(cache.read("dashboard:shop-1:user-1"));
        // A minute passes between the saved copy and the bad answer, so a rewrite of the entry
        // would give it another syncedAt even if the payload were the same.
        f.t.clock.advance(60000);
        QJsonObject broken = answer(5, 12, 99000);
        // One missing field makes the whole answer unreadable, although its revenue is well
        // formed: the screen must show 42 000 from the copy and nothing of the 99 000.
        broken.remove("healthScore");
        f.openServing(broken);
        QTRY_VERIFY(f.screen->fromCache());
        f.harness.settle();
        QTRY_VERIFY(f.screen->findChild<StaleDataBanner*>() && f.screen->findChild<StaleDataBanner*>()->isVisible());
        // One request and no more: an answer that cannot be read is not asked for again.
        QCOMPARE(f.t.server.count("GET", path), 1);
        QVERIFY(f.harness.shows("42 000"));
        QVERIFY(!f.harness.shows("99 000"));
        const std::optional<CachedSnapshot> after = await(cache.read("dashboard:shop-1:user-1"));
        QCOMPARE(after->payload, before->payload);
        QCOMPARE(after->syncedAt, before->syncedAt);
    }

    void withNoCopyTheOfflineCardCountsTheQueuedSales()
    {
        Fixture f("OWNER", false);
        LocalDatabase& local = *await(EntitySnapshotCache(f.database.helper(), f.t.clock).database());
        connaitreLesBoutiques(local, { "shop-1" });
        const QList<double> amounts { 5000, 4000, 6000 };
        // Each sale has its own id, names its shop in the payload and holds one cash payment. The
        // card adds up the payments: 5000 + 4000 + 6000 gives 3 sales for 15 000 FCFA.
        for (int i = 0; i < amounts.size(); ++i)
            ecrireEnFile(local,
                operationEnFile(QStringLiteral("vente-%1").arg(i), "SALE_CREATED", f.t.clock.now(),
                    QJsonObject { { "shopId", "shop-1" },
                        { "payments",
                            QJsonArray { QJsonObject { { "method", "CASH" }, { "amount", amounts.at(i) } } } } }));
        f.open();
        QTRY_VERIFY(f.harness.find("accueil-hors-ligne") && f.harness.find("accueil-hors-ligne")->isVisible());
        QVERIFY(f.harness.shows("Hors ligne — impossible de charger le tableau de bord depuis le serveur."));
        QTRY_COMPARE(f.harness.find<QLabel>("ventes-en-attente-montant")->text(),
            "3 vente(s) en attente de synchronisation : 15 000 FCFA.");
    }

    // The server lists 82, 35, 55 and the cards must come out as 35, 55, 82, so the sorting is
    // done on the device. The list of shops is served empty: the cards are drawn from the
    // consolidated answer alone.
    void theShopsAreRankedFromTheWeakest()
    {
        Fixture f;
        f.t.server.on("GET", "/api/organizations/org-1/dashboard/consolidated",
            FakeResponse::json(
                QJsonObject { { "shops", QJsonArray { summary("a", 82), summary("b", 35), summary("c", 55) } } }));
        f.t.server.on("GET", "/api/organizations/org-1/shops", FakeResponse::json(QJsonArray {}));
        f.open(std::nullopt);
        QTRY_COMPARE(f.cardOrder(), QStringList({ "b", "c", "a" }));
        QVERIFY(f.harness.shows("Classées de celle qui a le plus besoin de vous à la plus en forme."));
        QVERIFY(f.harness.shows("35 %"));
    }

    // A GIF is refused by its name, before the reduction would re-encode it; a PNG named in capitals goes
    // as "image/png"; a logo moved or damaged after it was chosen is refused with why; only the owner can
    // change the logo.
    void onlyTheOwnerChangesTheLogo_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes"); // empty: a picture; null: the file is gone
        QTest::addColumn<int>("uploads");
        QTest::addColumn<QString>("said");
        // Empty but not null, unlike the QByteArray() of the "moved" row. The test tells the two
        // apart with isNull(), so they cannot be swapped.
        const QByteArray picture("");
        QTest::newRow("owner, PNG") << "OWNER"
                                    << "LOGO.PNG" << picture << 1 << "";
        QTest::newRow("owner, GIF") << "OWNER"
                                    << "logo.gif" << picture << 0
                                    << "Format d'image non pris en charge — utilisez JPEG, PNG ou WEBP.";
        QTest::newRow("owner, moved") << "OWNER"
                                      << "logo.png" << QByteArray() << 0
                                      << "L’image « logo.png » n’a pas pu être lue : le fichier a été déplacé";
        QTest::newRow("owner, damaged") << "OWNER"
                                        << "logo.png" << QByteArray("\x89PNG tronqué") << 0
                                        << "L’image « logo.png » ne s’ouvre pas : le fichier est abîmé";
        // The file is a good picture, so nothing but the role can stop the upload.
        QTest::newRow("manager") << "SHOP_MANAGER"
                                 << "logo.png" << picture << 0 << "";
    }
    void onlyTheOwnerChangesTheLogo()
    {
        QFETCH(QString, role);
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(int, uploads);
        QFETCH(QString, said);
        Fixture f(role);
        f.t.server.on("GET", path, FakeResponse::json(answer(3, 12)));
        const QString logoPath = "/api/organizations/org-1/shops/shop-1/logo";
        QJsonObject updated { { "id", "shop-1" }, { "organizationId", "org-1" }, { "name", "Awa Centre" },
            { "currency", "XAF" }, { "hasLogo", true } };
        f.t.server.on("POST", logoPath, FakeResponse::json(updated));
        QTemporaryDir dir;
        // Transparent, so that the reduction keeps it a PNG; the ".gif" file holds a decodable picture too,
        // which the reduction would otherwise re-encode and let through.
        QImage picture(64, 64, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        const QString picked = dir.filePath(file);
        // An empty value writes a real PNG under whatever name the row gives, other bytes are
        // written as they are, and a null value writes nothing, which leaves the dialog answering
        // with a path where no file exists.
        if (!bytes.isNull() && bytes.isEmpty()) {
            QVERIFY(picture.save(picked, "PNG"));
        } else if (!bytes.isNull()) {
            // Leaving this block destroys the QFile, which flushes and closes it before the screen
            // reads the path.
            QFile damaged(picked);
            QVERIFY(damaged.open(QIODevice::WriteOnly) && damaged.write(bytes) == bytes.size());
        }
        FakeFileDialogs dialogs;
        dialogs.answerImageWith(picked);
        f.open();
        // The rights arrive after the screen is shown. Going on before they are known would not
        // tell an owner from a manager.
        QTRY_VERIFY(f.screen->droits().has_value());
        auto* logo = f.screen->findChild<LogoDeLAccueil*>();
        QVERIFY(logo);
        // Called directly rather than through a click, so the manager's row checks the method
        // itself and not just whether a button is offered.
        await(logo->choisirEtEnvoyer());
        f.harness.settle();
        QCOMPARE(f.t.server.count("POST", logoPath), uploads);
        if (uploads)
            QVERIFY(f.t.server.requestsTo("POST", logoPath).at(0).body.contains("image/png"));
        // The type comes from the name alone, whatever its case: "LOGO.PNG" gives image/png and
        // "logo.gif" gives none, even though that file holds PNG data.
        QCOMPARE(
            imageContentTypeForPath(file), file.endsWith("gif") ? std::nullopt : std::optional<QString>("image/png"));
        if (!said.isEmpty())
            QTRY_VERIFY2(f.harness.shows(said), qPrintable(f.harness.visibleTexts().join(" | ")));
        // A manager is stopped before the file dialog opens, not after choosing a picture.
        if (role != "OWNER")
            QCOMPARE(dialogs.openedCount(), 0);
    }

    // Ten products are served, five are listed by default and three once the setting is changed.
    // findChildren counts hidden widgets too, so the extra rows must be removed and not just
    // hidden.
    void theTopProductsCountIsKeptOnTheDevice()
    {
        Fixture f;
        QJsonObject json = answer(3, 12);
        QJsonArray top;
        for (int i = 0; i < 10; ++i)
            top.append(QJsonObject { { "productId", QString("p%1").arg(i) },
                { "productName", QString("Produit %1").arg(i) }, { "quantitySold", 10 - i }, { "revenue", 1000 } });
        json.insert("topProducts", top);
        f.openServing(json);
        QTRY_COMPARE(f.screen->findChildren<QWidget*>("produit-phare").size(), 5);
        await(f.screen->setTopProducts(3));
        QTRY_COMPARE(f.screen->findChildren<QWidget*>("produit-phare").size(), 3);
        // The fallback passed to readInt is 5, so reading 3 proves that the value was stored.
        QCOMPARE(await(f.t.container.read(devicePreferencesProvider).readInt("dashboard.top_products", 5)), 3);
        f.open(); // the next opening lists 3 as well
        QTRY_COMPARE(f.screen->findChildren<QWidget*>("produit-phare").size(), 3);
    }

    // "Voir les dépenses" shows only once the expenses' screen is part of the application, and opens it.
    void theHealthButtonOpensWhatActsOnIt()
    {
        Fixture f;
        QJsonObject json = answer(3, 12);
        QJsonObject scores = health(80);
        // The one score below 100, hence the one to correct. It is 45 short of full yet costs 5
        // points of the overall score: the screen shows the weighted loss, not the raw gap.
        scores.insert("expenseControlScore", 55);
        json.insert("healthScore", scores);
        f.openServing(json);
        QTRY_VERIFY(f.harness.find("sante-a-corriger") && f.harness.find("sante-a-corriger")->isVisible());
        QVERIFY(f.harness.shows("Il vous fait perdre 5 points sur 100."));
        QVERIFY(!f.harness.find("sante-action") || !f.harness.find("sante-action")->isVisible());

        f.t.container.read(registreDuMenuProvider).enregistrerEcran("Sorties d'argent", [](const ContexteDuMenu&) {
            auto* screen = new QLabel("Sorties");
            screen->setObjectName("ecran-des-depenses");
            return screen;
        });
        f.open();
        QTRY_VERIFY(f.harness.find("sante-action") && f.harness.find("sante-action")->isVisible());
        QVERIFY(f.harness.click("sante-action"));
        QTRY_COMPARE(f.harness.navigator()->top()->objectName(), "ecran-des-depenses");
        // The spy is attached before the pop, so that a reload finishing at once is not missed.
        QSignalSpy reloaded(f.screen.data(), &DashboardScreen::chargementTermine);
        f.harness.navigator()->pop();
        QTRY_VERIFY(!reloaded.isEmpty()); // the dashboard is read again on return
    }

    // A sale recorded at the counter, then the counter left with Escape (no "sold" answer): the home shows the
    // day's new figure as soon as it is seen again.
    void theHomeReadsItsFiguresAgainHoweverTheCounterIsLeft()
    {
        Fixture f;
        double revenue = 0;
        // Captures revenue by reference and builds the answer at each request, so changing the
        // variable later changes what the next load receives.
        f.t.server.on("GET", path, [&revenue](const RecordedRequest&) {
            QJsonObject served = answer(3, 12, revenue);
            served.insert("salesCountToday", revenue > 0 ? 1 : 0);
            return FakeResponse::json(served);
        });
        // A text field is used because it takes the keyboard: Escape typed inside it must still
        // bring the user back.
        f.t.container.read(registreDuMenuProvider).enregistrerEcran("Nouvelle vente", [](const ContexteDuMenu&) {
            auto* counter = new QLineEdit;
            counter->setObjectName("comptoir");
            return counter;
        });
        f.open();
        QTRY_VERIFY(f.harness.shows("0"));
        QVERIFY(!f.harness.shows("48 500"));
        QVERIFY(f.harness.click("nouvelle-vente"));
        QTRY_COMPARE(f.harness.navigator()->top()->objectName(), "comptoir");
        revenue = 48500; // the sale reached the server
        f.harness.navigator()->top()->setFocus();
        QTest::keyClick(f.harness.navigator()->top(), Qt::Key_Escape);
        // The top is the same screen object as before, so the new figure can come only from a
        // reload and not from a freshly opened dashboard.
        QTRY_COMPARE(f.harness.navigator()->top(), f.screen.data());
        QTRY_VERIFY(f.harness.shows("48 500"));
    }

    void cancellingTheSignOutKeepsTheSession()
    {
        Fixture f;
        f.openServing(answer(3, 12));
        QVERIFY(f.harness.click("deconnexion"));
        QTRY_VERIFY(f.harness.shows("Se déconnecter ?"));
        QVERIFY(f.harness.shows("Vous devrez ressaisir votre mot de passe pour vous reconnecter."));
        QVERIFY(f.harness.click("confirmation-annuler"));
        f.harness.settle();
        // Looks in the session store as well as at the screen: staying on the dashboard would not
        // prove that the session was kept.
        QVERIFY(await(f.t.container.read(sessionStoreProvider).isLoggedIn()));
        QCOMPARE(f.harness.navigator()->top(), static_cast<QWidget*>(f.screen.data()));
    }
};

QUARNET_TEST(TestDashboardScreen)

} // namespace tst_dashboard_screen

#include "tst_dashboard_screen.moc"
