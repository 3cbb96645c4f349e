// A busy shop offline for days (5,000 operations waiting on the device) or a week (20,000), the server's connection
// dropping each request. What waits is what a shop records: products and customers created on the device, some of
// them refused for good and given up by the queue, and sales naming their products, their till and, on credit, their
// customer, the ones made here included. The interface thread's longest stall, watched by a timer every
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

constexpr int kProductsCreated = 60; // a tenth of them refused for good
constexpr int kCustomersCreated = 20; // a quarter of them refused for good
constexpr int kTailMs = 300;

struct OfflineShop
{
    TemporaryDatabase db;
    TestContainer t;
    LocalDatabase& local;

    explicit OfflineShop(int unsent) : local(db.open())
    {
        t.signIn();
        connaitreLesBoutiques(local, { "shop-1" });
        enregistrerLeCatalogue(t.container);
        enregistrerLesEnvoisDeStock(t.container);
        enregistrerLesEtapesFournisseurs(t.container);
        enregistrerLaSynchronisationDesClients(t.container);
        enregistrerSynchronisationDesVentes(t.container);
        const QDateTime monday(QDate(2026, 3, 2), QTime(8, 0));
        const auto created = [&](const QString& id, const QString& type, const QJsonObject& payload, bool givenUp) {
            PendingOperation operation = operationEnFile(id, type, monday, payload);
            if (givenUp)
                operation = refusee(operation, SortDeLOperation::chargeUtileInvalide, QStringLiteral("Refusé"),
                    SyncQueueService::invalidPayloadAttempts, monday);
            operation.shopId = QStringLiteral("shop-1");
            ecrireEnFile(local, operation);
        };
        for (int i = 0; i < kProductsCreated; ++i)
            created(QStringLiteral("new-product-%1").arg(i), QStringLiteral("PRODUCT_CREATED"),
                { { "id", QStringLiteral("local-p%1").arg(i) }, { "name", QStringLiteral("Produit %1").arg(i) },
                    { "salePrice", 500 } },
                i % 10 == 0);
        for (int i = 0; i < kCustomersCreated; ++i)
            created(QStringLiteral("new-customer-%1").arg(i), QStringLiteral("CUSTOMER_CREATED"),
                { { "id", QStringLiteral("local-c%1").arg(i) }, { "name", QStringLiteral("Client %1").arg(i) } },
                i % 4 == 0);
        SyncQueueService& queue = t.container.read(syncQueueServiceProvider);
        const int sales = unsent - kProductsCreated - kCustomersCreated;
        await(local.transaction([&queue, sales](SqlExecutor& sql) {
            for (int i = 0; i < sales; ++i) {
                // One sale in twenty sells a product made here; one in fifty is on credit to a customer made here.
                const QString first = i % 20 == 0 ? QStringLiteral("local-p") + QString::number(i % kProductsCreated)
                                                  : QStringLiteral("p") + QString::number(i % 300);
                const QString second = QStringLiteral("p") + QString::number((i * 7) % 300);
                const QString till = QStringLiteral("till-") + QString::number(i / 200);
                const QString id = QStringLiteral("v") + QString::number(i);
                QJsonArray items;
                items.append(QJsonObject { { "productId", first }, { "quantity", 1 }, { "unitPrice", 500 } });
                items.append(QJsonObject { { "productId", second }, { "quantity", 2 }, { "unitPrice", 250 } });
                const bool credit = i % 50 == 0;
                QJsonArray payments;
                payments.append(QJsonObject { { "method", credit ? "CREDIT" : "CASH" }, { "amount", 1000 } });
                QJsonObject sale { { "clientSaleId", id }, { "items", items }, { "clientCashSessionId", till },
                    { "payments", payments } };
                if (credit)
                    sale.insert(
                        "customerId", QString(QStringLiteral("local-c") + QString::number(i % kCustomersCreated)));
                queue.enqueue(sql, "SALE_CREATED", sale, "shop-1");
            }
        }));
        // The server cannot be reached: each request sent finds its connection dropped.
        for (const char* path :
            { "/api/shops/shop-1/sales", "/api/shops/shop-1/products", "/api/shops/shop-1/customers" })
            t.server.on("POST", path, FakeResponse::dropped());
    }
    ~OfflineShop()
    {
        // What the ticks started goes on reading the queue on the database's worker for a while (half a minute at
        // 20,000); it ends before the shop's objects go: resumed after them, it would run on freed memory.
        for (int round = 0; round < 12 && !waitUntilQuiet(); ++round) { }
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
    const int unsent = int(state.range(0));
    OfflineShop shop(unsent);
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
        if (await(shop.t.container.read(syncQueueServiceProvider).pendingOperations()).size() != unsent) {
            state.SkipWithError("an operation was lost");
            return;
        }
        stalls.append(ms);
        // Due again at the next tick.
        shop.t.clock.advance(3'600'000);
    }
    state.SetLabel(QStringLiteral("%L1 operations waiting, server out of reach: longest interface stall through a "
                                  "coordinator tick")
                       .arg(unsent)
                       .toStdString());
    state.counters["median_ms"] = percentile(stalls, 0.5);
    budget::atMost(state, "ui_blocked_max_ms", percentile(stalls, 1), 50);
}
BENCHMARK(BM_TickOverALongQueue)->Arg(5000)->Arg(20000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenPendingOperationsOverALongQueue(benchmark::State& state)
{
    const int unsent = int(state.range(0));
    OfflineShop shop(unsent);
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
    state.SetLabel(QStringLiteral("%L1 operations waiting: longest interface stall while « En attente d’envoi » opens")
                       .arg(unsent)
                       .toStdString());
    state.counters["median_ms"] = percentile(stalls, 0.5);
    budget::atMost(state, "ui_blocked_max_ms", percentile(stalls, 1), 50);
}
BENCHMARK(BM_OpenPendingOperationsOverALongQueue)
    ->Arg(5000)
    ->Arg(20000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return budget::runScreenBenchmarks(argc, argv);
}
