// Counting by scan over 50,000 products: the first scan (the code index built on it) and then scan to
// feedback, each scan handled and the screen redrawn. Budget: 300 ms for the first scan, 30 ms at the 95th
// percentile after it.
#include "budget.h"
#include "features/catalog/domain/rayons.h"
#include "features/inventory/presentation/comptage_par_scan_screen.h"
#include "temporary_database.h"
#include "test_container.h"

#include <QElapsedTimer>
#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

// Builds a catalogue of 50,000 generated products and times how long the counting screen takes to
// handle a scanned code and run the events it leaves pending. One benchmark makes a new screen for
// each sample and keeps the worst time; the other keeps one screen through 600 scans and takes the
// 95th percentile. Both use the same code function for the products and for the scans, so each
// product code scanned exists in the catalogue.
constexpr int kProduits = 50'000;
constexpr int kRayons = 40;

QString code(int i)
{
    // The LL literal keeps the sum in 64 bits; each index gives a distinct 13-digit code, so
    // code(3) is 2000000000003.
    return QString::number(2'000'000'000'000LL + i);
}

QList<Product> catalogue()
{
    QList<Product> out;
    out.reserve(kProduits);
    for (int i = 0; i < kProduits; ++i) {
        Product p;
        p.id = QStringLiteral("p%1").arg(i);
        p.shopId = QStringLiteral("shop-1");
        p.name = QStringLiteral("Produit numéro %1").arg(i);
        p.currency = QStringLiteral("XAF");
        // Rayons repeat every 40 products, 1,250 in each: indices 3, 43 and 83 all fall in Rayon
        // 3.
        p.category = QStringLiteral("Rayon %1").arg(i % kRayons);
        p.currentStock = i % 7;
        p.barcode = code(i);
        out.append(p);
    }
    return out;
}

Shop boutique()
{
    Shop shop;
    shop.id = QStringLiteral("shop-1");
    shop.currency = QStringLiteral("XAF");
    return shop;
}

void BM_PremierScan(benchmark::State& state)
{
    TemporaryDatabase database;
    database.open();
    TestContainer t(false);
    const QList<Product> products = catalogue();
    state.SetLabel("counting by scan over 50,000 products: first scan");
    double worst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A new screen per iteration keeps an earlier scan's work on the screen from shortening
        // this one; building and first showing it stay outside the measurement.
        auto screen = std::make_unique<ComptageParScanScreen>(
            t.container, boutique(), products, QList<ProductVariant> {}, QStringLiteral("Rayon 3"));
        screen->resize(1280, 720);
        screen->show();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        screen->lireCode(code(3));
        // Runs inside the timed span so that the events the scan posted count too.
        QCoreApplication::processEvents();
        worst = std::max(worst, double(timer.nsecsElapsed()) / 1e6);
    }
    budget::atMost(state, "worst_ms", worst, 300);
}
BENCHMARK(BM_PremierScan)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScanSuivant(benchmark::State& state)
{
    TemporaryDatabase database;
    database.open();
    TestContainer t(false);
    ComptageParScanScreen screen(t.container, boutique(), catalogue(), {}, QStringLiteral("Rayon 3"));
    screen.resize(1280, 720);
    screen.show();
    // Read before any clock starts, so its cost stays out of the samples.
    screen.lireCode(encoderCodeDeRayon("shop-1", "Rayon 7"));
    QCoreApplication::processEvents();
    state.SetLabel("counting by scan over 50,000 products: next scan");
    QList<double> ms;
    int i = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // The rayon's articles, some of them again: about 300 products scanned by the end.
        screen.lireCode(code((i % 300) * kRayons + 3));
        QCoreApplication::processEvents();
        ms.append(double(timer.nsecsElapsed()) / 1e6);
        ++i;
    }
    std::sort(ms.begin(), ms.end());
    // Needs the sorted list and at least one sample: with 600, 599 * 0.95 = 569.05 truncates to
    // index 569, leaving 30 slower scans above it.
    const double p95 = ms.at(qsizetype(double(ms.size() - 1) * 0.95));
    budget::atMost(state, "p95_ms", p95, 30);
    state.counters["scanned"] = double(screen.comptage().scannes().size());
}
BENCHMARK(BM_ScanSuivant)->Iterations(600)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return budget::runScreenBenchmarks(argc, argv);
}
