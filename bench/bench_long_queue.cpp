// A busy shop offline for days: 5,000 sales waiting on the device, each naming its products and its till, the
// server's connection dropping each request. The interface thread's longest stall, watched by a timer every
// millisecond:
//   - through a coordinator tick with every sending step of the application (the sales tried, refused by the
//     network, those on the same products and tills held behind them);
//   - while the pending operations screen opens and shows its list.
// Budget (bench/budget.h): no stall over 50 ms.
#include "budget.h"
#include "core/local_db/local_database.h"
#include "core/providers/core_providers.h"
#include "core/sync/connectivity_sync_coordinator.h"
#include "core/sync/sync_queue_service.h"
#include "event_loop_waits.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/customer/data/customer_providers.h"
#include "features/inventory/data/inventory_providers.h"
#include "features/sales/data/sales_providers.h"
#include "features/supplier/data/supplier_providers.h"
#include "queued_sales.h"
#include "screen_test.h"
#include "shared/sync/pending_operations_screen.h"
#include "temporary_database.h"
#include "test_container.h"
#include "test_tasks.h"
#include "veille.h"

#include <QApplication>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSignalSpy>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kUnsent = 5000;
constexpr int kTailMs = 300;

struct OfflineShop
{
    TemporaryDatabase db;
    TestContainer t;
    LocalDatabase& local;

    OfflineShop() : local(db.open())
    {
        t.signIn();
        connaitreLesBoutiques(local, { "shop-1" });
        enregistrerLeCatalogue(t.container);
        enregistrerLesEnvoisDeStock(t.container);
        enregistrerLesEtapesFournisseurs(t.container);
        enregistrerLaSynchronisationDesClients(t.container);
        enregistrerSynchronisationDesVentes(t.container);
        SyncQueueService& queue = t.container.read(syncQueueServiceProvider);
        await(local.transaction([&queue](SqlExecutor& sql) {
            for (int i = 0; i < kUnsent; ++i) {
                const QString first = QStringLiteral("p") + QString::number(i % 300);
                const QString second = QStringLiteral("p") + QString::number((i * 7) % 300);
                const QString till = QStringLiteral("till-") + QString::number(i / 200);
                const QString id = QStringLiteral("v") + QString::number(i);
                QJsonArray items;
                items.append(QJsonObject { { "productId", first }, { "quantity", 1 }, { "unitPrice", 500 } });
                items.append(QJsonObject { { "productId", second }, { "quantity", 2 }, { "unitPrice", 250 } });
                QJsonArray payments;
                payments.append(QJsonObject { { "method", "CASH" }, { "amount", 1000 } });
                const QJsonObject sale { { "clientSaleId", id }, { "items", items }, { "clientCashSessionId", till },
                    { "payments", payments } };
                queue.enqueue(sql, "SALE_CREATED", sale, "shop-1");
            }
        }));
        // The server cannot be reached: each sale sent finds its connection dropped.
        t.server.on("POST", "/api/shops/shop-1/sales", FakeResponse::dropped());
    }
};

// Watches the interface thread from `start` until `done` holds and kTailMs more; the longest stall, or -1
// when `done` never came.
double longestStall(const std::function<void()>& start, const std::function<bool()>& done)
{
    const Veille veille;
    start();
    if (!runUntil(done))
        return -1;
    runFor(kTailMs);
    return veille.plusLongMs();
}

void BM_TickOverALongQueue(benchmark::State& state)
{
    OfflineShop shop;
    ConnectivitySyncCoordinator& coordinator = shop.t.container.read(connectivitySyncCoordinatorProvider);
    QList<double> stalls;
    for (auto _ : state) {
        auto ended = std::make_shared<bool>(false);
        const double ms = longestStall(
            [&] {
                [](ConnectivitySyncCoordinator& c, std::shared_ptr<bool> flag) -> QCoro::Task<> {
                    co_await c.periodicSync();
                    *flag = true;
                }(coordinator, ended);
            },
            [ended] { return *ended; });
        if (ms < 0) {
            state.SkipWithError("the tick never ended");
            return;
        }
        if (shop.t.server.requestCount() == 0) {
            state.SkipWithError("no sale was tried");
            return;
        }
        if (await(shop.t.container.read(syncQueueServiceProvider).pendingOperations()).size() != kUnsent) {
            state.SkipWithError("an operation was lost");
            return;
        }
        stalls.append(ms);
        // Due again at the next tick.
        shop.t.clock.advance(3'600'000);
    }
    state.SetLabel("5,000 sales waiting, server out of reach: longest interface stall through a coordinator tick");
    state.counters["median_ms"] = percentile(stalls, 0.5);
    budget::atMost(state, "ui_blocked_max_ms", percentile(stalls, 1), 50);
}
BENCHMARK(BM_TickOverALongQueue)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenPendingOperationsOverALongQueue(benchmark::State& state)
{
    OfflineShop shop;
    QList<double> stalls;
    for (auto _ : state) {
        ScreenHarness harness(QSize(1280, 720), shop.t.clock);
        QPointer<PendingOperationsScreen> screen;
        std::unique_ptr<QSignalSpy> loaded;
        const double ms = longestStall(
            [&] {
                screen = new PendingOperationsScreen(shop.t.container);
                loaded = std::make_unique<QSignalSpy>(screen.data(), &PendingOperationsScreen::charge);
                harness.show(screen);
            },
            [&] { return loaded && !loaded->isEmpty(); });
        if (ms < 0 || !screen) {
            state.SkipWithError("the list never loaded");
            return;
        }
        const QList<QWidget*> shown = screen->findChildren<QWidget*>(QRegularExpression("^operation-"));
        if (shown.isEmpty()) {
            state.SkipWithError("no waiting sale was listed");
            return;
        }
        stalls.append(ms);
    }
    state.SetLabel("5,000 sales waiting: longest interface stall while « En attente d’envoi » opens");
    state.counters["median_ms"] = percentile(stalls, 0.5);
    budget::atMost(state, "ui_blocked_max_ms", percentile(stalls, 1), 50);
}
BENCHMARK(BM_OpenPendingOperationsOverALongQueue)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return budget::runScreenBenchmarks(argc, argv);
}
