// The catalogue screen over 100,000 local products with accented names (bench/kit/realistic_catalogue.h) and
// 20 sales not sent yet, offline, in-process on the offscreen platform: a keystroke in its search at a
// person's pace, from the key to the list filtered (the screen's own search) and the window drawn again.
// Budget (bench/budget.h): 16 ms (one frame) at the 95th percentile.
#include "boutique_de_test.h"
#include "budget.h"
#include "core/sync/sync_queue_service.h"
#include "event_loop_waits.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/catalog/data/catalog_repository.h"
#include "features/catalog/presentation/catalog_screen.h"
#include "realistic_catalogue.h"
#include "screen_test.h"
#include "shared/widgets/navigator.h"
#include "temporary_database.h"
#include "test_container.h"
#include "test_tasks.h"

#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

namespace {

constexpr int kProducts = 100'000;
constexpr int kTypingGapMs = 180;

struct CatalogueOnDevice
{
    TemporaryDatabase db;
    TestContainer t { false };
    std::unique_ptr<ScreenHarness> harness;
    CatalogScreen* screen = nullptr;

    CatalogueOnDevice()
    {
        db.open();
        t.signIn();
        realistic::storeOnDevice(t.container, kProducts);
        SyncQueueService queue(db.helper());
        for (int i = 0; i < 20; ++i)
            await(queue.enqueue("SALE_CREATED",
                QJsonObject { { "items",
                    QJsonArray { QJsonObject { { "productId", realistic::id(i * 4'817) }, { "quantity", 1 } } } } },
                realistic::kShopId));
        harness = std::make_unique<ScreenHarness>(QSize(1280, 720), t.clock);
        harness->show(new QLabel(QStringLiteral("Accueil")));
        screen = new CatalogScreen(t.container, boutiqueDeLOrganisation());
        QSignalSpy loaded(screen, &CatalogScreen::chargementTermine);
        harness->navigator()->push(screen);
        runUntil([&] { return !loaded.isEmpty(); });
        runFor(300);
    }
    ~CatalogueOnDevice() { harness.reset(); }
};

void BM_KeystrokeAtCatalogue(benchmark::State& state)
{
    CatalogueOnDevice c;
    CatalogRepository& catalog = c.t.container.read(catalogRepositoryProvider);
    QHash<QString, qsizetype> expected;
    for (const QString& text : realistic::typedSearches())
        expected.insert(text, await(catalog.findLocalProducts(realistic::kShopId, false, text)).size());
    QLineEdit* search = c.screen->searchField();
    search->setFocus();

    QList<double> samples;
    // From the key to the list filtered and drawn; false when the screen never applied the search.
    const auto timed = [&](const std::function<void()>& key) {
        QSignalSpy applied(c.screen, &CatalogScreen::filtreApplique);
        QElapsedTimer timer;
        timer.start();
        key();
        if (!runUntil([&] { return !applied.isEmpty(); }, 60'000))
            return false;
        drawNow(c.harness->window());
        samples.append(double(timer.nsecsElapsed()) / 1e6);
        return true;
    };
    for (auto _ : state) {
        for (const QString& text : realistic::typedSearches()) {
            for (const QChar key : text) {
                if (!timed([&] { typeKey(search, key, c.t.clock, kTypingGapMs); })) {
                    state.SkipWithError("the catalogue did not apply a keystroke");
                    return;
                }
            }
            const qsizetype shown = c.screen->shownProducts().size();
            if (shown != expected.value(text)) {
                state.SkipWithError(QStringLiteral("\"%1\": %2 products listed, %3 expected")
                                        .arg(text)
                                        .arg(shown)
                                        .arg(expected.value(text))
                                        .toStdString()
                                        .c_str());
                return;
            }
            search->selectAll();
            if (!timed([&] {
                    QTest::keyClick(search, Qt::Key_Backspace);
                    c.t.clock.advance(kTypingGapMs);
                })
                || c.screen->shownProducts().size() != kProducts) {
                state.SkipWithError("the emptied search does not list every product");
                return;
            }
        }
    }
    state.counters["keystrokes"] = double(samples.size());
    state.counters["median_ms"] = percentile(samples, 0.5);
    state.counters["max_ms"] = percentile(samples, 1);
    budget::atMost(state, "p95_ms", percentile(samples, 0.95), 16);
    state.SetLabel("catalogue screen, 100,000 products: a keystroke in the search, filtered and drawn");
}
BENCHMARK(BM_KeystrokeAtCatalogue)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return budget::runScreenBenchmarks(argc, argv);
}
