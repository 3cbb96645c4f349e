// The price labels screen over a shop's 1,000 products with their barcodes, on the real clock:
//   - a tap on a line's « + », from the click to the window drawn again (budget: 16 ms, a frame);
//   - the list scrolled through a page at a time, each step to the window drawn, then a tap at its end
//     (budget: 16 ms each);
//   - the list just opened, its scroll bar's thumb dragged to the end, then to the middle, as a mouse does: the
//     longest of those events to the window drawn (budget: 50 ms), and the memory resident after them against
//     before (budget: 20 MB more);
//   - « Créer les étiquettes » with every product chosen: the interface thread's longest stall until the PDF is
//     offered, watched by a timer every millisecond (budget: 1,000 ms).
#include "boutique_de_test.h"
#include "budget.h"
#include "core/local_db/database_helper.h"
#include "core/local_db/local_database.h"
#include "core/pdf/polices_facture.h"
#include "event_loop_waits.h"
#include "features/catalog/presentation/etiquettes_screen.h"
#include "list_drag.h"
#include "shared/widgets/liste_en_colonnes.h"
#include "signed_in_screen_fixture.h"
#include "test_tasks.h"
#include "veille.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kProducts = 1000;

struct LabelsShop
{
    SignedInScreenFixture f { true, QStringLiteral("OWNER"), QSize(1280, 720) };
    EtiquettesScreen* screen = nullptr;
    bool offered = false;

    LabelsShop()
    {
        f.harness.show(new QLabel(QStringLiteral("Catalogue")));
        LocalDatabase* local = await(f.database.helper().database());
        await(local->transaction([](SqlExecutor& sql) {
            for (int i = 0; i < kProducts; ++i) {
                const QString id = QStringLiteral("p%1").arg(i, 4, 10, QChar('0'));
                sql.insert(QStringLiteral("products"),
                    { { QStringLiteral("id"), id }, { QStringLiteral("shop_id"), QStringLiteral("s1") },
                        { QStringLiteral("name"), QStringLiteral("Savon de Marseille n°%1").arg(i) },
                        { QStringLiteral("sale_price"), 500 + i },
                        { QStringLiteral("currency"), QStringLiteral("XOF") },
                        { QStringLiteral("current_stock"), 3 + i % 20 },
                        { QStringLiteral("category"), QStringLiteral("Hygiène") },
                        { QStringLiteral("barcode"), QStringLiteral("600123%1").arg(400000 + i) } });
            }
        }));
        RoutinesDocument routines;
        routines.imprimer = [](QByteArray, QString) -> QCoro::Task<PdfPrintResult> {
            co_return PdfPrintResult { true, {} };
        };
        routines.partager = [](QByteArray, QString, QString, QString) -> QCoro::Task<QString> { co_return QString(); };
        routines.enregistrer = [](QByteArray, QString, QString, QString) -> QCoro::Task<std::optional<QString>> {
            co_return std::nullopt;
        };
        routines.polices = []() -> const PolicesDocument& { return policesFacture(); };
        screen = new EtiquettesScreen(f.t.container,
            boutiqueNommee(QStringLiteral("s1"), QStringLiteral("Akwa"), QStringLiteral("XOF")), routines);
        QObject::connect(screen, &EtiquettesScreen::pdfPropose, screen, [this] { offered = true; });
        const bool loaded = f.pushKeepingResult(screen, &EtiquettesScreen::charge);
        runFor(200);
        if (!loaded)
            screen = nullptr;
    }
};

// The widget of that name the screen shows now (a redrawn part leaves its old widgets hidden until deleted).
QWidget* shownChild(QWidget* screen, const QString& name)
{
    for (QWidget* child : screen->findChildren<QWidget*>(name)) {
        if (child->isVisible())
            return child;
    }
    return nullptr;
}

void BM_TapOnALine(benchmark::State& state)
{
    LabelsShop shop;
    if (!shop.screen) {
        state.SkipWithError("the labels screen never loaded");
        return;
    }
    QList<double> taps;
    int tapped = 0;
    for (auto _ : state) {
        // One of the first lines shown, in turn.
        QList<QToolButton*> shown = shop.screen->findChildren<QToolButton*>(QRegularExpression("^plus-"));
        shown.removeIf([](QToolButton* button) { return !button->isVisible(); });
        std::sort(shown.begin(), shown.end(),
            [](QToolButton* a, QToolButton* b) { return a->objectName() < b->objectName(); });
        QToolButton* plus = shown.isEmpty() ? nullptr : shown.at(tapped % std::min<qsizetype>(shown.size(), 10));
        if (!plus) {
            state.SkipWithError("no line to tap");
            return;
        }
        QElapsedTimer clock;
        clock.start();
        plus->click();
        drawNow(shop.screen->window());
        taps.append(double(clock.nsecsElapsed()) / 1e6);
        ++tapped;
        runFor(20);
    }
    if (shop.screen->total() != tapped) {
        state.SkipWithError("a tap was not counted");
        return;
    }
    state.SetLabel("labels, 1,000 products: a tap on « + », to the window drawn");
    state.counters["median_ms"] = percentile(taps, 0.5);
    budget::atMost(state, "tap_drawn_max_ms", percentile(taps, 1), 16);
}
BENCHMARK(BM_TapOnALine)->Iterations(30)->Unit(benchmark::kMillisecond)->UseRealTime();

// The list scrolled through to its end a page at a time, each step to the window drawn; then a tap on « + »
// of a line at the end, to the window drawn. Budget: 16 ms each.
void BM_ScrollThroughThenTap(benchmark::State& state)
{
    double stepMs = 0;
    double tapMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        LabelsShop shop;
        if (!shop.screen) {
            state.SkipWithError("the labels screen never loaded");
            return;
        }
        auto* list = qobject_cast<QAbstractScrollArea*>(shownChild(shop.screen, QStringLiteral("etiquettesListe")));
        if (!list) {
            state.SkipWithError("no list of lines");
            return;
        }
        state.ResumeTiming();
        QScrollBar* bar = list->verticalScrollBar();
        const QString last = QStringLiteral("plus-p%1").arg(kProducts - 1, 4, 10, QChar('0'));
        for (int steps = 0; !shownChild(shop.screen, last) || bar->value() < bar->maximum(); ++steps) {
            if (steps > 5000) {
                state.SkipWithError("the end of the list was never reached");
                return;
            }
            QElapsedTimer step;
            step.start();
            bar->setValue(bar->value() + bar->pageStep());
            QCoreApplication::processEvents();
            drawNow(shop.screen->window());
            stepMs = std::max(stepMs, double(step.nsecsElapsed()) / 1e6);
        }
        auto* plus = qobject_cast<QToolButton*>(shownChild(shop.screen, last));
        QElapsedTimer clock;
        clock.start();
        plus->click();
        drawNow(shop.screen->window());
        tapMs = std::max(tapMs, double(clock.nsecsElapsed()) / 1e6);
        if (shop.screen->total() != 1) {
            state.SkipWithError("the tap was not counted");
            return;
        }
    }
    state.SetLabel("labels, 1,000 products: scrolled through a page at a time, then a tap on « + » at the end");
    budget::atMost(state, "scroll_step_drawn_max_ms", stepMs, 16);
    budget::atMost(state, "tap_after_scrolling_drawn_max_ms", tapMs, 16);
}
BENCHMARK(BM_ScrollThroughThenTap)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ThumbDragged(benchmark::State& state)
{
    thumb::Costs costs;
    for (auto _ : state) {
        LabelsShop shop;
        auto* list = shop.screen
            ? qobject_cast<ListeEnColonnes*>(shownChild(shop.screen, QStringLiteral("etiquettesListe")))
            : nullptr;
        if (!list || list->itemCount() != kProducts) {
            state.SkipWithError("the labels screen does not list every product");
            return;
        }
        if (const QString fault = thumb::dragToTheEndThenTheMiddle(list, shop.screen->window(), costs);
            !fault.isEmpty()) {
            state.SkipWithError(fault.toStdString().c_str());
            return;
        }
    }
    state.SetLabel("labels, 1,000 products: the scroll bar's thumb dragged to the end, then the middle");
    thumb::judge(state, costs);
}
BENCHMARK(BM_ThumbDragged)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CreateTheLabels(benchmark::State& state)
{
    QList<double> stalls;
    for (auto _ : state) {
        state.PauseTiming();
        LabelsShop shop;
        if (!shop.screen) {
            state.SkipWithError("the labels screen never loaded");
            return;
        }
        QMetaObject::invokeMethod(shownChild(shop.screen, QStringLiteral("etiquettesChoisirVisibles")), "click");
        runFor(50);
        // What the application's event loop does at each turn: the list drawn before is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (shop.screen->total() != kProducts) {
            state.SkipWithError("not every product was chosen");
            return;
        }
        state.ResumeTiming();
        const Veille veille;
        QMetaObject::invokeMethod(shownChild(shop.screen, QStringLiteral("etiquettesCreer")), "click");
        if (!runUntil([&shop] { return shop.offered; })) {
            state.SkipWithError("the labels were never offered");
            return;
        }
        drawNow(shop.screen->window());
        stalls.append(veille.plusLongMs());
    }
    state.SetLabel("labels, 1,000 products chosen: longest interface stall creating them");
    budget::atMost(state, "ui_blocked_max_ms", percentile(stalls, 1), 1000);
}
BENCHMARK(BM_CreateTheLabels)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return budget::runScreenBenchmarks(argc, argv);
}
