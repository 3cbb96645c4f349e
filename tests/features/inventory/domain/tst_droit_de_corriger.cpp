/*
 * Checks who may correct stock: the role, the flag kept in the session and the answer of "/api/me"
 * decide together. Each test builds a Fixture, which opens a database, signs a user in if asked
 * and scripts the server's answer. peut() then runs the rule with a refresh that counts its calls,
 * so a test sees both the verdict and whether the server was needed. The later tests go through
 * the inventory repository instead, and look at what reaches the sync queue when a correction is
 * refused, granted, or stopped halfway by the database.
 */
#include "core/local_db/local_database.h"
#include "core/providers/core_providers.h"
#include "core/session/session_store.h"
#include "core/sync/sync_queue_service.h"
#include "features/auth/data/auth_providers.h"
#include "features/inventory/data/inventory_providers.h"
#include "features/inventory/domain/correction_de_stock_refusee.h"
#include "queued_sales.h"
#include "temporary_database.h"
#include "test_container.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QTest>

namespace tst_droit_de_corriger {

namespace {

// What "/api/me" answers about the right.
enum class Me { accorde, refuse, nul, muet, enPanne, injoignable };

// Builds the scripted answer for one case. The identity fields are the same in the four readable
// answers, so only "mayAdjustStock" can change the verdict between them.
FakeResponse reponseDe(Me me)
{
    const QJsonObject identity { { "email", "awa@example.com" }, { "phone", "690000000" }, { "firstName", "Awa" },
        { "lastName", "Diallo" } };
    QJsonObject answer = identity;
    switch (me) {
    case Me::accorde:
        answer.insert("mayAdjustStock", true);
        return FakeResponse::json(answer);
    case Me::refuse:
        answer.insert("mayAdjustStock", false);
        return FakeResponse::json(answer);
    case Me::nul:
        answer.insert("mayAdjustStock", QJsonValue::Null);
        return FakeResponse::json(answer);
    // The key is left out altogether here, while the case above sends it as an explicit null. Both
    // must end as "not granted", but they reach the parser differently.
    case Me::muet:
        return FakeResponse::json(answer);
    case Me::enPanne:
        return FakeResponse::json(QJsonObject { { "message", "Erreur interne" } }, 500);
    // Leaves the switch for the dropped response below: no HTTP answer at all, unlike the case
    // above, which answers with status 500.
    case Me::injoignable:
        break;
    }
    return FakeResponse::dropped();
}

// Members are destroyed in reverse order, so the container goes before the database declared above
// it. Keep that order, since what the container holds may still use the database.
struct Fixture
{
    TemporaryDatabase database;
    TestContainer t;

    Fixture(const QString& role, std::optional<bool> flag, Me me)
    {
        LocalDatabase& local = database.open();
        connaitreLesBoutiques(local, { QStringLiteral("shop-1") });
        // This text is a marker and not a role: it skips the sign-in. An empty role is something
        // else, a signed-in user whose role is "".
        if (role != QLatin1String("(aucune session)")) {
            t.signIn(role);
            SessionStore& session = t.container.read(sessionStoreProvider);
            // The flag is stored after signing in, as the device's own knowledge of the right.
            // std::nullopt stands for a session that has never been told.
            await(session.updateIdentity(QStringLiteral("awa@example.com"), QStringLiteral("Awa"),
                QStringLiteral("Diallo"), flag, QStringLiteral("690000000"), std::nullopt));
        }
        t.server.on("GET", "/api/me", reponseDe(me));
    }
    // The rule with the application's refresh, counted.
    bool peut()
    {
        // The refresh below captures this pointer and the fixture. Both outlive the call, because
        // await() only returns once the rule has its answer.
        AuthRepository* auth = &t.container.read(authRepositoryProvider);
        return await(peutCorrigerLeStock(t.container.read(sessionStoreProvider), [this, auth]() {
            ++relectures;
            return auth->refreshIdentity();
        }));
    }
    int relectures = 0;
};

} // namespace

} // namespace tst_droit_de_corriger
// Q_DECLARE_METATYPE specialises a Qt template and must stand at global scope, so the namespace is
// closed before it and opened again after. Without it, Me could not be a column of the test
// tables.
Q_DECLARE_METATYPE(tst_droit_de_corriger::Me)
namespace tst_droit_de_corriger {

class TestDroitDeCorriger : public QObject
{
    Q_OBJECT
private slots:
    // "flag" is what the device remembers, "me" what the server would say, and "refreshes" how
    // often the rule had to ask. A row with 0 refreshes gives a server answer that contradicts the
    // expected verdict, so a needless question that was believed would show.
    void leDroitSelonLeRoleLeDrapeauEtLeServeur_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<std::optional<bool>>("flag");
        QTest::addColumn<Me>("me");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<int>("refreshes");
        const std::optional<bool> absent;
        // The flag and the server both say no, which leaves the role as the only reason for the
        // yes. The manager's row works the same way.
        QTest::newRow("owner, never asks") << "OWNER" << std::optional<bool>(false) << Me::refuse << true << 0;
        QTest::newRow("manager with flag false")
            << "SHOP_MANAGER" << std::optional<bool>(false) << Me::refuse << true << 0;
        QTest::newRow("employee with flag true") << "EMPLOYEE" << std::optional<bool>(true) << Me::refuse << true << 0;
        QTest::newRow("employee refused, server agrees")
            << "EMPLOYEE" << std::optional<bool>(false) << Me::refuse << false << 1;
        QTest::newRow("employee refused, server now grants")
            << "EMPLOYEE" << std::optional<bool>(false) << Me::accorde << true << 1;
        // A failed refresh must come out as a refusal and not as an exception, otherwise peut()
        // would throw instead of returning false.
        QTest::newRow("employee refused, offline")
            << "EMPLOYEE" << std::optional<bool>(false) << Me::injoignable << false << 1;
        QTest::newRow("flag absent, server silent") << "EMPLOYEE" << absent << Me::muet << false << 1;
        QTest::newRow("flag absent, server sends null") << "EMPLOYEE" << absent << Me::nul << false << 1;
        QTest::newRow("flag absent, server now grants") << "EMPLOYEE" << absent << Me::accorde << true << 1;
        QTest::newRow("empty role, server sends null") << "" << absent << Me::nul << false << 1;
        QTest::newRow("flag absent, server down") << "EMPLOYEE" << absent << Me::enPanne << false << 1;
        QTest::newRow("flag absent, unreachable") << "EMPLOYEE" << absent << Me::injoignable << false << 1;
        QTest::newRow("no role is an employee") << "" << absent << Me::injoignable << false << 1;
        QTest::newRow("no role, flag true") << "" << std::optional<bool>(true) << Me::refuse << true << 0;
        QTest::newRow("unknown role is an employee")
            << "CASHIER" << std::optional<bool>(false) << Me::muet << false << 1;
        // The server would grant the right, yet the answer is no without asking: with nobody
        // signed in there is no identity to refresh.
        QTest::newRow("no session") << "(aucune session)" << absent << Me::accorde << false << 0;
    }
    void leDroitSelonLeRoleLeDrapeauEtLeServeur()
    {
        QFETCH(QString, role);
        QFETCH(std::optional<bool>, flag);
        QFETCH(Me, me);
        QFETCH(bool, allowed);
        QFETCH(int, refreshes);
        Fixture f(role, flag, me);
        QCOMPARE(f.peut(), allowed);
        QCOMPARE(f.relectures, refreshes);
    }

    // A stored session that cannot be parsed counts as no session: refused, with no refresh, even
    // though the server would grant.
    void uneSessionIllisibleRefuse()
    {
        Fixture f("(aucune session)", std::nullopt, Me::accorde);
        f.t.container.read(secureKeyValueStoreProvider);
        await(f.t.secureStore->write(QString::fromLatin1(SessionStore::storageKey), QStringLiteral("{pas du json")));
        QVERIFY(!f.peut());
        QCOMPARE(f.relectures, 0);
    }

    // Both rows end in a refusal after the refresh, one by an explicit no and the other by a right
    // that stays unknown.
    void uneCorrectionRefuseeNeMetRienEnFileUneEntreeSi_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<std::optional<bool>>("flag");
        QTest::addColumn<Me>("me");
        QTest::newRow("employee refused") << "EMPLOYEE" << std::optional<bool>(false) << Me::refuse;
        QTest::newRow("empty role, null right") << "" << std::optional<bool>() << Me::nul;
    }
    void uneCorrectionRefuseeNeMetRienEnFileUneEntreeSi()
    {
        QFETCH(QString, role);
        QFETCH(std::optional<bool>, flag);
        QFETCH(Me, me);
        Fixture f(role, flag, me);
        InventoryRepository& repo = f.t.container.read(inventoryRepositoryProvider);
        const QString shop = QStringLiteral("shop-1");
        // Exits, losses, single and grouped adjustments and serial counts are tried in turn, since
        // each is a separate entry point that has to apply the rule itself or through another.
        QVERIFY_THROWS_EXCEPTION(
            CorrectionDeStockRefusee, await(repo.recordManualExit(shop, "p-1", 2, QStringLiteral("casse"))));
        QVERIFY_THROWS_EXCEPTION(CorrectionDeStockRefusee, await(repo.recordLoss(shop, "p-1", 1, "VOL")));
        QVERIFY_THROWS_EXCEPTION(CorrectionDeStockRefusee, await(repo.recordAdjustment(shop, "p-1", 4, std::nullopt)));
        QVERIFY_THROWS_EXCEPTION(CorrectionDeStockRefusee,
            await(repo.recordAdjustments(shop, { { "p-1", 4, std::nullopt }, { "p-2", 0, std::nullopt } })));
        QVERIFY_THROWS_EXCEPTION(
            CorrectionDeStockRefusee, await(repo.recordSerialInventory(shop, "p-1", { "A" }, std::nullopt)));
        // Throwing is not enough: a movement queued before the check would still be sent later, so
        // the queue has to be empty after the five refusals.
        QVERIFY(await(f.t.container.read(syncQueueServiceProvider).pendingOperations()).isEmpty());

        // The same refused user may still record goods coming in. The single queued operation is
        // this entry, which also shows that the refusals left nothing behind.
        await(repo.recordManualEntry(shop, "p-1", 5, std::nullopt, std::nullopt, {}));
        const QList<PendingOperation> queued = await(f.t.container.read(syncQueueServiceProvider).pendingOperations());
        QCOMPARE(queued.size(), 1);
        QCOMPARE(queued[0].payload.value("kind").toString(), QStringLiteral("ENTRY"));
        QCOMPARE(CorrectionDeStockRefusee().toString(),
            QStringLiteral(
                "Vous n'êtes pas autorisé à corriger le stock. Demandez au propriétaire de vous y autoriser."));
    }

    // A run of counts asks the right once, and queues every count or none.
    void uneSerieDeComptesDemandeLeDroitUneFoisEtPasseEntiereOuPasDuTout()
    {
        // The flag is false and the server grants, so the right can only come from a refresh. That
        // makes the number of questions visible in the server's count.
        Fixture f("EMPLOYEE", false, Me::accorde);
        InventoryRepository& repo = f.t.container.read(inventoryRepositoryProvider);
        QList<AjustementCompte> comptes;
        for (int i = 0; i < 50; ++i)
            comptes.append({ QStringLiteral("p-%1").arg(i), double(i), QStringLiteral("Inventaire par scan — A") });
        await(repo.recordAdjustments(QStringLiteral("shop-1"), comptes));
        QCOMPARE(f.t.server.count("GET", "/api/me"), 1);
        const QList<PendingOperation> queued = await(f.t.container.read(syncQueueServiceProvider).pendingOperations());
        QCOMPARE(queued.size(), 50);
        QCOMPARE(queued[49].payload.value("productId").toString(), QStringLiteral("p-49"));
        // The quantity equals the index, so the last operation carrying p-49 and 49 shows that the
        // queue keeps the order of the list.
        QCOMPARE(queued[49].payload.value("countedQuantity").toDouble(), 49.0);

        // The device cannot write the tenth: nothing of the second run is kept.
        LocalDatabase* local = await(f.database.helper().database());
        // The trigger looks at the table before each insert. With 50 rows present, the first
        // insert sees 50 and the ninth 58, and both pass; the tenth sees 59 and aborts.
        await(local->execute("CREATE TRIGGER plein BEFORE INSERT ON pending_operations "
                             "WHEN (SELECT COUNT(*) FROM pending_operations) >= 59 BEGIN SELECT RAISE(ABORT, 'plein'); "
                             "END"));
        QVERIFY_THROWS_EXCEPTION(std::exception, await(repo.recordAdjustments(QStringLiteral("shop-1"), comptes)));
        // Still 50 and not 59: the nine inserts that had passed were rolled back with the one that
        // failed.
        QCOMPARE(await(f.t.container.read(syncQueueServiceProvider).pendingOperations()).size(), 50);
    }
};

QUARNET_GUILESS_TEST(TestDroitDeCorriger)

} // namespace tst_droit_de_corriger

#include "tst_droit_de_corriger.moc"
