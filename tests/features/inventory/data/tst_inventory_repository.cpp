/*
 * Exercises the inventory repository against a temporary database, a fake server, a fake clock and
 * a connectivity switch. Stock movements are written to the sync queue first and posted later by
 * flushPending, so the tests record offline, move the clock, go online, flush, then compare the
 * posted requests with what remains queued. Reads go the other way: a server answer refreshes a
 * local copy that serves while offline, corrected by whatever is still waiting in the queue.
 * Transfers and low stock alerts use neither queue nor copy and need the network.
 */
#include "core/local_db/entity_snapshot_cache.h"
#include "core/local_db/local_database.h"
#include "core/local_db/local_time_text.h"
#include "core/providers/core_providers.h"
#include "core/sync/sync_queue_service.h"
#include "features/inventory/data/inventory_providers.h"
#include "features/sales/data/sales_providers.h"
#include "platform/errors/app_errors.h"
#include "queued_sales.h"
#include "temporary_database.h"
#include "test_container.h"
#include "test_registry.h"
#include "test_tasks.h"
#include "valeurs_de.h"

#include <QJsonArray>
#include <QTest>
#include <functional>

namespace tst_inventory_repository {

namespace {

const QString shop = QStringLiteral("shop-1");
// Spelled out with shop-1 and p-1, so it has to change along with the shop constant and the
// product id the tests pass.
const QString base = QStringLiteral("/api/shops/shop-1/products/p-1");
const QString historyPath = QStringLiteral("/api/shops/shop-1/stock/movements");

using Record = std::function<QCoro::Task<>(InventoryRepository&)>;

// Signed-in shop environment built afresh by each test. The database is declared before the
// container, so it is destroyed after it.
struct Fixture
{
    TemporaryDatabase database;
    TestContainer t;
    // Borrowed from the database member, which must stay alive as long as this pointer is used.
    LocalDatabase* local = nullptr;

    // Passing false starts the test offline, so that recorded movements stay in the queue until
    // the test switches connectivity on.
    explicit Fixture(bool online = true) : t(online)
    {
        local = &database.open();
        t.signIn();
        connaitreLesBoutiques(*local, { shop });
    }
    InventoryRepository& repo() { return t.container.read(inventoryRepositoryProvider); }
    SyncQueueService& queue() { return t.container.read(syncQueueServiceProvider); }
    // Lists the shop's pending operations of whatever type, so a queued sale would show here as
    // well as stock movements.
    QList<PendingOperation> unsent() { return await(queue().pendingOperations(shop)); }
    void addProduct(const QString& id, const QString& name)
    {
        await(local->insert("products",
            { { "id", id }, { "shop_id", shop }, { "name", name }, { "sale_price", 100 }, { "currency", "XAF" },
                { "current_stock", 1 } }));
    }
    // Gives one "id product status" line per row, sorted by serial number and not by id, which
    // keeps comparisons stable when a row's id is replaced.
    QStringList serialRows()
    {
        QStringList out;
        QueryOptions options;
        options.orderBy = "serial_number";
        for (const SqlRow& row : await(local->query("serial_units", options)))
            out << row.value("id").toString() + " " + row.value("product_id").toString() + " "
                    + row.value("status").toString();
        return out;
    }
};

// Builds a movement as the server would send it. The balance assumes a stock of 10 beforehand, so
// a change of -2 gives 8. Without a name the key is left out altogether, not sent as null.
QJsonObject movement(const QString& id, const QString& productId, const QString& type, double change,
    std::optional<QString> name = std::nullopt)
{
    QJsonObject m { { "id", id }, { "shopId", shop }, { "productId", productId }, { "type", type },
        { "quantityChange", change }, { "balanceAfter", 10 + change }, { "recordedAt", "2026-03-01T10:00:00Z" } };
    if (name)
        m.insert("productName", *name);
    return m;
}

QJsonObject unit(const QString& id, const QString& serial, const QString& status = "IN_STOCK")
{
    return { { "id", id }, { "shopId", shop }, { "productId", "p-1" }, { "serialNumber", serial }, { "status", status },
        { "recordedAt", "2026-03-01T08:00:00Z" } };
}

} // namespace

} // namespace tst_inventory_repository
// This macro has to stand at global scope, hence the namespace closed before it and reopened
// after. It lets a recording function travel as a test data column.
Q_DECLARE_METATYPE(tst_inventory_repository::Record)
namespace tst_inventory_repository {

class TestInventoryRepository : public QObject
{
    Q_OBJECT
private slots:
    // Each row pairs a recording call with its path suffix and the exact JSON expected. Optional
    // values that were not given must leave no key behind: the bare entry has neither note,
    // unitCost nor serialNumbers. The 180 in queuedSeconds comes from the clock step made by the
    // test function.
    void eachKindReachesItsPathWithExactlyItsBody_data()
    {
        QTest::addColumn<Record>("record");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QJsonObject>("body"); // without clientOperationId
        QTest::newRow("bare entry") << Record([](InventoryRepository& r) {
            return r.recordManualEntry(shop, "p-1", 3, std::nullopt, std::nullopt, {});
        }) << "/stock/entries" << QJsonObject { { "quantity", 3 }, { "queuedSeconds", 180 } };
        QTest::newRow("full entry") << Record([](InventoryRepository& r) {
            return r.recordManualEntry(shop, "p-1", 2, QString("Livraison"), 1250.5, { "IMEI-1", "IMEI-2" });
        }) << "/stock/entries"
                                    << QJsonObject { { "quantity", 2 }, { "note", "Livraison" }, { "unitCost", 1250.5 },
                                           { "serialNumbers", QJsonArray { "IMEI-1", "IMEI-2" } },
                                           { "queuedSeconds", 180 } };
        QTest::newRow("exit") << Record([](InventoryRepository& r) {
            return r.recordManualExit(shop, "p-1", 1.5, QString("Cadeau"));
        }) << "/stock/exits" << QJsonObject { { "quantity", 1.5 }, { "note", "Cadeau" }, { "queuedSeconds", 180 } };
        QTest::newRow("loss has a reason, never a note")
            << Record([](InventoryRepository& r) { return r.recordLoss(shop, "p-1", 4, "CASSE"); }) << "/stock/losses"
            << QJsonObject { { "quantity", 4 }, { "reason", "CASSE" }, { "queuedSeconds", 180 } };
        QTest::newRow("serial inventory without note")
            << Record([](InventoryRepository& r) {
                   return r.recordSerialInventory(shop, "p-1", { "A", "B" }, std::nullopt);
               })
            << "/stock/serial-inventory"
            << QJsonObject { { "serialNumbers", QJsonArray { "A", "B" } }, { "queuedSeconds", 180 } };
        // A count of zero is a real result, so countedQuantity must be sent as 0 and not dropped
        // like an absent value.
        QTest::newRow("adjustment") << Record([](InventoryRepository& r) {
            return r.recordAdjustment(shop, "p-1", 0, QString("Inventaire guidé — Boissons"));
        }) << "/stock/adjustments"
                                    << QJsonObject { { "countedQuantity", 0 },
                                           { "note", "Inventaire guidé — Boissons" }, { "queuedSeconds", 180 } };
        QTest::newRow("complete units") << Record([](InventoryRepository& r) {
            return r.recordComposedAdjustment(shop, "p-1", 7, std::nullopt);
        }) << "/stock/complete-units/adjustments"
                                        << QJsonObject { { "countedCompleteUnits", 7 }, { "queuedSeconds", 180 } };
    }
    // Records offline, checks that a flush leaves the operation untouched, then goes online and
    // compares the one request that leaves with the queued operation and the row's body.
    void eachKindReachesItsPathWithExactlyItsBody()
    {
        QFETCH(Record, record);
        QFETCH(QString, suffix);
        QFETCH(QJsonObject, body);
        Fixture f(false);
        f.t.server.on("POST", base + suffix, FakeResponse::json(QJsonObject {}, 201));
        await(record(f.repo()));
        const QList<PendingOperation> queued = f.unsent();
        QCOMPARE(queued.size(), 1);
        // Generated when the movement is recorded. It is kept here to prove that the request
        // carries the same id as the queue.
        const QString clientId = queued[0].payload.value("clientOperationId").toString();
        QVERIFY(!QUuid::fromString(clientId).isNull());
        // A serial inventory without a note stores an explicit null in the queue, whereas the
        // expected body has no note key at all.
        if (queued[0].payload.value("kind") == QLatin1String("SERIAL_INVENTORY")) {
            QVERIFY(queued[0].payload.contains("note"));
            QVERIFY(queued[0].payload.value("note").isNull());
        }

        await(f.repo().flushPending()); // offline: nothing tried, nothing counted
        QCOMPARE(f.t.server.requestCount(), 0);
        QCOMPARE(f.unsent()[0].attemptCount, 0);

        // 180'000 ms spent waiting become the 180 seconds expected in the body; the delay is
        // worked out when sending, not when recording.
        f.t.clock.advance(180'000);
        f.t.connectivity.setOnline(true);
        await(f.repo().flushPending());
        const QList<RecordedRequest> posted = f.t.server.requestsTo("POST", base + suffix);
        QCOMPARE(posted.size(), 1);
        QJsonObject sent = posted[0].json().toObject();
        // take removes the id, which differs on each run, so that the rest can be compared for
        // strict equality and an extra key would fail the test.
        QCOMPARE(sent.take("clientOperationId").toString(), clientId);
        QCOMPARE(sent, body);
        QVERIFY(f.unsent().isEmpty());
    }

    // Contrasts two movements that do not get through. The 409 on the exit counts towards failure
    // and keeps its message; the 503 on the adjustment leaves that movement merely pending.
    void aConflictFiveTimesIsFailedStillCountedAndSentUntilDiscarded()
    {
        Fixture f;
        // The spaces around the message check that it is trimmed before being stored behind the
        // "serveur: " prefix.
        f.t.server.on("POST", base + "/stock/exits",
            FakeResponse::json(QJsonObject { { "message", "  Stock insuffisant " } }, 409));
        await(f.repo().recordManualExit(shop, "p-1", 2, std::nullopt));
        // Another movement that never gets through: out of reach, not counted.
        f.t.server.on("POST", "/api/shops/shop-1/products/p-2/stock/adjustments", FakeResponse::empty(503));
        await(f.repo().recordAdjustment(shop, "p-2", 1, std::nullopt));
        // The clock moves two hours before each pass so that the exit is tried again every time:
        // five passes give five posts, the number at which it is listed as failed.
        for (int pass = 0; pass < 5; ++pass) {
            f.t.clock.advance(2 * 3600 * 1000);
            await(f.repo().flushPending());
        }
        QCOMPARE(f.t.server.count("POST", base + "/stock/exits"), 5);
        const QList<PendingOperation> failed = await(f.repo().failedMovements(shop));
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed[0].lastError, QString("serveur: Stock insuffisant"));
        QCOMPARE(await(f.repo().failedMovementsCount(shop)), 1);
        // A failed movement is still unsent, so this counts both the refused exit and the
        // unreachable adjustment, while the failed count is 1.
        QCOMPARE(await(f.repo().pendingMovementsCount(shop)), 2);
        const MouvementsNonEnvoyes summary = await(f.repo().mouvementsNonEnvoyes(shop));
        QCOMPARE(summary.nombre, 2);
        QCOMPARE(summary.dernierRefus, QString("serveur: Stock insuffisant"));

        f.t.clock.advance(2 * 3600 * 1000);
        await(f.repo().flushPending());
        QCOMPARE(f.t.server.count("POST", base + "/stock/exits"), 6); // a conflict is still sent

        // Discarding removes the refused exit alone. The adjustment was tried just as often but
        // never counted as failed, so it must survive.
        await(f.repo().discardFailedMovements(shop));
        const QList<PendingOperation> left = f.unsent();
        QCOMPARE(left.size(), 1);
        QCOMPARE(left[0].payload.value("kind").toString(), QString("ADJUSTMENT"));
        QCOMPARE(await(f.repo().failedMovementsCount(shop)), 0);
    }

    // Two flushes overlap on purpose. Were the second to start a pass of its own, the movements
    // still in the queue could be posted twice.
    void callersDuringAPassShareIt()
    {
        Fixture f;
        // The 150 ms delay keeps the first request open while the second flush is called.
        f.t.server.on("POST", base + "/stock/adjustments", FakeResponse::json(QJsonObject {}, 201).delayed(150));
        await(f.repo().recordAdjustment(shop, "p-1", 1, std::nullopt));
        await(f.repo().recordAdjustment(shop, "p-1", 2, std::nullopt));
        // Both tasks are created before either is awaited, because a QCoro task starts running at
        // the call. Awaiting the first straight away would end its pass before the second began.
        auto first = f.repo().flushPending();
        auto second = f.repo().flushPending();
        await(std::move(first));
        await(std::move(second));
        const QList<RecordedRequest> posted = f.t.server.requestsTo("POST", base + "/stock/adjustments");
        QCOMPARE(posted.size(), 2); // each once, in creation order
        QCOMPARE(posted[0].json().toObject().value("countedQuantity").toDouble(), 1.0);
        QCOMPARE(posted[1].json().toObject().value("countedQuantity").toDouble(), 2.0);
    }

    // requeteDEnvoi is called directly, without queue or server, to show that it throws rather
    // than build a request for something it does not know.
    void aForeignKindIsRefusedByTheSender()
    {
        // The operation type is a valid one here, so the unknown kind alone causes the refusal,
        // and the message names it.
        PendingOperation op = operationEnFile("op-1", "STOCK_MOVEMENT_CREATED",
            QDateTime(QDate(2026, 3, 2), QTime(9, 0)), { { "kind", "MYSTERY" }, { "productId", "p-1" } });
        FakeClock clock;
        try {
            InventoryRepository::requeteDEnvoi(op, clock);
            QFAIL("accepted");
        } catch (const StateError& e) {
            QCOMPARE(e.message(), QString("Nature de mouvement de stock inconnue : MYSTERY"));
        }
        // Now the operation type is foreign too, as if a sale had been handed to the stock sender;
        // that must also end in a StateError.
        op.operationType = "SALE_CREATED";
        QVERIFY_THROWS_EXCEPTION(StateError, InventoryRepository::requeteDEnvoi(op, clock));
    }

    // Follows one history through three reads: online, offline from the copy, then online again
    // with an answer that cannot be parsed. The last must neither replace nor empty the copy.
    void historyOnlineThenOfflineKeepsTheFirstReadAndItsDate()
    {
        Fixture f;
        f.addProduct("p-2", "Huile Mayor 1 L");
        // Covers three sources for the product name: m1 brings its own, m2 gets it from the local
        // products row, and m3 has neither, so its name stays empty without the movement being
        // lost.
        const QJsonArray answer { movement("m1", "p-1", "SALE", -2, QString("Riz")), movement("m2", "p-2", "LOSS", -1),
            movement("m3", "p-gone", "ADJUSTMENT", 3) };
        f.t.server.on("GET", historyPath, FakeResponse::json(answer));
        // The fake clock moves only when told to, so the time taken just before the read is
        // exactly the one stored with the copy.
        const QDateTime firstRead = f.t.clock.now();
        const CachedResult<QList<StockMovement>> online = await(f.repo().listMovements(shop));
        QVERIFY(!online.fromCache);
        QCOMPARE(online.data.size(), 3);
        QCOMPARE(online.data[1].productName, QString("Huile Mayor 1 L"));
        QCOMPARE(online.data[2].productName, std::nullopt);

        f.t.clock.advance(3600 * 1000);
        f.t.connectivity.setOnline(false);
        const CachedResult<QList<StockMovement>> offline = await(f.repo().listMovements(shop));
        QVERIFY(offline.fromCache);
        // An hour has passed, yet the date is still that of the server read, so an old copy is not
        // presented as fresh.
        QCOMPARE(offline.syncedAt, firstRead);
        QCOMPARE(offline.data.size(), 3);
        QCOMPARE(offline.data[0].id, QString("m1"));
        QCOMPARE(offline.data[1].productName, QString("Huile Mayor 1 L"));

        // A malformed answer (a movement without its balance) keeps the copy.
        f.t.connectivity.setOnline(true);
        QJsonObject broken = movement("m9", "p-1", "SALE", -1);
        broken.remove("balanceAfter");
        f.t.server.on("GET", historyPath, FakeResponse::json(QJsonArray { broken }));
        const CachedResult<QList<StockMovement>> kept = await(f.repo().listMovements(shop));
        QVERIFY(kept.fromCache);
        QCOMPARE(kept.data.size(), 3);
        QCOMPARE((await(f.repo().cachedMovements(shop)))->size(), 3);
    }

    // With no copy to fall back on, listMovements throws, while cachedMovements returns nullopt.
    // That differs from an empty list, which would mean a history with no movements.
    void historyWithoutCopyOfflineSaysSo()
    {
        Fixture f(false);
        try {
            await(f.repo().listMovements(shop));
            QFAIL("no error");
        } catch (const StateError& e) {
            QCOMPARE(e.message(),
                QString("Hors ligne : aucun historique de mouvements de stock en cache pour cette boutique."));
        }
        QCOMPARE(await(f.repo().cachedMovements(shop)), std::nullopt);
    }

    // Checks both sides of the ten-minute limit: 599 s after the entry it is found, and 2 s more,
    // at 601 s, it is not. Kind and product must both match.
    void recentEntryWithinTenMinutesSentOrNot()
    {
        Fixture f(false);
        await(f.repo().recordManualEntry(shop, "p-1", 6, std::nullopt, std::nullopt, {}));
        const QDateTime queuedAt = f.t.clock.now();
        f.t.clock.advance(599'000);
        std::optional<SaisieRecente> found = await(f.repo().saisieRecente("ENTRY", "p-1", shop));
        QVERIFY(found);
        QCOMPARE(found->quantity, 6.0);
        QCOMPARE(found->queuedAt, queuedAt);
        QCOMPARE(await(f.repo().saisieRecente("EXIT", "p-1", shop)), std::nullopt);
        QCOMPARE(await(f.repo().saisieRecente("ENTRY", "p-2", shop)), std::nullopt);
        QCOMPARE(await(f.repo().saisieRecente("ADJUSTMENT", "p-1", shop)), std::nullopt);

        // Sent, it still counts.
        f.t.server.on("POST", base + "/stock/entries", FakeResponse::json(QJsonObject {}, 201));
        f.t.connectivity.setOnline(true);
        await(f.repo().flushPending());
        // The operation has left the pending list, so the next lookup succeeds only because sent
        // entries are searched as well.
        QVERIFY(f.unsent().isEmpty());
        QVERIFY(await(f.repo().saisieRecente("ENTRY", "p-1", shop)));

        f.t.clock.advance(2'000);
        QCOMPARE(await(f.repo().saisieRecente("ENTRY", "p-1", shop)), std::nullopt);
    }

    // The p-1 entry is followed by fifty for p-2, which makes it the 51st newest. Only 50 seconds
    // have passed, well inside the ten minutes, so the row limit alone explains the empty result.
    void onlyTheFiftyNewestRowsAreExamined()
    {
        Fixture f(false);
        await(f.repo().recordManualEntry(shop, "p-1", 1, std::nullopt, std::nullopt, {}));
        for (int i = 0; i < 50; ++i) {
            f.t.clock.advance(1'000);
            await(f.repo().recordManualEntry(shop, "p-2", 1, std::nullopt, std::nullopt, {}));
        }
        QCOMPARE(await(f.repo().saisieRecente("ENTRY", "p-1", shop)), std::nullopt);
    }

    void theWarningTexts()
    {
        const SaisieRecente recent { "ENTRY", 6, QDateTime(QDate(2026, 3, 2), QTime(9, 5)) };
        // Minutes are rounded down: 59 s is under a minute, 61 s gives 1, and 630 s, or ten and a
        // half minutes, gives 10.
        QCOMPARE(recent.titre(recent.queuedAt.addSecs(59)), QString("Déjà saisi il y a moins d’une minute"));
        QCOMPARE(recent.titre(recent.queuedAt.addSecs(61)), QString("Déjà saisi il y a 1 min"));
        QCOMPARE(recent.titre(recent.queuedAt.addSecs(630)), QString("Déjà saisi il y a 10 min"));
        // Quantities are written the French way: 6 without decimals, 2.5 with a comma.
        QCOMPARE(recent.explication("Riz", 2.5),
            QString("Une entrée de 6 a été enregistrée à 09:05 pour Riz. Celle-ci s’y ajoute : le stock augmentera "
                    "encore de 2,5.\n\nPour corriger une erreur de saisie, utilisez plutôt « Ajustement (inventaire) » "
                    ": il remplace le chiffre au lieu de l’ajouter."));
        const SaisieRecente loss { "LOSS", 1, recent.queuedAt };
        QVERIFY(loss.explication("Riz", 1).startsWith("Une perte de 1 a été"));
        QVERIFY(loss.explication("Riz", 1).contains("le stock baissera encore de 1."));
    }

    // Merges a server list into local rows. S1 to S3 are absent from the answer and belong to no
    // queued entry, so they go. NEW-1 is absent too but its entry is still waiting, so it stays.
    // S9 is in both, and the server's row takes the place of the local one.
    void serverUnitsReplaceTheLocalRowsButNotAQueuedEntrysUnit()
    {
        Fixture f(false);
        // Five local rows of the product: three received earlier, two still to send with their entry.
        for (const char* serial : { "S1", "S2", "S3" }) {
            SerialUnit u = SerialUnit::recuSurCetAppareil(shop, "p-1", serial, f.t.clock.now());
            // A recognisable id shows later which rows were replaced, as opposed to the
            // local-shop-1- ids given by the queued entry.
            u.id = QString("old-") + serial;
            await(f.local->insert("serial_units", u.toRow()));
        }
        await(f.repo().recordManualEntry(shop, "p-1", 2, std::nullopt, std::nullopt, { "NEW-1", "S9" }));
        // Sorted by serial number, which is why S9 comes last despite its local- id.
        QCOMPARE(f.serialRows(),
            QStringList({ "local-shop-1-NEW-1 p-1 IN_STOCK", "old-S1 p-1 IN_STOCK", "old-S2 p-1 IN_STOCK",
                "old-S3 p-1 IN_STOCK", "local-shop-1-S9 p-1 IN_STOCK" }));
        QCOMPARE(await(f.repo().knownSerialNumbers(shop)), (QSet<QString> { "NEW-1", "S1", "S2", "S3", "S9" }));

        // The server already has S9 (as sold) and a unit of its own.
        f.t.server.on("GET", base + "/serial-units",
            FakeResponse::json(QJsonArray { unit("srv-9", "S9", "SOLD"), unit("srv-7", "S7") }));
        f.t.connectivity.setOnline(true);
        const QList<SerialUnit> available = await(f.repo().availableSerialUnits(shop, "p-1"));
        QStringList serials;
        for (const SerialUnit& u : available)
            serials << u.serialNumber;
        // The server's units come first, in the order of its answer, followed by the local unit it
        // does not know yet.
        QCOMPARE(serials, QStringList({ "S9", "S7", "NEW-1" }));
        QCOMPARE(
            f.serialRows(), QStringList({ "local-shop-1-NEW-1 p-1 IN_STOCK", "srv-7 p-1 IN_STOCK", "srv-9 p-1 SOLD" }));

        f.t.connectivity.setOnline(false);
        QStringList offline;
        for (const SerialUnit& u : await(f.repo().localSerialUnits(shop, "p-1")))
            offline << u.id;
        // srv-9 is stored but marked SOLD, so the offline list leaves it out.
        QCOMPARE(offline, QStringList({ "srv-7", "local-shop-1-NEW-1" })); // oldest first, in stock only
        QCOMPARE(await(f.repo().availableSerialUnits(shop, "p-1")).size(), 2);
    }

    // A phone sold by a sale still waiting to be sent has left the shop: neither offered nor expected in a count,
    // and the count reaches the server only after that sale.
    void aUnitSoldByAnUnsentSaleIsNotExpectedAndTheCountFollowsTheSale()
    {
        Fixture f;
        enregistrerSynchronisationDesVentes(f.t.container);
        enregistrerLesEnvoisDeStock(f.t.container);
        f.t.server.on(
            "GET", base + "/serial-units", FakeResponse::json(QJsonArray { unit("u-1", "S1"), unit("u-2", "S2") }));
        f.t.server.on("POST", base + "/stock/serial-inventory", FakeResponse::json(QJsonObject {}, 201));
        const QJsonArray items { QJsonObject {
            { "productId", "p-1" }, { "quantity", 1 }, { "serialNumbers", QJsonArray { "S1" } } } };
        // Dated a minute before the current clock, so the sale stands ahead of the count recorded
        // further down.
        ecrireEnFile(*f.local,
            operationEnFile("vente-1", "SALE_CREATED", f.t.clock.now().addSecs(-60),
                { { "clientSaleId", "v-1" }, { "items", items } }));
        // Reads the list afresh at each call, so the same check serves online and offline.
        const auto expected
            = [&f] { return valeursDe(await(f.repo().availableSerialUnits(shop, "p-1")), &SerialUnit::serialNumber); };
        // The server still answers with S1 in stock, since it has not received the sale; the
        // queued sale's serialNumbers are what removes it.
        QCOMPARE(expected(), QStringList { "S2" });
        f.t.connectivity.setOnline(false);
        QCOMPARE(expected(), QStringList { "S2" });
        await(f.repo().recordSerialInventory(shop, "p-1", { "S2" }, std::nullopt));

        f.t.connectivity.setOnline(true);
        await(f.repo().flushPending());
        // The count is held back although the network is up: posted now, it would reach a server
        // that still expects S1.
        QCOMPARE(f.t.server.count("POST", base + "/stock/serial-inventory"), 0);
        // This sender does nothing and returns normally, which counts as success and takes the
        // sale out of the queue. The next stock flush can then post the count.
        await(f.queue().flushPending({ "SALE_CREATED" }, [](PendingOperation) -> QCoro::Task<> { co_return; }));
        await(f.repo().flushPending());
        QCOMPARE(f.t.server.count("POST", base + "/stock/serial-inventory"), 1);
        QVERIFY(f.unsent().isEmpty());
    }

    // With the serial_units table gone the local units cannot be written, but the call must not
    // throw and the entry must remain in the queue.
    void anEntryStaysQueuedWhenItsSerialsCannotBeKept()
    {
        Fixture f(false);
        await(f.local->execute("DROP TABLE serial_units"));
        await(f.repo().recordManualEntry(shop, "p-1", 1, std::nullopt, std::nullopt, { "IMEI-1" }));
        QCOMPARE(f.unsent().size(), 1);
    }

    // A transfer is posted at once or refused. The offline attempt must reach neither the server
    // nor the queue, so the caller has to try again with the same operation id.
    void transferNeedsTheNetworkAndKeepsNothing()
    {
        Fixture f(false);
        const QString path = "/api/organizations/org-1/stock-transfers";
        f.t.server.on("POST", path, FakeResponse::json(QJsonObject { { "id", "t-1" } }, 201));
        try {
            await(f.repo().transferStock("org-1", shop, "p-1", "shop-2", "q-1", 3, std::nullopt, "t-1"));
            QFAIL("sent offline");
        } catch (const StateError& e) {
            QCOMPARE(e.message(), QString("Hors ligne : impossible d'effectuer un transfert de stock."));
        }
        QCOMPARE(f.t.server.requestCount(), 0);
        f.t.connectivity.setOnline(true);
        await(f.repo().transferStock("org-1", shop, "p-1", "shop-2", "q-1", 3, QString("Réassort"), "t-1"));
        // The id given by the caller is sent unchanged as clientOperationId, unlike the other
        // movements, whose id is generated when they are recorded.
        QCOMPARE(f.t.server.requestsTo("POST", path).at(0).json().toObject(),
            (QJsonObject { { "originShopId", shop }, { "originProductId", "p-1" }, { "destinationShopId", "shop-2" },
                { "destinationProductId", "q-1" }, { "quantity", 3 }, { "note", "Réassort" },
                { "clientOperationId", "t-1" } }));
        QVERIFY(f.unsent().isEmpty());
    }

    // Offline the call throws instead of returning an empty list, which could be taken for a shop
    // with no low stock.
    void lowStockIsReadOnlineOnly()
    {
        Fixture f(false);
        try {
            await(f.repo().listLowStock(shop));
            QFAIL("read offline");
        } catch (const StateError& e) {
            QCOMPARE(e.message(), QString("Hors ligne : impossible de charger les alertes de stock bas."));
        }
        f.t.connectivity.setOnline(true);
        f.t.server.on("GET", "/api/shops/shop-1/products/low-stock",
            FakeResponse::json(QJsonArray { QJsonObject { { "id", "p-1" }, { "shopId", shop }, { "name", "Riz" },
                { "salePrice", 500 }, { "currency", "XAF" }, { "currentStock", 1 }, { "minStock", 5 } } }));
        const QList<Product> low = await(f.repo().listLowStock(shop));
        QCOMPARE(low.size(), 1);
        QCOMPARE(low[0].name, QString("Riz"));
    }

    // Recording p-1 twice under Boissons replaces the first entry, so the discrepancy of 4 against
    // 5 disappears. The same product under Épicerie is a separate entry.
    void countingProgressKeepsOneEntryPerProductAndRayon()
    {
        Fixture f;
        await(f.repo().recordCountProgress(shop, "Boissons", "p-1", 4, 5));
        // Off by 0.0000005, which is treated as equal; the next line is off by 0.00001, which is a
        // discrepancy. The tolerance therefore lies between the two.
        await(f.repo().recordCountProgress(shop, "Boissons", "p-1", 5.0000005, 5));
        await(f.repo().recordCountProgress(shop, "Épicerie", "p-1", 5.00001, 5));
        const QList<CountProgressEntry> drinks = await(f.repo().countProgressForCategory(shop, "Boissons"));
        QCOMPARE(drinks.size(), 1);
        QVERIFY(!drinks[0].hasDiscrepancy());
        QVERIFY(await(f.repo().countProgressForCategory(shop, "Épicerie"))[0].hasDiscrepancy());
        // Clearing is limited to one rayon: the Épicerie entry for the same product has to remain.
        await(f.repo().clearCountProgress(shop, "Boissons"));
        QVERIFY(await(f.repo().countProgressForCategory(shop, "Boissons")).isEmpty());
        QCOMPARE(await(f.repo().countProgressForCategory(shop, "Épicerie")).size(), 1);
    }
};

QUARNET_GUILESS_TEST(TestInventoryRepository)

} // namespace tst_inventory_repository

#include "tst_inventory_repository.moc"
