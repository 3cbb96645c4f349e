// The counter open and online over 100,000 products with accented names, the server (the test kit's, on a
// thread of its own) holding the same catalogue: the interface thread's longest stall, watched by a timer every
// millisecond from the moment the work starts until it is done and 300 ms more (what it left queued runs too):
//   - after a sync tick (the screens told to reload);
//   - after the counter's own timed refresh from the server (the whole catalogue read again, stock changed);
//   - opening the payment screen, and after a sale paid in cash: recorded, sent, and the catalogue read again,
//     for a cart of 3 lines and one of 41;
//   - offline, after a sync tick that follows a sale queued unsent: the catalogue read again, its stock
//     corrected by every sale still waiting.
// Budget (bench/budget.h): no stall over 50 ms in any of them.
#include "boutique_de_test.h"
#include "budget.h"
#include "core/providers/core_providers.h"
#include "core/sync/sync_queue_service.h"
#include "event_loop_waits.h"
#include "features/sales/presentation/counter_product_grid.h"
#include "features/sales/presentation/counter_product_tile.h"
#include "features/sales/presentation/new_sale_screen.h"
#include "features/sales/presentation/receipt_screen.h"
#include "open_counter.h"
#include "realistic_catalogue.h"
#include "screen_test.h"
#include "shared/widgets/navigator.h"
#include "temporary_database.h"
#include "test_container.h"
#include "test_tasks.h"
#include "threaded_fake_server.h"
#include "veille.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <array>
#include <atomic>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

namespace {

constexpr int kProducts = 100'000;
// What is left running after the work's end is watched this long.
constexpr int kTailMs = 300;

struct OnlineCounter
{
    TemporaryDatabase db;
    ThreadedFakeServer server;
    TestContainer t;
    std::unique_ptr<ScreenHarness> harness;
    NewSaleScreen* screen = nullptr;
    // The server's catalogue: the same products, with one stock or another.
    std::shared_ptr<std::atomic<int>> version = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<int>> salesReceived = std::make_shared<std::atomic<int>>(0);

    OnlineCounter()
    {
        const QUrl url = server.baseUrl();
        t.container.overrideWith(apiBaseUrlProvider, [url](ProviderContainer&) { return std::make_unique<QUrl>(url); });
        db.open();
        t.signIn();
        realistic::storeOnDevice(t.container, kProducts);
        const std::array<FakeResponse, 2> catalogues { FakeResponse::json(realistic::productsJson(kProducts)),
            FakeResponse::json(realistic::productsJson(kProducts, 999'000)) };
        server.on("GET", "/api/shops/shop-1/products",
            [catalogues, version = version](const RecordedRequest&) { return catalogues.at(*version % 2); });
        server.on("GET", "/api/shops/shop-1/product-variants", FakeResponse::json(realistic::variantsJson(kProducts)));
        server.on("GET", "/api/shops/shop-1/stock/batches", FakeResponse::json(QJsonArray {}));
        server.on("POST", "/api/shops/shop-1/sales", [received = salesReceived](const RecordedRequest&) {
            ++*received;
            return FakeResponse::json(QJsonObject {}, 201);
        });
        harness = std::make_unique<ScreenHarness>(QSize(1280, 720), t.clock);
        screen = openCounter(*harness, t.container);
    }
    ~OnlineCounter() { harness.reset(); }

    // The stock line of the first tile shown.
    QString firstStockShown() const
    {
        auto* grid = harness->find<CounterProductGrid>(QStringLiteral("product-list"));
        const auto* tile = grid ? qobject_cast<const CounterProductTile*>(grid->tile(0)) : nullptr;
        return tile ? tile->look().stock : QString();
    }
};

std::unique_ptr<OnlineCounter> g_counter;

OnlineCounter& counter()
{
    if (!g_counter)
        g_counter = std::make_unique<OnlineCounter>();
    return *g_counter;
}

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

void report(benchmark::State& state, const QList<double>& stalls, const char* label)
{
    state.counters["median_ms"] = percentile(stalls, 0.5);
    budget::atMost(state, "ui_blocked_max_ms", percentile(stalls, 1), 50);
    state.SetLabel(label);
}

void BM_StallAfterSyncTick(benchmark::State& state)
{
    OnlineCounter& c = counter();
    QList<double> stalls;
    for (auto _ : state) {
        QSignalSpy loaded(c.screen, &NewSaleScreen::productsLoaded);
        const double ms = longestStall([&] { prevenirLesEcrans(c.t.container); }, [&] { return !loaded.isEmpty(); });
        if (ms < 0) {
            state.SkipWithError("the counter did not reload after the tick");
            return;
        }
        stalls.append(ms);
    }
    report(state, stalls, "counter, 100,000 products online: longest interface stall after a sync tick");
}
BENCHMARK(BM_StallAfterSyncTick)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StallAfterRefresh(benchmark::State& state)
{
    OnlineCounter& c = counter();
    QList<double> stalls;
    for (auto _ : state) {
        const QString before = c.firstStockShown();
        ++*c.version;
        QSignalSpy loaded(c.screen, &NewSaleScreen::productsLoaded);
        // The counter reads the server again every refreshIntervalMs while it is on top.
        const double ms = longestStall([&] { c.t.clock.advance(NewSaleScreen::refreshIntervalMs); },
            [&] { return !loaded.isEmpty() && c.firstStockShown() != before; });
        if (ms < 0) {
            state.SkipWithError("the counter did not show the server's new stock");
            return;
        }
        stalls.append(ms);
    }
    report(state, stalls, "counter, 100,000 products online: longest interface stall after a refresh");
}
BENCHMARK(BM_StallAfterRefresh)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StallAfterSale(benchmark::State& state)
{
    OnlineCounter& c = counter();
    const int lines = int(state.range(0));
    QList<double> openings;
    QList<double> stalls;
    int sale = 0;
    for (auto _ : state) {
        // The cart scanned, then the payment screen.
        state.PauseTiming();
        auto* search = c.harness->find<QLineEdit>(QStringLiteral("recherche-produit"));
        search->setFocus();
        for (int line = 0; line < lines; ++line) {
            for (const QChar key : realistic::barcode(realistic::sellable(sale * 53 + line * 1'009)))
                typeKey(search, key); // a scanner's keys come together
            QTest::keyClick(search, Qt::Key_Return);
            c.t.clock.advance(NewSaleScreen::confirmationMs);
        }
        ++sale;
        state.ResumeTiming();
        const int sent = *c.salesReceived;
        if (c.screen->cart().size() != lines) {
            state.SkipWithError("the scanned products did not all reach the cart");
            return;
        }
        const double opening = longestStall([&] { c.harness->click(QStringLiteral("passer-au-paiement")); },
            [&] { return c.harness->find(QStringLiteral("paiement-confirmer")) != nullptr; });
        if (opening < 0) {
            state.SkipWithError("the cart did not reach the payment screen");
            return;
        }
        openings.append(opening);
        QSignalSpy loaded(c.screen, &NewSaleScreen::productsLoaded);
        bool receiptClosed = false;
        const double ms = longestStall([&] { c.harness->click(QStringLiteral("paiement-confirmer")); },
            [&] {
                if (!receiptClosed && qobject_cast<ReceiptScreen*>(c.harness->navigator()->top())) {
                    c.harness->navigator()->pop();
                    receiptClosed = true;
                }
                return receiptClosed && c.screen->cart().isEmpty() && *c.salesReceived > sent && loaded.size() >= 2;
            });
        if (ms < 0) {
            state.SkipWithError("the sale was not recorded, sent and followed by the counter's reloads");
            return;
        }
        stalls.append(ms);
    }
    state.counters["median_ms"] = percentile(stalls, 0.5);
    budget::atMost(state, "payment_opening_blocked_max_ms", percentile(openings, 1), 50);
    budget::atMost(state, "ui_blocked_max_ms", percentile(stalls, 1), 50);
    state.SetLabel(lines == 3 ? "counter, 100,000 products online, a 3-line cart: longest interface stall opening the "
                                "payment, and after the sale"
                              : "counter, 100,000 products online, a 41-line cart: longest interface stall opening the "
                                "payment, and after the sale");
}
BENCHMARK(BM_StallAfterSale)->Arg(3)->Arg(41)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The counter with the server out of reach: what it sells waits in the queue.
struct OfflineCounter
{
    TemporaryDatabase db;
    TestContainer t { false };
    std::unique_ptr<ScreenHarness> harness;
    NewSaleScreen* screen = nullptr;

    OfflineCounter()
    {
        db.open();
        t.signIn();
        realistic::storeOnDevice(t.container, kProducts);
        harness = std::make_unique<ScreenHarness>(QSize(1280, 720), t.clock);
        screen = openCounter(*harness, t.container);
    }
    ~OfflineCounter() { harness.reset(); }

    // A sale of three products queued as the counter leaves it offline.
    void queueSale(int sale)
    {
        QJsonArray items;
        for (int line = 0; line < 3; ++line)
            items.append(QJsonObject {
                { "productId", realistic::id(realistic::sellable(sale * 3 + line * 7'001)) }, { "quantity", 1 } });
        await(t.container.read(syncQueueServiceProvider)
                  .enqueue(QStringLiteral("SALE_CREATED"),
                      QJsonObject { { "clientSaleId", QStringLiteral("hors-ligne-%1").arg(sale) }, { "items", items } },
                      realistic::kShopId));
    }
};

void BM_StallAfterOfflineSyncTick(benchmark::State& state)
{
    // One catalogue on the device at a time.
    g_counter.reset();
    OfflineCounter c;
    QList<double> stalls;
    int sale = 0;
    for (auto _ : state) {
        state.PauseTiming();
        c.queueSale(sale++);
        state.ResumeTiming();
        QSignalSpy loaded(c.screen, &NewSaleScreen::productsLoaded);
        const double ms = longestStall([&] { prevenirLesEcrans(c.t.container); }, [&] { return !loaded.isEmpty(); });
        if (ms < 0) {
            state.SkipWithError("the counter did not reload after the tick");
            return;
        }
        stalls.append(ms);
    }
    report(
        state, stalls, "counter, 100,000 products offline, sales waiting: longest interface stall after a sync tick");
}
BENCHMARK(BM_StallAfterOfflineSyncTick)->Iterations(6)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppTheme::install(app);
    const int status = budget::runAll(argc, argv);
    g_counter.reset();
    return status;
}
