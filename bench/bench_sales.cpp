// Recording a sale at the counter: one 20-line cart queued into a database that already holds 50,000
// queued and sent operations, against one bare durable SQLite commit measured in the same run.
#include "budget.h"
#include "core/local_db/database_helper.h"
#include "core/local_db/local_database.h"
#include "core/network/api_client.h"
#include "core/session/session_store.h"
#include "core/sync/sync_queue_service.h"
#include "fake_api_server.h"
#include "features/sales/data/sales_repository.h"
#include "in_memory_secure_store.h"
#include "temporary_database.h"
#include "test_tasks.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>

namespace {

// The 20 products, prices (500 to 519) and quantities (1 to 3) are the same for every i. Only the
// mobile money payment changes, in its amount and its reference, so successive sales differ
// without changing in size.
NewSale twentyLineCart(int i)
{
    NewSale sale;
    sale.shopId = "s1";
    for (int l = 0; l < 20; ++l) {
        CartLine line;
        line.productId = QStringLiteral("p-%1").arg(l);
        line.productName = QStringLiteral("Article %1").arg(l);
        line.unitPrice = 500 + l;
        line.currency = "XAF";
        line.quantity = 1 + l % 3;
        sale.lines.append(line);
    }
    sale.payments = { SalePayment { 8000, "CASH", std::nullopt },
        SalePayment { 2000.0 + i, "MOBILE_MONEY", QStringLiteral("MP-%1").arg(i) } };
    sale.discount = SaleDiscount { "FIXED", 100 };
    sale.clientCashSessionId = QStringLiteral("till-1");
    sale.cashReceived = 10000;
    return sale;
}

// Budget: a recorded sale costs at most 10 bare durable commits (aim: 5).
void BM_RecordSaleBudget(benchmark::State& state)
{
    const int sales = 300;
    const int existing = 50000;
    state.SetLabel("sales: a 20-line sale recorded beside 50,000 queued operations");
    // Runs once, with the set-up inside the loop, so the time the library prints includes filling
    // the database. The figures to read are the counters set at the end.
    for (auto _ : state) {
        const double commitUs = budget::durableCommitFloor(state, sales);

        TemporaryDatabase db;
        LocalDatabase& local = db.open();
        SyncQueueService queue(db.helper());
        auto filling = local.transaction([&queue](SqlExecutor& sql) {
            // One transaction holds all 50,000 operations, which spares a durable commit for each.
            // They alternate between two shops, so half of the queue belongs to a shop other than
            // the one that sells.
            for (int i = 0; i < existing; ++i)
                queue.enqueue(sql, salePayload, SalesRepository::saleBody(twentyLineCart(i), QString::number(i)),
                    i % 2 ? "s1" : "s2");
        });
        await(std::move(filling));
        // Marks the even rows as sent, leaving a queue of both sent and waiting operations.
        await(local.execute("UPDATE pending_operations SET synced_at = created_at WHERE rowid % 2 = 0"));

        FakeApiServer server;
        InMemorySecureStore storage;
        SessionStore session(storage);
        ApiClient api(server.baseUrl(), session, [] {});
        // The repository receives the address of the queue, so the queue must outlive it;
        // declaring it earlier ensures that.
        SalesRepository repository(api, &queue, db.helper());

        QElapsedTimer timer;
        timer.start();
        // Each sale is awaited before the next begins, so the average is the time one sale takes
        // alone, not the throughput of overlapping ones.
        for (int i = 0; i < sales; ++i)
            benchmark::DoNotOptimize(await(repository.recordSale(twentyLineCart(i))));
        const double recordUs = double(timer.nsecsElapsed()) / sales / 1000.0;

        // Durable on return: a fresh connection reads every one of them.
        {
            // Expects 50,300 rows: those queued beforehand plus one for each sale. The check comes
            // after the timer was read, so it adds nothing to the result.
            SqliteFile file(db.path());
            const auto rows = file.rows("SELECT COUNT(*) AS n FROM pending_operations");
            if (rows.isEmpty() || rows[0].value("n").toInt() != existing + sales)
                state.SkipWithError("a recorded sale is missing from the file");
        }
        state.counters["record_sale_us"] = recordUs;
        // Dividing by the bare commit makes the limit a ratio, less tied to the speed of the disk:
        // 2,000 µs per sale against 400 µs per commit gives 5, within the limit of 10.
        budget::atMost(state, "record_sale_commits", recordUs / commitUs, 10); // aim: 5
    }
}
BENCHMARK(BM_RecordSaleBudget)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return budget::runBenchmarks(argc, argv);
}
