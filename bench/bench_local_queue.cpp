// Local database and offline queue: enqueue cost, sending-pass cost, and upgrading an old file.
#include "budget.h"
#include "core/local_db/database_helper.h"
#include "core/network/api_client.h"
#include "core/session/session_store.h"
#include "core/sync/sync_queue_service.h"
#include "fake_api_server.h"
#include "in_memory_secure_store.h"
#include "temporary_database.h"
#include "test_tasks.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <benchmark/benchmark.h>

namespace {

// One operation queued per iteration, each in its own durable transaction.
void BM_EnqueueOneTransactionEach(benchmark::State& state)
{
    // The file, the queue and the payload are made before the loop, so the loop holds only the
    // enqueue and its wait. Nothing empties the queue between iterations: the last of the 1,000
    // writes to a file that already holds 999 operations.
    TemporaryDatabase db;
    db.open();
    SyncQueueService queue(db.helper());
    const QJsonObject payload { { "clientSaleId", "vente" }, { "total", 1500 }, { "lines", QJsonArray { 1, 2, 3 } } };
    for (auto _ : state)
        benchmark::DoNotOptimize(await(queue.enqueue("SALE_CREATED", payload, "s1")));
    // One item per iteration, which lets the library also report operations per second.
    state.SetItemsProcessed(state.iterations());
}
// Wall time is needed here because CPU time would leave out the wait for the disk, the main part
// of a durable commit.
BENCHMARK(BM_EnqueueOneTransactionEach)->Iterations(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// One sending pass over 1,000 due operations to the fake server on loopback.
void BM_SendingPass(benchmark::State& state)
{
    const int count = 1000;
    for (auto _ : state) {
        // The file, server, session and queued rows are made anew with the clock stopped, so each
        // pass starts from the same 1,000 unsent operations.
        state.PauseTiming();
        TemporaryDatabase db;
        LocalDatabase& local = db.open();
        FakeApiServer server;
        server.on("POST", "/api/shops/s1/sales", FakeResponse::json(QJsonObject { { "ok", true } }, 201));
        InMemorySecureStore storage;
        SessionStore session(storage);
        ApiClient api(server.baseUrl(), session, [] {});
        SyncQueueService queue(db.helper());
        // The overload of enqueue that takes the executor joins this transaction, so the filling
        // costs one commit instead of 1,000. The constant count can be read in the lambda without
        // being captured.
        auto filling = local.transaction([&queue](SqlExecutor& sql) {
            for (int i = 0; i < count; ++i)
                queue.enqueue(sql, "SALE_CREATED", { { "clientSaleId", QString::number(i) }, { "total", 1500 } }, "s1");
        });
        await(std::move(filling));
        // Sums the time spent in requests over the whole pass. The sender holds it by reference,
        // so it must outlive the awaited flush below.
        qint64 httpNs = 0;
        // The operation is taken by value so that it lives in the coroutine's frame; a reference
        // could dangle once the coroutine suspends on the request.
        auto sender = [&api, &httpNs](PendingOperation operation) -> QCoro::Task<> {
            QJsonObject body = operation.payload;
            body.insert("queuedSeconds", operation.queuedSeconds());
            const QJsonValue json = body;
            const QString path = "/api/shops/" + operation.shopId + "/sales";
            QElapsedTimer http;
            http.start();
            auto posting = api.post(path, json);
            co_await std::move(posting);
            httpNs += http.nsecsElapsed();
        };
        QElapsedTimer total;
        state.ResumeTiming();
        total.start();
        await(queue.flushPending({ "SALE_CREATED" }, sender));
        const qint64 totalNs = total.nsecsElapsed();
        state.PauseTiming();
        // Both directions count: fewer requests mean operations left behind, more mean some sent
        // twice.
        if (server.count("POST", "/api/shops/s1/sales") != count)
            state.SkipWithError("not every operation was sent");
        // A pass of 2 s gives 2,000 µs per operation; if 1.5 s of it went to requests, the share
        // outside HTTP is 0.25. Each iteration overwrites both counters, so the last one is
        // reported.
        state.counters["us_per_operation"] = double(totalNs) / count / 1000.0;
        state.counters["share_outside_http"] = double(totalNs - httpNs) / double(totalNs);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SendingPass)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The queue's budget in one run, against a bare durable commit on the same disk (WAL, synchronous FULL,
// one row per transaction, straight through SQLite): queueing one operation costs at most 5 such commits,
// and a sending pass over 1,000 operations sends at least 500 per second on loopback.
void BM_QueueBudget(benchmark::State& state)
{
    const int count = 1000;
    state.SetLabel("queue: one operation queued, and a sending pass over 1,000 on loopback");
    for (auto _ : state) {
        // Measured in the same iteration as the queue, so the budget is a ratio that holds on a
        // slow disk as on a fast one.
        const double commitUs = budget::durableCommitFloor(state, count);

        TemporaryDatabase db;
        db.open();
        SyncQueueService queue(db.helper());
        const QJsonObject payload { { "clientSaleId", "vente" }, { "total", 1500 }, { "lines", QJsonArray { 1, 2 } } };
        QElapsedTimer timer;
        timer.start();
        // Each enqueue is awaited before the next starts, so the total divided by count is the
        // cost of one. These same operations are what the sending pass below finds to send.
        for (int i = 0; i < count; ++i)
            await(queue.enqueue("SALE_CREATED", payload, "s1"));
        const double enqueueUs = double(timer.nsecsElapsed()) / count / 1000.0;

        FakeApiServer server;
        server.on("POST", "/api/shops/s1/sales", FakeResponse::json(QJsonObject { { "ok", true } }, 201));
        InMemorySecureStore storage;
        SessionStore session(storage);
        ApiClient api(server.baseUrl(), session, [] {});
        auto sender = [&api](PendingOperation operation) -> QCoro::Task<> {
            QJsonObject body = operation.payload;
            body.insert("queuedSeconds", operation.queuedSeconds());
            auto posting = api.post("/api/shops/" + operation.shopId + "/sales", QJsonValue(body));
            co_await std::move(posting);
        };
        // Restarted only now, to keep the server and session setup out of the pass.
        timer.restart();
        await(queue.flushPending({ "SALE_CREATED" }, sender));
        const double passSeconds = double(timer.nsecsElapsed()) / 1e9;
        // The rate below divides the constant count, not the number sent, so a pass that skipped
        // operations would otherwise look faster.
        if (server.requestCount() != count)
            state.SkipWithError("not every operation was sent");

        state.counters["enqueue_us"] = enqueueUs;
        // With a bare commit at 100 µs and an enqueue at 450 µs the ratio is 4.5, within 5. A pass
        // of 1.6 s gives 625 operations per second, above 500.
        budget::atMost(state, "enqueue_commits", enqueueUs / commitUs, 5);
        budget::atLeast(state, "pass_ops_per_s", count / passSeconds, 500);
    }
}
BENCHMARK(BM_QueueBudget)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The oldest file that holds products (version 2, 10,000 products) brought to the current version.
void BM_UpgradeOldFileWithProducts(benchmark::State& state)
{
    for (auto _ : state) {
        // An upgraded file has nothing left to upgrade, so each iteration builds an old one again,
        // untimed.
        state.PauseTiming();
        TemporaryDatabase db;
        {
            // The inner block destroys this handle before db.open() works on the same path.
            SqliteFile file(db.path());
            // The old schema is spelled out as SQL instead of coming from DatabaseHelper, so later
            // schema changes leave this starting point as it is.
            file.exec("CREATE TABLE shops (id TEXT PRIMARY KEY, organization_id TEXT NOT NULL, name TEXT NOT NULL, "
                      "currency TEXT NOT NULL, time_zone TEXT NOT NULL, last_synced_at TEXT)");
            file.exec("CREATE TABLE pending_operations (id TEXT PRIMARY KEY, shop_id TEXT NOT NULL, operation_type "
                      "TEXT NOT NULL, payload_json TEXT NOT NULL, created_at TEXT NOT NULL, synced_at TEXT, "
                      "attempt_count INTEGER NOT NULL DEFAULT 0, last_error TEXT)");
            file.exec("CREATE INDEX idx_pending_operations_shop ON pending_operations (shop_id)");
            file.exec("CREATE INDEX idx_pending_operations_unsynced ON pending_operations (synced_at)");
            file.exec("CREATE TABLE products (id TEXT PRIMARY KEY, shop_id TEXT NOT NULL, name TEXT NOT NULL, "
                      "sale_price REAL NOT NULL, currency TEXT NOT NULL, current_stock INTEGER NOT NULL)");
            file.exec("CREATE INDEX idx_products_shop ON products (shop_id)");
            // One transaction for the 10,000 rows avoids a commit for each.
            file.sql().transaction([&file] {
                for (int i = 0; i < 10000; ++i) {
                    const QString id = "p" + QString::number(i);
                    const QString name = "Produit " + QString::number(i);
                    file.exec("INSERT INTO products VALUES (?, 's1', ?, 250, 'XOF', 12)", { id, name });
                }
            });
            // SQLite leaves user_version at 0 unless it is set, so the file must be marked as
            // version 2 explicitly.
            file.setUserVersion(2);
        }
        state.ResumeTiming();
        db.open();
        state.PauseTiming();
        // Reads the version back from the file through a separate handle, with the clock stopped,
        // so an opening that upgraded nothing cannot pass for a fast upgrade.
        if (SqliteFile(db.path()).userVersion() != DatabaseHelper::schemaVersion)
            state.SkipWithError("the file was not upgraded");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UpgradeOldFileWithProducts)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return budget::runBenchmarks(argc, argv);
}
