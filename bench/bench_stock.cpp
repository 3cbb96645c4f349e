// Stock: what the stock screens ask of the queue beside 50,000 movements already sent (the queue keeps them).
// Budget: 20 ms per call at the 95th percentile.
#include "budget.h"
#include "core/local_db/local_database.h"
#include "core/local_db/local_time_text.h"
#include "core/network/api_client.h"
#include "core/session/session_store.h"
#include "core/sync/sync_queue_service.h"
#include "fake_api_server.h"
#include "fake_clock.h"
#include "features/inventory/data/inventory_repository.h"
#include "in_memory_secure_store.h"
#include "temporary_database.h"
#include "test_tasks.h"

#include <QElapsedTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <functional>

namespace {

const int kSent = 50000;

// A shop whose 50,000 movements were sent over the last months, and a few that wait.
struct Shop
{
    // The order of these members matters: session is built on storage, and api on server and
    // session, and members are initialised in the order they are declared.
    TemporaryDatabase db;
    FakeClock clock;
    FakeApiServer server;
    InMemorySecureStore storage;
    SessionStore session { storage };
    ApiClient api { server.baseUrl(), session, [] {} };
    std::unique_ptr<InventoryRepository> repo;

    Shop()
    {
        LocalDatabase& local = db.open();
        SyncQueueService queue(db.helper(), clock);
        // Movements are 200 seconds apart, so 50,000 of them span about 116 days. Starting 120
        // days back puts the last one about four days before the clock's now, and none in the
        // future.
        const QDateTime start = clock.now().addDays(-120);
        auto filling = local.transaction([&queue, start](SqlExecutor& sql) {
            // The products repeat every 400 movements, which gives each of them 125 sent entries.
            for (int i = 0; i < kSent; ++i) {
                const QJsonObject payload { { "clientOperationId", QString::number(i) }, { "kind", "ENTRY" },
                    { "productId", QStringLiteral("p-%1").arg(i % 400) }, { "quantity", 2 } };
                PendingOperation op = queue.enqueue(sql, "STOCK_MOVEMENT_CREATED", payload, "s1");
                const QString at = localIsoText(start.addSecs(i * 200));
                // Moves the operation back to its place in the past and marks it as sent by
                // filling synced_at.
                sql.execute(
                    "UPDATE pending_operations SET created_at = ?, synced_at = ? WHERE id = ?", { at, at, op.id });
            }
            // These five keep their own creation time and are not marked as sent. They are exits
            // of p-1, the kind and product that BM_SaisieRecente asks for, while all the sent
            // movements are entries.
            for (int i = 0; i < 5; ++i)
                queue.enqueue(sql, "STOCK_MOVEMENT_CREATED",
                    { { "clientOperationId", QStringLiteral("w%1").arg(i) }, { "kind", "EXIT" }, { "productId", "p-1" },
                        { "quantity", 1 } },
                    "s1");
        });
        await(std::move(filling));
        // Created only once the database is open and filled, hence the pointer rather than a
        // member initialised with the others.
        repo
            = std::make_unique<InventoryRepository>(api, VerificationDuDroitDeCorriger {}, nullptr, clock, db.helper());
    }
};

// Builds a new shop for each benchmark before the loop, so filling it is not part of the samples.
// Each call is timed separately because the budget is on a percentile, which the library's mean
// would not show.
void mesurer(benchmark::State& state, const char* label, const std::function<void(InventoryRepository&)>& call)
{
    state.SetLabel(label);
    Shop shop;
    QList<double> ms;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        call(*shop.repo);
        ms.append(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    // With 200 samples the index is 199 × 0.95 = 189.05, cut to 189: the 190th fastest call, with
    // ten samples above it. The list must be sorted first and hold at least one sample.
    const double p95 = ms.at(qsizetype(double(ms.size() - 1) * 0.95));
    budget::atMost(state, "p95_ms", p95, 20);
}

void BM_SaisieRecente(benchmark::State& state)
{
    // The await is inside the timed call, so the sample runs until the answer is there, not just
    // until the request is made.
    mesurer(state, "stock: recent entry of a product, beside 50,000 sent movements",
        [](InventoryRepository& r) { benchmark::DoNotOptimize(await(r.saisieRecente("EXIT", "p-1", "s1"))); });
}
BENCHMARK(BM_SaisieRecente)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MouvementsNonEnvoyes(benchmark::State& state)
{
    mesurer(state, "stock: unsent movements, beside 50,000 sent",
        [](InventoryRepository& r) { benchmark::DoNotOptimize(await(r.mouvementsNonEnvoyes("s1"))); });
}
BENCHMARK(BM_MouvementsNonEnvoyes)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PendingMovementsCount(benchmark::State& state)
{
    mesurer(state, "stock: unsent movements counted, beside 50,000 sent",
        [](InventoryRepository& r) { benchmark::DoNotOptimize(await(r.pendingMovementsCount("s1"))); });
}
BENCHMARK(BM_PendingMovementsCount)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return budget::runBenchmarks(argc, argv);
}
