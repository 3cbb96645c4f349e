/*
 * Drives the scan counting screen from scanned codes to the stock movements left in the sync
 * queue. The fixture seeds the shop, opens the screen on ten products of one category and keeps
 * the result it closes with. Tests feed codes straight to the screen, end the counting, apply it,
 * then read back the queue, the saved progress and the message shown. The failure tests make the
 * server refuse the right or the local database refuse a write, and check that the counts stay on
 * the screen for another try.
 */
#include "core/local_db/local_database.h"
#include "core/providers/core_providers.h"
#include "core/session/session_store.h"
#include "core/sync/sync_queue_service.h"
#include "features/inventory/data/inventory_providers.h"
#include "features/inventory/presentation/comptage_par_scan_screen.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/snack_bar_host.h"
#include "signed_in_screen_fixture.h"
#include "stock_screens_fixture.h"
#include "test_container.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QCheckBox>
#include <QSignalSpy>
#include <QTest>

namespace tst_comptage_par_scan_screen {

namespace {

using stock_screens::boutique;
using stock_screens::seedShop;

const QString kShop = QStringLiteral("shop-1");

// Pads i to two digits so that the codes of products 1 to 10 have the same length: 7 ends in "07"
// and 10 ends in "10".
QString code(int i)
{
    return QStringLiteral("20000000000%1").arg(i, 2, 10, QLatin1Char('0'));
}

// "Boissons": ten products with 5 in stock each, but the tenth with none.
QList<Product> boissons()
{
    QList<Product> out;
    for (int i = 1; i <= 10; ++i) {
        Product p;
        p.id = QStringLiteral("b%1").arg(i);
        p.shopId = kShop;
        p.name = QStringLiteral("Boisson %1").arg(i);
        p.currency = QStringLiteral("XAF");
        p.category = QStringLiteral("Boissons");
        // The empty tenth product makes "not scanned" differ from "to be set to zero": there is no
        // stock to correct on it.
        p.currentStock = i == 10 ? 0 : 5;
        p.barcode = code(i);
        out.append(p);
    }
    return out;
}

// Reduces the pending operations to their payloads, in the order in which the queue returns them.
QList<QJsonObject> queued(TestContainer& t)
{
    QList<QJsonObject> payloads;
    for (const PendingOperation& op : await(t.container.read(syncQueueServiceProvider).pendingOperations()))
        payloads.append(op.payload);
    return payloads;
}

// Opens the screen for a given role. The shop has to be in the database before anything is
// applied, since operations of an unknown shop would not stay in the queue.
struct Comptage : SignedInScreenFixture
{
    ComptageParScanScreen* screen = nullptr;

    explicit Comptage(const QString& role = QStringLiteral("OWNER")) : SignedInScreenFixture(false, role)
    {
        seedShop(t);
        // A plain widget lies under the screen, so that the screen can close itself and hand back
        // a result, which the tests read through closed and result.
        harness.show(new QWidget);
        screen = new ComptageParScanScreen(t.container, boutique(), boissons(), {}, QStringLiteral("Boissons"));
        pushKeepingResult(screen);
    }

    // Ends the counting and applies it, as the user does.
    void appliquer()
    {
        // A QVERIFY that fails in this helper returns from the helper alone; the calling test goes
        // on to its next check.
        QVERIFY(harness.click("terminer-le-comptage"));
        QTRY_VERIFY(harness.find("appliquer-au-stock"));
        QVERIFY(harness.click("appliquer-au-stock"));
    }
};

} // namespace

class TestComptageParScanScreen : public QObject
{
    Q_OBJECT
private slots:
    void applyingQueuesEveryCountAndTheZerosChosen()
    {
        Comptage f;
        QVERIFY(f.harness.shows("Rayon « Boissons » : 10 produits à compter. Scannez-les un par un."));
        for (int i = 1; i <= 7; ++i)
            f.screen->lireCode(code(i));
        // Two more scans of a product already counted add to its count instead of adding a
        // product: b1 reaches 3, so the totals are 7 products and 3 + 6 = 9 articles.
        f.screen->lireCode(code(1));
        f.screen->lireCode(code(1));
        f.harness.settle();
        QVERIFY(f.harness.shows("Boisson 1 : 3 compté(s)."));
        QVERIFY(f.harness.shows("7 produit(s) · 9 article(s) comptés"));
        QVERIFY(f.harness.shows("7 / 10 comptés"));

        QVERIFY(f.harness.click("terminer-le-comptage"));
        QTRY_VERIFY(f.harness.find("ecarts-constates"));
        auto* zero = f.harness.find<QCheckBox>("compter-a-zero");
        QVERIFY(zero);
        // Products 8, 9 and 10 were not scanned, but the tenth has no stock, so the box offers 2
        // zeros while the sentence below speaks of 3 products.
        QCOMPARE(zero->text(), QString("Compter à zéro les 2 produit(s) non scannés de ce rayon"));
        QVERIFY(
            f.harness.shows("3 autre(s) produit(s) du catalogue n’ont pas été scannés : leur stock ne change pas."));
        // The gap is the count minus the stock of 5: 3 - 5 = -2 for b1 and 1 - 5 = -4 for b2.
        QCOMPARE(f.harness.find<QLabel>("ecart-b1")->text(), QString("-2"));
        QCOMPARE(f.harness.find<QLabel>("ecart-b2")->text(), QString("-4"));
        zero->setChecked(true);
        QVERIFY(f.harness.click("appliquer-au-stock"));
        QTRY_VERIFY(f.closed);
        // Seven scanned products and the two set to zero make nine movements. The repeated scans
        // of b1 are merged in one count and queue nothing more.
        QCOMPARE(f.result->toInt(), 9);

        const QList<QJsonObject> payloads = queued(f.t);
        QCOMPARE(payloads.size(), 9);
        int zeros = 0;
        for (const QJsonObject& p : payloads) {
            QCOMPARE(p.value("kind").toString(), QString("ADJUSTMENT"));
            QCOMPARE(p.value("note").toString(), QString("Inventaire par scan — Boissons"));
            zeros += p.value("countedQuantity").toDouble() == 0 ? 1 : 0;
        }
        QCOMPARE(zeros, 2);
        const QList<CountProgressEntry> saved
            = await(f.t.container.read(inventoryRepositoryProvider).countProgressForCategory(kShop, "Boissons"));
        QCOMPARE(saved.size(), 9);
    }

    // The typed 2.5 takes the place of the single scan instead of adding to it, with the comma
    // read as a decimal separator and the spaces ignored. Text that is not a number leaves the
    // earlier count alone, and an empty field differs from a typed 0.
    void aTypedCountReplacesTheScans()
    {
        Comptage f;
        f.screen->lireCode(code(2));
        f.harness.settle();
        QVERIFY(f.harness.click("compte-b2"));
        QTRY_VERIFY(f.harness.find("quantiteComptee"));
        auto* field = f.harness.find("quantiteComptee")->findChild<QLineEdit*>();
        field->setText(QStringLiteral(" 2,5 "));
        QVERIFY(f.harness.click("validerQuantiteComptee"));
        QTRY_COMPARE(f.screen->comptage().compte("b2"), 2.5);
        QVERIFY(f.harness.click("compte-b2"));
        QTRY_VERIFY(f.harness.find("quantiteComptee"));
        f.harness.find("quantiteComptee")->findChild<QLineEdit*>()->setText(QStringLiteral("abc"));
        QVERIFY(f.harness.click("validerQuantiteComptee"));
        f.harness.settle();
        QCOMPARE(f.screen->comptage().compte("b2"), 2.5);
        QCOMPARE(DialogueQuantite::lire("0"), std::optional<double>(0));
        QCOMPARE(DialogueQuantite::lire(""), std::nullopt);
    }

    // A refused right, also a right the server sends as null with a role left empty: nothing is counted into
    // the stock, the counts stay, and the server is asked once for the whole run, not once per product.
    void aRefusedRightKeepsTheCountsAndSaysWhy_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QJsonValue>("right");
        QTest::newRow("employee refused") << "EMPLOYEE" << QJsonValue(false);
        QTest::newRow("empty role, null right") << "" << QJsonValue(QJsonValue::Null);
    }
    void aRefusedRightKeepsTheCountsAndSaysWhy()
    {
        QFETCH(QString, role);
        QFETCH(QJsonValue, right);
        Comptage f(role);
        // The stored identity is changed for the refused employee alone. In the null row the
        // session keeps what the fixture gave it, and the null comes from the server's answer.
        if (right.isBool())
            await(f.t.container.read(sessionStoreProvider)
                      .updateIdentity("awa@example.com", "Awa", "Diallo", right.toBool(), "690000000", std::nullopt));
        f.t.server.on("GET", "/api/me",
            FakeResponse::json(QJsonObject { { "email", "awa@example.com" }, { "phone", "690000000" },
                { "firstName", "Awa" }, { "lastName", "Diallo" }, { "role", role }, { "mayAdjustStock", right } }));
        for (int i = 1; i <= 5; ++i)
            f.screen->lireCode(code(i));
        f.harness.settle();
        // The spy has to exist before the click, or a failure signalled during the click would be
        // missed.
        QSignalSpy failed(f.screen, &ComptageParScanScreen::applicationEchouee);
        f.appliquer();
        QTRY_VERIFY(!failed.isEmpty());
        QCOMPARE(f.harness.navigator()->snackBars()->currentMessage(),
            QString("Vous n'êtes pas autorisé à corriger le stock. Demandez au propriétaire de vous y autoriser."));
        QVERIFY(!f.closed);
        QCOMPARE(f.screen->comptage().compte("b1"), 1.0);
        QVERIFY(queued(f.t).isEmpty());
        QCOMPARE(f.t.server.count("GET", "/api/me"), 1);
    }

    void anApplicationThatFailsMidwayQueuesNothingAndAppliesWholeLater()
    {
        Comptage f;
        f.screen->lireCode(code(1));
        f.screen->lireCode(code(2));
        f.harness.settle();
        LocalDatabase* local = await(f.database.helper().database());
        // The device cannot write a second count.
        await(local->execute("CREATE TRIGGER plein BEFORE INSERT ON pending_operations "
                             "WHEN (SELECT COUNT(*) FROM pending_operations) > 0 BEGIN SELECT RAISE(ABORT, 'plein'); "
                             "END"));
        QSignalSpy failed(f.screen, &ComptageParScanScreen::applicationEchouee);
        f.appliquer();
        QTRY_VERIFY(!failed.isEmpty());
        QCOMPARE(f.harness.navigator()->snackBars()->currentMessage(),
            QString("Le comptage n’a pas pu être enregistré sur ce téléphone. Réessayez."));
        // The trigger lets the first insert through, as the table is still empty, and aborts the
        // second. An empty queue therefore shows that the first count was undone with it.
        QVERIFY(queued(f.t).isEmpty());
        QCOMPARE(f.screen->comptage().compte("b2"), 1.0);

        // Now only the progress cannot be kept: the counts are applied all the same, each once.
        await(local->execute("DROP TRIGGER plein"));
        await(local->execute("DROP TABLE inventory_count_progress"));
        f.appliquer();
        QTRY_VERIFY(f.closed);
        QCOMPARE(f.result->toInt(), 2);
        QStringList products;
        for (const QJsonObject& p : queued(f.t))
            products << p.value("productId").toString();
        // Sorted because the order of the movements does not matter here, only that b1 and b2
        // appear once each after the failed first attempt.
        products.sort();
        QCOMPARE(products, (QStringList { "b1", "b2" }));
        QCOMPARE(f.harness.navigator()->snackBars()->currentMessage(),
            QString("Stock corrigé. Seule la progression de l’inventaire guidé n’a pas pu être gardée sur ce "
                    "téléphone."));
    }
};

QUARNET_TEST(TestComptageParScanScreen)

} // namespace tst_comptage_par_scan_screen

#include "tst_comptage_par_scan_screen.moc"
