// "Argent dehors" with 1,000 debtors and "Relances" with 1,000 reminders: from the read to the first paint
// (the server's answer over loopback, decoded, netted of what waits to be sent, the screen built and painted),
// then a filter change on "Argent dehors" and a reminder trace on "Relances" (screen rebuilt and painted).
// Budget: 300 ms each, on two cores.
#include "boutique_de_test.h"
#include "budget.h"
#include "features/customer/presentation/due_reminders_screen.h"
#include "features/customer/presentation/receivables_screen.h"
#include "queued_sales.h"
#include "screen_test.h"
#include "temporary_database.h"
#include "test_container.h"
#include "test_tasks.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <benchmark/benchmark.h>

namespace {

// Both generated answers, the `lines` counter and the index wrap in BM_RelancesTrace share this
// count; the benchmark labels spell out 1,000 as text and do not follow it.
constexpr int kLines = 1000;

// Every field derives from the row index, so each run decodes the same mix. Row 3 owes 5003, of
// which 2000 is overdue by 3 days, with 3 reminders sent and a last reminder date; row 4 has
// nothing overdue, a null day count, no reminder and a null date.
QJsonObject argentDehors()
{
    QJsonArray debtors;
    for (int i = 0; i < kLines; ++i)
        debtors.append(QJsonObject { { "customerId", QStringLiteral("c%1").arg(i) },
            { "name", QStringLiteral("Client %1").arg(i) }, { "phone", "690123456" }, { "balance", 5000 + i },
            { "overdue", i % 3 ? 0 : 2000 }, { "oldestOverdueDays", i % 3 ? QJsonValue() : QJsonValue(i % 120) },
            { "reliabilityScore", 70 }, { "averageDelayDays", 4 }, { "remindersSent", i % 4 },
            { "lastRemindedAt", i % 4 ? QJsonValue("2026-02-20T10:00:00Z") : QJsonValue() },
            { "risk", i % 5 == 0 ? "HIGH" : "MEDIUM" } });
    QJsonArray aging;
    // With 200 customers in each of the five buckets, the aging adds up to the 1,000 debtors
    // listed.
    for (const char* bucket : { "CURRENT", "UP_TO_30", "FROM_31_TO_60", "FROM_61_TO_90", "OVER_90" })
        aging.append(QJsonObject { { "bucket", bucket }, { "amount", 100000 }, { "customers", 200 } });
    return { { "currency", "XAF" }, { "totalOwed", 5500000 }, { "overdue", 700000 }, { "atRisk", 400000 },
        { "collectedLast30Days", 90000 }, { "customersOwing", kLines }, { "customersOverdue", kLines / 3 },
        { "aging", aging }, { "customers", debtors } };
}

QJsonArray relances()
{
    QJsonArray list;
    for (int i = 0; i < kLines; ++i)
        list.append(QJsonObject { { "saleId", QStringLiteral("s%1").arg(i) },
            { "customerId", QStringLiteral("c%1").arg(i / 2) },
            { "customerName", QStringLiteral("Client %1").arg(i / 2) }, { "customerPhone", "690123456" },
            { "amountDue", 2500 + i }, { "currency", "XAF" }, { "dueDate", "2026-02-20" }, { "overdue", i % 2 == 0 },
            { "remindersSent", i % 3 } });
    return list;
}

// Member order matters: the harness is built from `t.clock`, so `t` has to be declared before it,
// and the reverse order of destruction takes the harness down first.
struct Banc
{
    TemporaryDatabase database;
    TestContainer t;
    ScreenHarness harness { QSize(1280, 720), t.clock };

    Banc()
    {
        t.signIn();
        connaitreLesBoutiques(database.open(), { "shop-1" });
        // Both answers are generated here, once per bench, so building their JSON stays out of the
        // timed steps.
        t.server.on("GET", "/api/shops/shop-1/customers/receivables", FakeResponse::json(argentDehors()));
        t.server.on("GET", "/api/shops/shop-1/customers/due-reminders", FakeResponse::json(relances()));
    }
};

// Reports the slowest step instead of the mean: nine steps at 120 ms and one at 310 ms give 310 to
// compare with the 300 ms budget. Whatever a caller sets up before this call is not timed.
void mesurer(benchmark::State& state, const char* label, const std::function<void()>& step)
{
    state.SetLabel(label);
    double worst = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        step();
        worst = std::max(worst, double(timer.nsecsElapsed()) / 1e6);
    }
    state.counters["lines"] = kLines;
    budget::atMost(state, "worst_ms", worst, 300);
}

void BM_ArgentDehorsPremierAffichage(benchmark::State& state)
{
    Banc banc;
    // The screen is created inside the step, so its construction, the read and the painting all
    // count in the time.
    mesurer(state, "money out, 1,000 debtors: first paint", [&banc] {
        auto* screen = new ReceivablesScreen(banc.t.container, boutiqueDeTest());
        // The spy is connected before the screen is shown, so a signal emitted while showing is
        // still recorded.
        QSignalSpy loaded(screen, &ReceivablesScreen::chargementTermine);
        banc.harness.show(screen);
        // A signal that never comes holds the step for ten seconds, which puts the figure far over
        // budget.
        loaded.wait(10000);
        benchmark::DoNotOptimize(banc.harness.window()->grab());
    });
}
BENCHMARK(BM_ArgentDehorsPremierAffichage)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ArgentDehorsFiltre(benchmark::State& state)
{
    Banc banc;
    // Built and loaded before the timing starts, so the steps below pay only for the filter
    // change.
    auto* screen = new ReceivablesScreen(banc.t.container, boutiqueDeTest());
    QSignalSpy loaded(screen, &ReceivablesScreen::chargementTermine);
    banc.harness.show(screen);
    loaded.wait(10000);
    int turn = 0;
    mesurer(state, "money out, 1,000 debtors: a filter changed", [&] {
        // Turn 1 selects `overdue`, turn 2 `all`, and so on, so successive steps never ask for the
        // same filter twice in a row.
        screen->setFilter(++turn % 2 ? ReceivablesScreen::Filter::overdue : ReceivablesScreen::Filter::all);
        banc.harness.settle();
        benchmark::DoNotOptimize(banc.harness.window()->grab());
    });
}
BENCHMARK(BM_ArgentDehorsFiltre)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_RelancesPremierAffichage(benchmark::State& state)
{
    Banc banc;
    mesurer(state, "reminders, 1,000 lines: first paint", [&banc] {
        auto* screen = new DueRemindersScreen(banc.t.container, boutiqueDeTest());
        QSignalSpy loaded(screen, &DueRemindersScreen::chargementTermine);
        banc.harness.show(screen);
        loaded.wait(10000);
        benchmark::DoNotOptimize(banc.harness.window()->grab());
    });
}
BENCHMARK(BM_RelancesPremierAffichage)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_RelancesTrace(benchmark::State& state)
{
    Banc banc;
    auto* screen = new DueRemindersScreen(banc.t.container, boutiqueDeTest());
    QSignalSpy loaded(screen, &DueRemindersScreen::chargementTermine);
    banc.harness.show(screen);
    loaded.wait(10000);
    int turn = 0;
    mesurer(state, "reminders, 1,000 lines: a reminder traced", [&] {
        // Turn 1 traces index 1 and turn 20 index 20, a different position each time; the modulo
        // keeps the index below kLines. `at` requires a valid index, so the list must have been
        // filled by the load awaited above.
        screen->onReminderRecorded(screen->reminders().at(++turn % kLines), QStringLiteral("SMS"));
        banc.harness.settle();
        benchmark::DoNotOptimize(banc.harness.window()->grab());
    });
}
BENCHMARK(BM_RelancesTrace)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    return budget::runScreenBenchmarks(argc, argv);
}
