/*
 * Drives the savings screen as a user would, over a fake server, and reads the result from named
 * widgets. The fixture opens the screen already loaded with a fixed overview; tests then tap, wait
 * for one of the screen's signals and check the text, the requests or the queue. Signals mark the
 * end of loading, of the re-read after a new entry and of a cancellation, and checks made before
 * them could see the earlier state. The last test builds its own setup, because it needs a device
 * that has never loaded anything.
 */
#include "boutique_de_test.h"
#include "core/providers/core_providers.h"
#include "core/sync/sync_queue_service.h"
#include "features/savings/data/savings_providers.h"
#include "features/savings/presentation/enregistrer_epargne_screen.h"
#include "features/savings/presentation/epargne_screen.h"
#include "queued_sales.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/text_form_field.h"
#include "signed_in_screen_fixture.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

namespace tst_epargne_screen {

namespace {

const QString path = "/api/shops/shop-1/savings";

// fromTill is the opposite of openingBalance, since money placed earlier did not leave the till.
// The empty recordedByLabel is there to show that no separator is left hanging.
QJsonObject movement(const QString& id, const QString& institution, double amount, const QString& at,
    bool openingBalance = false, const QString& direction = "CONTRIBUTION")
{
    return { { "id", id }, { "direction", direction }, { "institution", institution }, { "amount", amount },
        { "currency", "XAF" }, { "recordedAt", at }, { "fromTill", !openingBalance },
        { "openingBalance", openingBalance }, { "recordedByLabel", "" } };
}

// The balances agree with the movements: 3000 + 2000 at Tontine, 150000 less 20000 at Crédit du
// Sahel. "m-today" has to fall on the test clock's day and "m-old" before it. Times carry no zone,
// so they are read as local and keep their day on any machine.
QJsonObject overview()
{
    return { { "balances",
                 QJsonArray {
                     QJsonObject { { "institution", "Tontine" }, { "contributed", 5000 }, { "withdrawn", 0 },
                         { "lastAt", "2026-03-02T08:00:00" }, { "count", 2 } },
                     QJsonObject { { "institution", "Crédit du Sahel" }, { "contributed", 150000 },
                         { "withdrawn", 20000 }, { "lastAt", "2026-02-20T10:00:00" }, { "count", 2 } },
                 } },
        { "recent",
            QJsonArray { movement("m-today", "Tontine", 3000, "2026-03-02T08:00:00"),
                movement("m-old", "Tontine", 2000, "2026-03-01T18:00:00"),
                movement("m-w", "Crédit du Sahel", 20000, "2026-02-20T10:00:00", false, "WITHDRAWAL"),
                movement("m-reprise", "Crédit du Sahel", 150000, "2026-01-05T08:00:00", true) } } };
}

struct Fixture : SignedInScreenFixture
{
    // Becomes null if the screen is destroyed, so the fixture does not hold a dangling pointer.
    QPointer<EpargneScreen> screen;

    Fixture()
    {
        connaitreLesBoutiques(database.open(), { "shop-1" });
        // The answer has to be registered before the screen is pushed, because the load then asks
        // for it.
        t.server.on("GET", path, FakeResponse::json(overview()));
        screen = new EpargneScreen(t.container, boutiqueEnFrancs("shop-1"));
        QVERIFY(harness.pushAndWait(screen.data(), &EpargneScreen::chargementTermine));
    }
    QString text(const QString& name) const { return harness.textOf(name); }
};

} // namespace

class TestEpargneScreen : public QObject
{
    Q_OBJECT
private slots:
    void showsBalancesMovementsAndCancelOnlyForTodayOrAnOpeningBalance()
    {
        Fixture f;
        QVERIFY(f.harness.shows("Mon argent placé"));
        // 5 000 at Tontine plus 130 000 at Crédit du Sahel.
        QVERIFY(f.harness.shows("135 000 FCFA"));
        // Widget names use the institution's key, in lower case with its accents, not the name as
        // displayed.
        QCOMPARE(f.text("solde-crédit du sahel"), QString("130 000 FCFA"));
        QVERIFY(f.harness.shows("Versé 150 000 FCFA · retiré 20 000 FCFA"));
        QVERIFY(f.harness.find("cotiser-tontine"));
        // The button proposes the latest contribution, 3 000 from m-today, and not the 2 000 of
        // the day before.
        QCOMPARE(f.harness.find<QPushButton>("cotiser-tontine")->text(), QString("Cotiser 3 000 FCFA"));
        QVERIFY(f.harness.find("annuler-epargne-m-today"));
        // Dated 5 January and still cancellable: the same-day limit does not apply to an opening
        // balance.
        QVERIFY(f.harness.find("annuler-epargne-m-reprise"));
        QVERIFY(!f.harness.find("annuler-epargne-m-old"));
        // No trailing separator for an empty "recordedByLabel"; no "caisse du jour" off the till.
        QCOMPARE(f.text("detail-m-reprise"), QString("Déjà cotisé avant l’application · 05/01"));
        QCOMPARE(f.text("detail-m-old"), QString("Cotisation · 01/03 · caisse du jour"));
    }

    void aNewEntryShowsAtOnceWaitingAndCounted()
    {
        Fixture f;
        // Cut only after the first load, so the screen has a copy to show and the new entry has to
        // wait in the queue.
        f.t.connectivity.setOnline(false);
        QVERIFY(f.harness.click("nouvelle-cotisation"));
        f.harness.settle();
        auto* name = f.harness.find<TextFormField>("champ-institution");
        QVERIFY(name);
        QCOMPARE(name->text(), QString()); // two institutions known: none chosen
        // Choosing the institution also fills the amount field, which is replaced a few lines
        // further down.
        QVERIFY(f.harness.click("choisir-tontine"));
        auto* amount = f.harness.find<TextFormField>("champ-montant-epargne");
        QCOMPARE(amount->text(), QString("3000")); // the usual amount
        amount->setText("1 500,50");
        // Saving makes the screen read its data again; waiting for that signal avoids checking the
        // old balance.
        QVERIFY(f.harness.clickAndWait("valider-epargne", f.screen.data(), &EpargneScreen::relectureTerminee));
        QTRY_VERIFY(f.harness.shows("À transmettre au serveur"));
        // 5000 + 1500.5 is 6500.5, shown rounded to 6 501, while the queued payload below keeps
        // the exact 1500.5.
        QCOMPARE(f.text("solde-tontine"), QString("6 501 FCFA"));
        const QList<PendingOperation> queued
            = await(f.t.container.read(syncQueueServiceProvider).pendingOperations(QString("shop-1")));
        QCOMPARE(queued.size(), 1);
        QCOMPARE(queued[0].payload.value("amount").toDouble(), 1500.5);
        QCOMPARE(queued[0].payload.value("fromTill"), QJsonValue(true));
    }

    void twoQuickCancelsSendOneRequest()
    {
        Fixture f;
        // The 300 ms delay keeps the first cancellation running while the second tap is made.
        f.t.server.on("POST", path + "/m-today/cancel",
            FakeResponse::json(QJsonObject { { "id", "m-today" }, { "institution", "Tontine" }, { "amount", 3000 },
                                   { "recordedAt", "2026-03-02T08:00:00" }, { "cancelled", true } })
                .delayed(300));
        // Created before the taps, so an early end is recorded and not missed.
        QSignalSpy ended(f.screen.data(), &EpargneScreen::annulationTerminee);
        QVERIFY(f.harness.click("annuler-epargne-m-today"));
        f.harness.settle();
        QVERIFY(
            f.harness.shows("La cotisation de 3 000 FCFA chez Tontine sera annulé. Possible le jour même seulement."));
        QVERIFY(f.harness.click("confirmation-confirmer"));
        f.harness.settle();
        // The line is still there while the cancel runs: a second tap asks nothing and sends nothing.
        QVERIFY(f.harness.click("annuler-epargne-m-today"));
        f.harness.settle();
        QVERIFY(!f.harness.find("confirmation-confirmer"));
        // A spy's wait only returns true for a new signal, so waiting after the cancellation has
        // already ended would run until the timeout.
        if (ended.isEmpty())
            QVERIFY(ended.wait(quarnetWaitCeilingMs));
        QCOMPARE(f.t.server.count("POST", path + "/m-today/cancel"), 1);
    }

    void aRefusedCancelSaysSo_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<QString>("message");
        // Offline, the message says a connection is needed. Online, the server's 409 is put in the
        // screen's own words, and its "Trop tard" is not the text expected.
        QTest::newRow("offline") << false << "Impossible d’annuler sans connexion.";
        QTest::newRow("refused") << true << "Ce mouvement ne peut plus être annulé.";
    }
    void aRefusedCancelSaysSo()
    {
        QFETCH(bool, online);
        QFETCH(QString, message);
        Fixture f;
        f.t.server.on(
            "POST", path + "/m-reprise/cancel", FakeResponse::json(QJsonObject { { "message", "Trop tard" } }, 409));
        // Set after the fixture has loaded, so the line to cancel is on screen in both cases.
        f.t.connectivity.setOnline(online);
        QSignalSpy ended(f.screen.data(), &EpargneScreen::annulationTerminee);
        QVERIFY(f.harness.click("annuler-epargne-m-reprise"));
        f.harness.settle();
        QVERIFY(f.harness.click("confirmation-confirmer"));
        if (ended.isEmpty())
            QVERIFY(ended.wait(quarnetWaitCeilingMs));
        // Lets the message appear after the signal before looking for it.
        f.harness.settle();
        QVERIFY(f.harness.shows(message));
    }

    void nothingOnTheDeviceAndNoNetworkSaysSo()
    {
        // Built by hand because the shared fixture loads an overview in its constructor, and a
        // copy on the device would hide this case.
        TemporaryDatabase db;
        db.open();
        TestContainer t(false);
        ScreenHarness harness(QSize(1280, 720), t.clock);
        Shop shop;
        shop.id = "shop-1";
        auto* screen = new EpargneScreen(t.container, shop);
        // The loading signal also comes when loading fails, so the wait ends here without any
        // data.
        QVERIFY(harness.showAndWait(screen, &EpargneScreen::chargementTermine));
        // Only the first sentence of the repository's message is looked for.
        QVERIFY(harness.shows("Vos cotisations ne sont pas encore gardées sur cet appareil."));
    }
};

QUARNET_TEST(TestEpargneScreen)

} // namespace tst_epargne_screen

#include "tst_epargne_screen.moc"
