// The counter open and online over 100,000 products with accented names, the server (the test kit's, on a
// thread of its own) holding the same catalogue: the interface thread's longest stall, watched by a timer every
// millisecond from the moment the work starts until it is done and 300 ms more (what it left queued runs too):
//   - after a sync tick (the screens told to reload);
//   - after the counter's own timed refresh from the server (the whole catalogue read again, stock changed);
//   - opening the payment screen, the wait from « Confirmer » to the receipt drawn, and after a sale paid in
//     cash: recorded, its receipt closed with « Terminer » and the counter with it, and sent, for a cart of 3
//     lines, one of 41 and one of 400 (the next customer's counter opened afterwards, untimed);
//   - the server out of reach, through the application's tick after a sale queued unsent: the sending passes
//     try it and fail, then the catalogue is read again, its stock corrected by the sale still waiting (checked
//     on the counter).
// Budget (bench/budget.h): no stall over 50 ms in any of them, the receipt drawn within 50 ms of « Confirmer »;
// with 400 lines, 200 ms for both.
#include "boutique_de_test.h"
#include "budget.h"
#include "core/providers/core_providers.h"
#include "core/sync/connectivity_sync_coordinator.h"
#include "core/sync/sync_queue_service.h"
#include "event_loop_waits.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/customer/data/customer_providers.h"
#include "features/inventory/data/inventory_providers.h"
#include "features/sales/data/sales_providers.h"
#include "features/sales/presentation/counter_product_grid.h"
#include "features/sales/presentation/counter_product_tile.h"
#include "features/sales/presentation/new_sale_screen.h"
#include "features/sales/presentation/receipt_screen.h"
#include "features/supplier/data/supplier_providers.h"
#include "open_counter.h"
#include "realistic_catalogue.h"
#include "screen_test.h"
#include "shared/widgets/navigator.h"
#include "temporary_database.h"
#include "test_container.h"
#include "test_tasks.h"
#include "test_waits.h"
#include "threaded_fake_server.h"
#include "veille.h"

#include <QApplication>
#include <QElapsedTimer>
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
#include <optional>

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

    // A counter for the next customer, as the cashier opens one after a sale closed the last.
    void reopen() { screen = openCounter(*harness, t.container); }

    // The stock line of the first tile shown.
    QString firstStockShown() const
    {
        auto* grid = harness->find<CounterProductGrid>(QStringLiteral("product-list"));
        const auto* tile = grid ? qobject_cast<const CounterProductTile*>(grid->item(0)) : nullptr;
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

// When a receipt screen was first painted, in ms of `since`.
class ReceiptDrawn : public QObject
{
public:
    explicit ReceiptDrawn(const QElapsedTimer& since) : m_since(since) { qApp->installEventFilter(this); }
    ~ReceiptDrawn() override { qApp->removeEventFilter(this); }
    std::optional<double> ms() const { return m_ms; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_ms && event->type() == QEvent::Paint)
            for (QObject* o = watched; o; o = o->parent())
                if (qobject_cast<ReceiptScreen*>(o)) {
                    m_ms = double(m_since.nsecsElapsed()) / 1e6;
                    break;
                }
        return false;
    }

private:
    const QElapsedTimer& m_since;
    std::optional<double> m_ms;
};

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
    QList<double> receipts;
    QList<double> stalls;
    int sale = 0;
    for (auto _ : state) {
        // The cart scanned, then the payment screen.
        state.PauseTiming();
        auto* search = c.harness->find<QLineEdit>(QStringLiteral("recherche-produit"));
        search->setFocus();
        for (int line = 0; line < lines; ++line) {
            for (const QChar key : realistic::barcode(realistic::sellable(sale * 53 + line * 211)))
                typeKey(search, key); // a scanner's keys come together
            QTest::keyClick(search, Qt::Key_Return);
            c.t.clock.advance(NewSaleScreen::confirmationMs);
        }
        ++sale;
        // A cashier takes a moment per article: what each scan recorded is done before the payment.
        waitUntilQuiet();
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
        // From the tap on « Confirmer » to the receipt drawn: what the cashier waits for.
        QElapsedTimer sinceConfirm;
        const ReceiptDrawn drawn(sinceConfirm);
        bool receiptClosed = false;
        const double ms = longestStall(
            [&] {
                sinceConfirm.start();
                c.harness->click(QStringLiteral("paiement-confirmer"));
            },
            [&] {
                if (!receiptClosed && drawn.ms() && qobject_cast<ReceiptScreen*>(c.harness->navigator()->top())) {
                    receipts.append(*drawn.ms());
                    receiptClosed = c.harness->click(QStringLiteral("ticket-terminer"));
                }
                return receiptClosed && c.harness->navigator()->top() != c.screen && *c.salesReceived > sent;
            });
        if (ms < 0) {
            state.SkipWithError("the sale was not recorded, its receipt and counter closed, and sent");
            return;
        }
        stalls.append(ms);
        state.PauseTiming();
        c.reopen();
        state.ResumeTiming();
    }
    state.counters["median_ms"] = percentile(stalls, 0.5);
    budget::atMost(state, "payment_opening_blocked_max_ms", percentile(openings, 1), 50);
    budget::atMost(state, "confirm_to_receipt_drawn_max_ms", percentile(receipts, 1), lines > 100 ? 200 : 50);
    budget::atMost(state, "ui_blocked_max_ms", percentile(stalls, 1), lines > 100 ? 200 : 50);
    state.SetLabel(QStringLiteral("counter, 100,000 products online, a %1-line cart: longest interface stall opening "
                                  "the payment, the wait from « Confirmer » to the receipt drawn, and the longest "
                                  "stall after the sale, its receipt and counter closed")
                       .arg(lines)
                       .toStdString());
}
BENCHMARK(BM_StallAfterSale)->Arg(3)->Arg(41)->Arg(400)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The counter with the server out of reach: the device believes it is online, each sale sent finds its
// connection dropped, and what it sells waits in the queue.
struct OfflineCounter
{
    TemporaryDatabase db;
    TestContainer t;
    std::unique_ptr<ScreenHarness> harness;
    NewSaleScreen* screen = nullptr;

    OfflineCounter()
    {
        db.open();
        t.signIn();
        realistic::storeOnDevice(t.container, kProducts);
        // Every sending step of the application, as its start registers them.
        enregistrerLeCatalogue(t.container);
        enregistrerLesEnvoisDeStock(t.container);
        enregistrerLesEtapesFournisseurs(t.container);
        enregistrerLaSynchronisationDesClients(t.container);
        enregistrerSynchronisationDesVentes(t.container);
        t.server.on("POST", "/api/shops/shop-1/sales", FakeResponse::dropped());
        harness = std::make_unique<ScreenHarness>(QSize(1280, 720), t.clock);
        screen = openCounter(*harness, t.container);
    }
    ~OfflineCounter() { harness.reset(); }

    // The product a sale of `sale` sells first, three units of it.
    static int soldProduct(int sale) { return realistic::sellable(sale * 7'001 + 11); }

    // A sale of three units of one product, queued as the counter leaves it offline.
    void queueSale(int sale)
    {
        const QJsonArray items { QJsonObject {
            { "productId", realistic::id(soldProduct(sale)) }, { "quantity", 3 }, { "unitPrice", 500 } } };
        const QJsonArray payments { QJsonObject { { "method", "CASH" }, { "amount", 1500 } } };
        await(t.container.read(syncQueueServiceProvider)
                  .enqueue(QStringLiteral("SALE_CREATED"),
                      QJsonObject { { "clientSaleId", QStringLiteral("hors-ligne-%1").arg(sale) }, { "items", items },
                          { "payments", payments } },
                      realistic::kShopId));
    }

    // The stock line the counter shows for product `i`, found by its name.
    QString stockShown(int i)
    {
        auto* search = harness->find<QLineEdit>(QStringLiteral("recherche-produit"));
        auto* grid = harness->find<CounterProductGrid>(QStringLiteral("product-list"));
        search->setText(realistic::name(i));
        QString stock;
        runUntil([&] {
            const auto* tile = grid ? qobject_cast<const CounterProductTile*>(grid->item(0)) : nullptr;
            if (tile && tile->look().name == realistic::name(i))
                stock = tile->look().stock;
            return !stock.isEmpty();
        });
        search->clear();
        return stock;
    }
};

void BM_StallAfterOfflineSyncTick(benchmark::State& state)
{
    // One catalogue on the device at a time.
    g_counter.reset();
    OfflineCounter c;
    ConnectivitySyncCoordinator& coordinator = c.t.container.read(connectivitySyncCoordinatorProvider);
    QList<double> stalls;
    int sale = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString before = c.stockShown(OfflineCounter::soldProduct(sale));
        c.queueSale(sale);
        const int tried = c.t.server.count("POST", "/api/shops/shop-1/sales");
        state.ResumeTiming();
        QSignalSpy loaded(c.screen, &NewSaleScreen::productsLoaded);
        // The application's tick: the sending passes try the sale and fail, then the screens are told to reload.
        const double ms = longestStall([&] { coordinator.periodicSync(); }, [&] { return !loaded.isEmpty(); });
        if (ms < 0) {
            state.SkipWithError("the counter did not reload after the tick");
            return;
        }
        state.PauseTiming();
        const QString after = c.stockShown(OfflineCounter::soldProduct(sale));
        state.ResumeTiming();
        if (c.t.server.count("POST", "/api/shops/shop-1/sales") <= tried) {
            state.SkipWithError("the tick did not try to send the sale");
            return;
        }
        if (before.isEmpty() || after == before || !after.contains(QStringLiteral("997"))) {
            const QString why = QStringLiteral("the counter did not show the stock less the unsent sale: ") + before
                + QStringLiteral(" then ") + after;
            state.SkipWithError(why.toStdString().c_str());
            return;
        }
        stalls.append(ms);
        ++sale;
        // Due again at the next tick. The counter's own timed reading comes due too: it is over before the next
        // sale is queued, so that the reload read after the next tick is the one the tick brings.
        QSignalSpy reloaded(c.screen, &NewSaleScreen::productsLoaded);
        c.t.clock.advance(3'600'000);
        if (!runUntil([&] { return !reloaded.isEmpty(); }, 60'000)) {
            state.SkipWithError("the counter did not read its catalogue again when its reading came due");
            return;
        }
        // The coordinator's own timed pass came due as well: it tries the sales waiting and ends first.
        waitUntilQuiet();
    }
    report(state, stalls,
        "counter, 100,000 products, server out of reach, a sale waiting: longest interface stall through a "
        "coordinator tick, its sending passes included");
}
BENCHMARK(BM_StallAfterOfflineSyncTick)->Iterations(4)->Unit(benchmark::kMillisecond)->UseRealTime();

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
