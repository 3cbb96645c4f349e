// The counter with 100,000 local products, in-process on the offscreen platform: from a scanner burst's last
// keystroke (its Enter) to the line in the cart and the screen repainted; and the counter opened on a shop
// whose catalogue is on the device, until a first scan lands in the cart.
// Budgets (bench/budget.h): a scan 30 ms at the 95th percentile; the opening 1.5 s (products read, code index,
// first paint).
#include "boutique_de_test.h"
#include "budget.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/catalog/data/catalog_repository.h"
#include "features/sales/presentation/new_sale_screen.h"
#include "queued_sales.h"
#include "screen_test.h"
#include "shared/widgets/navigator.h"
#include "temporary_database.h"
#include "test_container.h"
#include "test_tasks.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

constexpr int kProducts = 100'000;
// A cart of 20 lines, scanned again and again: lines merge as at a real till.
constexpr int kScanned = 20;

const QStringList kNames { "Riz parfumé", "Sucre en poudre", "Huile de palme", "Savon de Marseille", "Lait Nido",
    "Sardines", "Spaghetti", "Eau minérale Tangui", "Castel Beer", "Cube Maggi", "Tomate concentrée", "Café Moka" };
const QStringList kCategories { "Épicerie", "Boissons", "Hygiène", "Conserves", "Produits laitiers" };

QString barcode(int i)
{
    return QStringLiteral("60%1").arg(i, 11, 10, QLatin1Char('0'));
}

QJsonArray catalogue()
{
    QJsonArray products;
    for (int i = 0; i < kProducts; ++i)
        products.append(QJsonObject { { "id", QStringLiteral("p%1").arg(i) }, { "shopId", "shop-1" },
            { "name", QStringLiteral("%1 %2").arg(kNames.at(i % kNames.size())).arg(i) }, { "salePrice", 500 + i % 50 },
            { "currency", "XAF" }, { "currentStock", 1'000'000 }, { "active", true },
            { "category", kCategories.at(i % kCategories.size()) }, { "barcode", barcode(i) } });
    return products;
}

Shop boutique()
{
    Shop shop = boutiqueDeTest();
    shop.organizationId = "org-1";
    return shop;
}

void BM_ScanToCartWith100000Products(benchmark::State& state)
{
    TemporaryDatabase db;
    TestContainer t;
    t.signIn();
    connaitreLesBoutiques(db.open(), { "shop-1" });
    t.server.on("GET", "/api/shops/shop-1/products", FakeResponse::json(catalogue()));
    t.server.on("GET", "/api/shops/shop-1/product-variants", FakeResponse::json(QJsonArray {}));
    t.server.on("GET", "/api/shops/shop-1/stock/batches", FakeResponse::json(QJsonArray {}));
    ScreenHarness harness(QSize(1280, 720), t.clock);
    harness.show(new QLabel(QStringLiteral("Accueil")));
    auto* screen = new NewSaleScreen(t.container, boutique());
    QSignalSpy loaded(screen, &NewSaleScreen::productsLoaded);
    harness.navigator()->push(screen);
    if (!loaded.wait(600'000)) {
        state.SkipWithError("the catalogue did not load");
        return;
    }
    harness.settle();
    auto* search = harness.find<QLineEdit>(QStringLiteral("recherche-produit"));
    search->setFocus();

    QList<double> samples;
    int scan = 0;
    for (auto _ : state) {
        const QString code = barcode((scan++ % kScanned) * 4999);
        const auto units = [screen] {
            double sum = 0;
            for (const CartLine& line : screen->cart())
                sum += line.quantity;
            return sum;
        };
        const double before = units();
        for (const QChar c : code) {
            QTest::keyClick(search, c.toLatin1());
            t.clock.advance(10);
        }
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(search, Qt::Key_Return);
        harness.window()->repaint();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000.0);
        samples.append(ms);
        if (units() != before + 1)
            state.SkipWithError("the scan did not add one unit");
        // The count of additions and the frequent chips settle between scans, as between customers' items.
        t.clock.advance(NewSaleScreen::confirmationMs);
        for (int i = 0; i < 5; ++i)
            QTest::qWait(2);
    }
    std::sort(samples.begin(), samples.end());
    state.counters["products"] = kProducts;
    state.counters["median_ms"] = samples.at(samples.size() / 2);
    budget::atMost(state, "p95_ms", samples.at(qsizetype(double(samples.size() - 1) * 0.95)), 30);
    state.SetLabel("counter, 100,000 products: scan to cart");
}
BENCHMARK(BM_ScanToCartWith100000Products)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);

// 100,000 products, a fifth of them with two variants (40,000), already on the device and read from the
// server a moment ago. Each opening is a new counter; the first is the first of the run.
void BM_OpenCounterWith100000Products(benchmark::State& state)
{
    TemporaryDatabase db;
    TestContainer t;
    t.signIn();
    connaitreLesBoutiques(db.open(), { "shop-1" });
    QJsonArray variants;
    for (int i = 0; i < kProducts; i += 5) {
        for (const char* size : { "M", "L" })
            variants.append(QJsonObject { { "id", QStringLiteral("v%1-%2").arg(i).arg(size) },
                { "productId", QStringLiteral("p%1").arg(i) }, { "axis1Value", size }, { "salePrice", 500 },
                { "currency", "XAF" }, { "currentStock", 3 },
                { "barcode", QStringLiteral("61%1%2").arg(i, 10, 10, QLatin1Char('0')).arg(size) } });
    }
    t.server.on("GET", "/api/shops/shop-1/products", FakeResponse::json(catalogue()));
    t.server.on("GET", "/api/shops/shop-1/product-variants", FakeResponse::json(variants));
    t.server.on("GET", "/api/shops/shop-1/stock/batches", FakeResponse::json(QJsonArray {}));
    await(t.container.read(catalogRepositoryProvider).refreshFromBackend("shop-1"));
    ScreenHarness harness(QSize(1280, 720), t.clock);
    harness.show(new QLabel(QStringLiteral("Accueil")));

    QList<double> samples;
    int opening = 0;
    for (auto _ : state) {
        const QString code = barcode((opening++ % kScanned) * 4999);
        QElapsedTimer timer;
        timer.start();
        auto* screen = new NewSaleScreen(t.container, boutique());
        harness.navigator()->push(screen);
        while (screen->isLoading())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        harness.window()->repaint();
        auto* search = harness.find<QLineEdit>(QStringLiteral("recherche-produit"));
        search->setFocus();
        for (const QChar c : code) {
            QTest::keyClick(search, c.toLatin1());
            t.clock.advance(10);
        }
        QTest::keyClick(search, Qt::Key_Return);
        while (screen->cart().isEmpty() && timer.elapsed() < 600'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000.0);
        samples.append(ms);
        if (screen->cart().isEmpty())
            state.SkipWithError("the first scan did not reach the cart");
        harness.navigator()->pop();
        harness.settle();
    }
    state.counters["products"] = kProducts;
    state.counters["variants"] = double(variants.size());
    budget::atMost(state, "first_ms", samples.first(), 1500);
    std::sort(samples.begin(), samples.end());
    state.counters["median_ms"] = samples.at(samples.size() / 2);
    budget::atMost(state, "max_ms", samples.last(), 1500);
    state.SetLabel("counter opened on 100,000 products until a first scan lands in the cart");
}
BENCHMARK(BM_OpenCounterWith100000Products)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return budget::runScreenBenchmarks(argc, argv);
}
