// The counter with 100,000 local products with accented names (bench/kit/realistic_catalogue.h), in-process on
// the offscreen platform, each clock started where the cashier starts waiting and stopped once the window is
// drawn again:
//   - a keystroke in the search, through the screen's own filtering and drawing, typed at a person's pace;
//   - a scan, from the first key of the scanner's burst (13 digits and Enter, 10 ms apart on the injected
//     clock) to the line in the cart;
//   - the counter opened in a fresh application (nothing of the catalogue in memory) on a catalogue already on
//     the device and read from the server a moment ago, until a first scan lands in the cart.
// Budgets (bench/budget.h): a keystroke 16 ms (one frame) and a scan 30 ms at the 95th percentile; the opening
// 1.5 s.
#include "boutique_de_test.h"
#include "budget.h"
#include "event_loop_waits.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/catalog/data/catalog_repository.h"
#include "features/sales/presentation/counter_product_grid.h"
#include "features/sales/presentation/new_sale_screen.h"
#include "keystroke_search.h"
#include "open_counter.h"
#include "queued_sales.h"
#include "realistic_catalogue.h"
#include "screen_test.h"
#include "shared/widgets/navigator.h"
#include "temporary_database.h"
#include "test_container.h"
#include "test_tasks.h"
#include "veille.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

namespace {

constexpr int kProducts = 100'000;
// A cart of 20 lines, scanned again and again: lines merge as at a real till.
constexpr int kScanned = 20;
// A person types a key every 180 ms or so; the scanner's detector takes nothing slower than 50 ms for a burst.
constexpr int kTypingGapMs = 180;

// The counter open over the catalogue on the device, offline.
struct CounterOnDevice : realistic::CatalogueOnDevice
{
    NewSaleScreen* screen = nullptr;
    QLineEdit* search = nullptr;

    CounterOnDevice() : CatalogueOnDevice(kProducts)
    {
        harness = std::make_unique<ScreenHarness>(QSize(1280, 720), t.clock);
        screen = openCounter(*harness, t.container);
        search = harness->find<QLineEdit>(QStringLiteral("recherche-produit"));
        search->setFocus();
    }

    CounterProductGrid* grid() const { return harness->find<CounterProductGrid>(QStringLiteral("product-list")); }
    int shown() const { return grid() && grid()->isVisible() ? grid()->itemCount() : 0; }
    double unitsInCart() const
    {
        double sum = 0;
        for (const CartLine& line : screen->cart())
            sum += line.quantity;
        return sum;
    }
};

void BM_KeystrokeAtCounter(benchmark::State& state)
{
    CounterOnDevice c;
    // What each whole search finds, by the catalogue's search: the counter shows the same products.
    const QHash<QString, qsizetype> expected = realistic::expectedFinds(c.t.container);

    realistic::benchKeystrokes(state,
        { c.search, c.harness->window(), c.t.clock, kTypingGapMs, [&] { return qsizetype(c.shown()); }, {} }, expected,
        realistic::sellableCount(kProducts), QStringLiteral("shown"),
        "counter, 100,000 products: a keystroke in the search, filtered and drawn");
}
BENCHMARK(BM_KeystrokeAtCounter)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScanFromItsFirstKeyToTheCart(benchmark::State& state)
{
    CounterOnDevice c;
    QList<double> samples;
    int scan = 0;
    for (auto _ : state) {
        const QString code = realistic::barcode(realistic::sellable((scan++ % kScanned) * 4999));
        const double before = c.unitsInCart();
        QElapsedTimer timer;
        timer.start();
        for (const QChar key : code)
            typeKey(c.search, key); // a scanner's keys come together
        QTest::keyClick(c.search, Qt::Key_Return);
        runUntil([&] { return c.unitsInCart() != before; }, 10'000);
        drawNow(c.harness->window());
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000.0);
        samples.append(ms);
        if (c.unitsInCart() != before + 1) {
            state.SkipWithError("the scan did not add one unit");
            return;
        }
        // The count of additions and the frequent chips settle between scans, as between customers' items.
        c.t.clock.advance(NewSaleScreen::confirmationMs);
        runFor(10);
    }
    state.counters["products"] = kProducts;
    state.counters["median_ms"] = percentile(samples, 0.5);
    budget::atMost(state, "p95_ms", percentile(samples, 0.95), 30);
    state.SetLabel("counter, 100,000 products: a scan from its first key to the cart");
}
BENCHMARK(BM_ScanFromItsFirstKeyToTheCart)->Iterations(100)->UseManualTime()->Unit(benchmark::kMillisecond);

// 100,000 products, a fifth of them with two variants (40,000), already on the device and read from the
// server a moment ago. Each opening is the first of a fresh application (its repositories new, nothing of the
// catalogue kept in memory, the database file as the last run left it), as the user meets it after a start; it
// must show every product still sold and add the scanned one.
void BM_OpenCounterWith100000Products(benchmark::State& state)
{
    TemporaryDatabase db;
    const QJsonArray products = realistic::productsJson(kProducts);
    const QJsonArray variants = realistic::variantsJson(kProducts);
    const auto serve = [&](TestContainer& t) {
        t.server.on("GET", "/api/shops/shop-1/products", FakeResponse::json(products));
        t.server.on("GET", "/api/shops/shop-1/product-variants", FakeResponse::json(variants));
        t.server.on("GET", "/api/shops/shop-1/stock/batches", FakeResponse::json(QJsonArray {}));
    };
    {
        TestContainer t;
        t.signIn();
        connaitreLesBoutiques(db.open(), { realistic::kShopId });
        serve(t);
        await(t.container.read(catalogRepositoryProvider).refreshFromBackend(realistic::kShopId));
    }

    QList<double> samples;
    double held = 0;
    int opening = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto t = std::make_unique<TestContainer>();
        t->signIn();
        serve(*t);
        auto harness = std::make_unique<ScreenHarness>(QSize(1280, 720), t->clock);
        harness->show(new QLabel(QStringLiteral("Accueil")));
        state.ResumeTiming();
        const QString code = realistic::barcode(realistic::sellable((opening++ % kScanned) * 4999));
        QElapsedTimer timer;
        timer.start();
        auto* screen = new NewSaleScreen(t->container, boutiqueDeLOrganisation());
        harness->navigator()->push(screen);
        runUntil([&] { return !screen->isLoading(); });
        harness->window()->repaint();
        auto* search = harness->find<QLineEdit>(QStringLiteral("recherche-produit"));
        search->setFocus();
        {
            // The interface while the first scan lands, its code index perhaps still being built: each key is
            // an event of its own, as the scanner's are.
            const Veille veille;
            for (const QChar c : code) {
                typeKey(search, c); // a scanner's keys come together
                QCoreApplication::processEvents();
            }
            QTest::keyClick(search, Qt::Key_Return);
            runUntil([&] { return !screen->cart().isEmpty(); });
            held = std::max(held, veille.plusLongMs());
        }
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000.0);
        samples.append(ms);
        state.PauseTiming();
        const auto* grid = harness->find<CounterProductGrid>(QStringLiteral("product-list"));
        if (screen->cart().isEmpty())
            state.SkipWithError("the first scan did not reach the cart");
        else if (!grid || grid->itemCount() != realistic::sellableCount(kProducts))
            state.SkipWithError("the counter did not show every product still sold");
        harness->navigator()->pop();
        harness->settle();
        harness.reset();
        t.reset();
        state.ResumeTiming();
    }
    state.counters["products"] = kProducts;
    state.counters["variants"] = double(variants.size());
    budget::atMost(state, "first_ms", samples.first(), 1500);
    state.counters["median_ms"] = percentile(samples, 0.5);
    budget::atMost(state, "max_ms", percentile(samples, 1), 1500);
    budget::atMost(state, "first_scan_interface_held_ms", held, 50);
    state.SetLabel("counter opened in a fresh application on 100,000 products until a first scan lands in the cart");
}
BENCHMARK(BM_OpenCounterWith100000Products)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return budget::runScreenBenchmarks(argc, argv);
}
