// The stock overview over a catalogue of 20,000 products kept on the device (offline, so that the estimate
// from the device's copy answers): the screen shown until its first rows, then one search keystroke until the
// list is redrawn. Budget: the first rows (about 7,300 products low in stock) within 300 ms, a keystroke within
// 30 ms at the 95th percentile.
#include "budget.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/catalog/data/catalog_repository.h"
#include "features/inventory/presentation/stock_overview_screen.h"
#include "temporary_database.h"
#include "test_container.h"
#include "test_tasks.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QSignalSpy>
#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

constexpr int kProduits = 20'000;

struct Boutique
{
    TemporaryDatabase database;
    std::unique_ptr<TestContainer> t;
    Shop shop;

    Boutique()
    {
        database.open();
        t = std::make_unique<TestContainer>(false);
        shop.id = QStringLiteral("shop-1");
        shop.organizationId = QStringLiteral("org-1");
        shop.currency = QStringLiteral("XAF");
        QList<Product> products;
        products.reserve(kProduits);
        for (int i = 0; i < kProduits; ++i) {
            Product p;
            p.id = QStringLiteral("p%1").arg(i);
            p.shopId = shop.id;
            p.name = QStringLiteral("Produit %1 %2").arg(i % 2 ? "Savon" : "Riz").arg(i);
            p.currency = QStringLiteral("XAF");
            p.category = QStringLiteral("Rayon %1").arg(i % 30);
            p.currentStock = i % 11;
            p.minStock = 3;
            products.append(p);
        }
        await(t->container.read(catalogRepositoryProvider).applyRemoteProducts(shop.id, products));
    }
};

void BM_PremieresLignes(benchmark::State& state)
{
    Boutique b;
    state.SetLabel("stock overview over 20,000 products: first rows");
    QList<double> ms;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto screen = std::make_unique<StockOverviewScreen>(b.t->container, b.shop);
        screen->resize(1280, 720);
        screen->show();
        QElapsedTimer limit;
        limit.start();
        while ((screen->isLoading() || screen->produitsAffiches().isEmpty()) && limit.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        benchmark::DoNotOptimize(screen->grab());
        ms.append(double(timer.nsecsElapsed()) / 1e6);
        state.counters["rows"] = double(screen->produitsAffiches().size());
        // What is left of the load goes before the next screen reads the same database.
        state.PauseTiming();
        QSignalSpy loaded(screen.get(), &StockOverviewScreen::chargementTermine);
        if (screen->isLoading() || loaded.isEmpty())
            loaded.wait(10000);
        state.ResumeTiming();
    }
    std::sort(ms.begin(), ms.end());
    budget::atMost(state, "median_ms", ms.at(ms.size() / 2), 300);
}
BENCHMARK(BM_PremieresLignes)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the first rows wait for: the device's copy of the catalogue read once.
void BM_LectureDuCatalogue(benchmark::State& state)
{
    Boutique b;
    CatalogRepository& catalog = b.t->container.read(catalogRepositoryProvider);
    for (auto _ : state)
        benchmark::DoNotOptimize(await(catalog.localProducts(b.shop.id)));
}
BENCHMARK(BM_LectureDuCatalogue)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ToucheDeRecherche(benchmark::State& state)
{
    Boutique b;
    state.SetLabel("stock overview over 20,000 products: a search keystroke");
    StockOverviewScreen screen(b.t->container, b.shop);
    screen.resize(1280, 720);
    QSignalSpy loaded(&screen, &StockOverviewScreen::chargementTermine);
    screen.show();
    loaded.wait(10000);
    screen.choisirFiltre(StockOverviewScreen::FiltreStock::tous);
    QCoreApplication::processEvents();
    const QStringList texts { QStringLiteral("s"), QStringLiteral("sa"), QStringLiteral("sav"), QStringLiteral("savo"),
        QStringLiteral("savon 1"), QString() };
    QList<double> ms;
    int i = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        screen.searchField()->setText(texts.at(i++ % texts.size()));
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(screen.grab());
        ms.append(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    budget::atMost(state, "p95_ms", ms.at(qsizetype(double(ms.size() - 1) * 0.95)), 30);
}
BENCHMARK(BM_ToucheDeRecherche)->Iterations(60)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return budget::runScreenBenchmarks(argc, argv);
}
