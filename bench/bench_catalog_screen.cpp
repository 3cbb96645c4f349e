// The catalogue screen over 100,000 local products with accented names (bench/kit/realistic_catalogue.h) and
// 20 sales not sent yet, offline, in-process on the offscreen platform:
//   - a keystroke in its search at a person's pace, from the key to the list filtered (the screen's own search)
//     and the window drawn again. Budget (bench/budget.h): 16 ms (one frame) at the 95th percentile;
//   - the list just opened, its scroll bar's thumb dragged to the end, then to the middle, as a mouse does: the
//     longest of those events from its sending to the window drawn (budget: 50 ms), and the memory resident after
//     the drags against before them (budget: 20 MB more).
#include "boutique_de_test.h"
#include "budget.h"
#include "core/sync/sync_queue_service.h"
#include "event_loop_waits.h"
#include "features/catalog/presentation/catalog_screen.h"
#include "keystroke_search.h"
#include "list_drag.h"
#include "realistic_catalogue.h"
#include "screen_test.h"
#include "shared/widgets/liste_en_colonnes.h"
#include "shared/widgets/navigator.h"
#include "temporary_database.h"
#include "test_container.h"
#include "test_tasks.h"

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

struct CatalogueScreenOnDevice : realistic::CatalogueOnDevice
{
    CatalogScreen* screen = nullptr;

    CatalogueScreenOnDevice() : CatalogueOnDevice(kProducts)
    {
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
};

void BM_KeystrokeAtCatalogue(benchmark::State& state)
{
    CatalogueScreenOnDevice c;
    const QHash<QString, qsizetype> expected = realistic::expectedFinds(c.t.container);
    QLineEdit* search = c.screen->searchField();
    search->setFocus();

    // From the key to the list filtered and drawn.
    const auto watchKey = [&]() -> std::function<bool()> {
        auto applied = std::make_shared<QSignalSpy>(c.screen, &CatalogScreen::filtreApplique);
        return [applied] { return runUntil([&] { return !applied->isEmpty(); }, 60'000); };
    };
    realistic::benchKeystrokes(state,
        { search, c.harness->window(), c.t.clock, kTypingGapMs, [&] { return c.screen->shownCount(); }, watchKey },
        expected, realistic::sellableCount(kProducts), QStringLiteral("listed"),
        "catalogue screen, 100,000 products: a keystroke in the search, filtered and drawn");
}
BENCHMARK(BM_KeystrokeAtCatalogue)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ThumbDraggedAtCatalogue(benchmark::State& state)
{
    thumb::Costs costs;
    for (auto _ : state) {
        CatalogueScreenOnDevice c;
        auto* list = c.screen->findChild<ListeEnColonnes*>(QStringLiteral("liste-produits"));
        if (!list || list->itemCount() != realistic::sellableCount(kProducts)) {
            state.SkipWithError("the catalogue does not list every product");
            return;
        }
        if (const QString fault = thumb::dragToTheEndThenTheMiddle(list, c.harness->window(), costs);
            !fault.isEmpty()) {
            state.SkipWithError(fault.toStdString().c_str());
            return;
        }
    }
    state.SetLabel("catalogue screen, 100,000 products: the scroll bar's thumb dragged to the end, then the middle");
    thumb::judge(state, costs);
}
BENCHMARK(BM_ThumbDraggedAtCatalogue)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return budget::runScreenBenchmarks(argc, argv);
}
