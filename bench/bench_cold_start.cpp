// A shop opening the application in the morning: a fresh process over a device database holding 100,000
// products with accented names (40,000 variants), offline, nothing of it read before. The clock starts when the
// process is launched (this program runs itself again, with --cold), and stops at the counter drawn with its
// products, at the first scan in the cart, or at the catalogue screen drawn with its list. The memory the
// process needed, at its peak (VmHWM), with the counter open after a scan, a sale and the reloads that follow.
// Budgets (bench/budget.h): the counter drawn 1 s, the first scan in the cart 1.5 s, the catalogue drawn 1 s
// (medians of fresh processes); 200 MB of resident memory at the counter, peak included.
#include "boutique_de_test.h"
#include "budget.h"
#include "core/local_db/database_helper.h"
#include "core/providers/core_providers.h"
#include "design/app_theme.h"
#include "event_loop_waits.h"
#include "features/catalog/presentation/catalog_screen.h"
#include "features/sales/presentation/counter_product_grid.h"
#include "features/sales/presentation/new_sale_screen.h"
#include "features/sales/presentation/receipt_screen.h"
#include "realistic_catalogue.h"
#include "screen_test.h"
#include "shared/widgets/navigator.h"
#include "temporary_database.h"
#include "test_container.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

constexpr int kProducts = 100'000;
// The product the first scan reads: one in the middle of the catalogue.
constexpr int kScanned = 54'321;

qint64 monotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A line of /proc/self/status ("VmHWM", "VmRSS"), in MB.
double statusMb(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(QByteArray(field + ':')))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

// In the fresh process: what it measures, written on its standard output as one JSON object.
class ColdProcess
{
public:
    ColdProcess(const QString& folder, qint64 launchedAtNs) : m_helper(folder), m_launchedAtNs(launchedAtNs)
    {
        DatabaseHelper::setShared(&m_helper);
        t = std::make_unique<TestContainer>(false);
        t->signIn();
        harness = std::make_unique<ScreenHarness>(QSize(1280, 720), t->clock);
    }
    ~ColdProcess()
    {
        harness.reset();
        t.reset();
        DatabaseHelper::setShared(nullptr);
    }

    double sinceLaunchMs() const { return double(monotonicNs() - m_launchedAtNs) / 1e6; }

    // The counter until drawn with its products, then a scanner's burst until the product is in the cart;
    // with `sale`, that product sold in cash, the reloads after it and a sync tick.
    QJsonObject counter(bool sale)
    {
        QJsonObject out;
        auto* screen = new NewSaleScreen(t->container, boutiqueDeLOrganisation());
        harness->show(screen);
        const auto grid = [this] { return harness->find<CounterProductGrid>(QStringLiteral("product-list")); };
        if (!runUntil([&] { return !screen->isLoading() && grid() && grid()->itemCount() > 0; }))
            return { { "error", "the counter never showed its products" } };
        drawNow(harness->window());
        out["drawn_ms"] = sinceLaunchMs();
        out["rows"] = grid()->itemCount();
        out["tiles"] = grid()->builtCount();

        auto* search = harness->find<QLineEdit>(QStringLiteral("recherche-produit"));
        search->setFocus();
        for (const QChar c : realistic::barcode(kScanned))
            typeKey(search, c); // a scanner's keys come together
        QTest::keyClick(search, Qt::Key_Return);
        if (!runUntil([&] { return !screen->cart().isEmpty(); }))
            return { { "error", "the first scan never reached the cart" } };
        out["scan_ms"] = sinceLaunchMs();
        out["scanned"] = screen->cart().first().productId == realistic::id(kScanned);
        out["peak_at_scan_mb"] = statusMb("VmHWM");
        if (!sale)
            return out;

        QSignalSpy loaded(screen, &NewSaleScreen::productsLoaded);
        if (!harness->click(QStringLiteral("passer-au-paiement"))
            || !runUntil([&] { return harness->find(QStringLiteral("paiement-confirmer")) != nullptr; })
            || !harness->click(QStringLiteral("paiement-confirmer"))
            || !runUntil([&] { return qobject_cast<ReceiptScreen*>(harness->navigator()->top()) != nullptr; }))
            return { { "error", "the sale was not recorded" } };
        harness->navigator()->pop();
        if (!runUntil([&] { return loaded.size() >= 2 && screen->cart().isEmpty(); }))
            return { { "error", "the counter did not reload after the sale" } };
        runFor(500);
        prevenirLesEcrans(t->container);
        if (!runUntil([&] { return loaded.size() >= 3; }))
            return { { "error", "the counter did not reload after a sync tick" } };
        runFor(500);
        out["peak_mb"] = statusMb("VmHWM");
        out["resident_mb"] = statusMb("VmRSS");
        return out;
    }

    // The catalogue screen until drawn with its list.
    QJsonObject catalogue()
    {
        QJsonObject out;
        auto* screen = new CatalogScreen(t->container, boutiqueDeLOrganisation());
        harness->show(screen);
        if (!runUntil([&] { return !screen->isLoading() && harness->find(QStringLiteral("liste-produits")); }))
            return { { "error", "the catalogue never showed its list" } };
        drawNow(harness->window());
        out["drawn_ms"] = sinceLaunchMs();
        out["rows"] = int(screen->shownProducts().size());
        QSignalSpy done(screen, &CatalogScreen::chargementTermine);
        runUntil([&] { return !done.isEmpty(); });
        runFor(500);
        out["peak_mb"] = statusMb("VmHWM");
        return out;
    }

private:
    DatabaseHelper m_helper;
    qint64 m_launchedAtNs;
    std::unique_ptr<TestContainer> t;
    std::unique_ptr<ScreenHarness> harness;
};

// argv: --cold <counter|sale|catalogue> <database folder> <launch instant, monotonic ns>
int runColdProcess(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppTheme::install(app);
    const QString what = QString::fromUtf8(argv[2]);
    QJsonObject out;
    {
        ColdProcess process(QString::fromUtf8(argv[3]), QByteArray(argv[4]).toLongLong());
        out = what == QLatin1String("catalogue") ? process.catalogue() : process.counter(what == QLatin1String("sale"));
        fprintf(stdout, "%s\n", QJsonDocument(out).toJson(QJsonDocument::Compact).constData());
        fflush(stdout);
    }
    return out.contains("error") ? 1 : 0;
}

// The device database the fresh processes open: written once, then closed.
class ShopOnDisk
{
public:
    ShopOnDisk()
    {
        database.open();
        {
            TestContainer t(false);
            realistic::storeOnDevice(t.container, kProducts);
        }
        database.restart();
    }
    TemporaryDatabase database;
};
std::unique_ptr<ShopOnDisk> g_shop;

// A fresh process of this program measuring `what`; its figures, or an "error".
QJsonObject launch(const QString& what)
{
    if (!g_shop)
        g_shop = std::make_unique<ShopOnDisk>();
    QProcess process;
    const qint64 launched = monotonicNs();
    process.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--cold"), what, g_shop->database.folder(), QString::number(launched) });
    if (!process.waitForFinished(600'000)) {
        process.kill();
        process.waitForFinished();
        return { { "error", "the fresh process did not end" } };
    }
    const QList<QByteArray> lines = process.readAllStandardOutput().trimmed().split('\n');
    const QJsonObject out = QJsonDocument::fromJson(lines.last()).object();
    if (out.isEmpty())
        return { { "error",
            QString::fromUtf8("no figures from the fresh process: " + process.readAllStandardError()) } };
    return out;
}

// The figures of a fresh process measuring the counter; none (the benchmark skipped) when it failed or did
// not show every product and add the scanned one.
std::optional<QJsonObject> counterFigures(benchmark::State& state, const QString& what)
{
    const QJsonObject out = launch(what);
    if (out.contains("error"))
        state.SkipWithError(out.value("error").toString().toStdString().c_str());
    else if (out.value("rows").toInt() != kProducts || !out.value("scanned").toBool())
        state.SkipWithError("the counter did not show every product or did not add the scanned one");
    else
        return out;
    return std::nullopt;
}

double median(QList<double> samples)
{
    return percentile(std::move(samples), 0.5);
}

void BM_ColdStartToCounter(benchmark::State& state)
{
    QList<double> drawn, scanned;
    for (auto _ : state) {
        const std::optional<QJsonObject> out = counterFigures(state, QStringLiteral("counter"));
        if (!out)
            return;
        drawn.append(out->value("drawn_ms").toDouble());
        scanned.append(out->value("scan_ms").toDouble());
        state.SetIterationTime(scanned.last() / 1000.0);
    }
    state.counters["products"] = kProducts;
    budget::atMost(state, "drawn_ms", median(drawn), 1000);
    budget::atMost(state, "first_scan_ms", median(scanned), 1500);
    state.counters["drawn_max_ms"] = *std::max_element(drawn.begin(), drawn.end());
    state.counters["first_scan_max_ms"] = *std::max_element(scanned.begin(), scanned.end());
    state.SetLabel("cold start, 100,000 products offline: counter drawn, first scan in the cart");
}
BENCHMARK(BM_ColdStartToCounter)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ColdStartToCatalogue(benchmark::State& state)
{
    QList<double> drawn;
    double peak = 0;
    for (auto _ : state) {
        const QJsonObject out = launch(QStringLiteral("catalogue"));
        if (out.contains("error")) {
            state.SkipWithError(out.value("error").toString().toStdString().c_str());
            return;
        }
        if (out.value("rows").toInt() != kProducts) {
            state.SkipWithError("the catalogue did not list every product");
            return;
        }
        drawn.append(out.value("drawn_ms").toDouble());
        peak = std::max(peak, out.value("peak_mb").toDouble());
        state.SetIterationTime(drawn.last() / 1000.0);
    }
    budget::atMost(state, "drawn_ms", median(drawn), 1000);
    state.counters["peak_mb"] = peak;
    state.SetLabel("cold start, 100,000 products offline: catalogue screen drawn");
}
BENCHMARK(BM_ColdStartToCatalogue)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ResidentMemoryAtCounter(benchmark::State& state)
{
    for (auto _ : state) {
        const std::optional<QJsonObject> out = counterFigures(state, QStringLiteral("sale"));
        if (!out)
            return;
        budget::atMost(state, "peak_mb", out->value("peak_mb").toDouble(), 200);
        state.counters["resident_mb"] = out->value("resident_mb").toDouble();
        state.counters["peak_at_first_scan_mb"] = out->value("peak_at_scan_mb").toDouble();
        state.SetIterationTime(out->value("scan_ms").toDouble() / 1000.0);
    }
    state.SetLabel("memory, counter on 100,000 products after a scan, a sale and a sync tick (peak)");
}
BENCHMARK(BM_ResidentMemoryAtCounter)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && QByteArray(argv[1]) == "--cold")
        return runColdProcess(argc, argv);
    QCoreApplication app(argc, argv);
    const int status = budget::runAll(argc, argv);
    g_shop.reset();
    return status;
}
