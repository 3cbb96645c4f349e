// Time per call of the amount formatter every screen and document uses, and of amounts in words.
#include "core/formatting/money_format.h"
#include "core/formatting/montant_en_lettres.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

// Amounts of every shape: whole, with cents, negative, large.
std::vector<double> montants()
{
    std::vector<double> v;
    for (int i = 0; i < 1000; ++i)
        v.push_back((i % 7 == 0 ? -1 : 1) * (i * 1237.0 + (i % 3) * 0.25) * (i % 11 == 0 ? 1000 : 1));
    return v;
}

// Runs `ecrire` over every amount in XAF (range 1) or EUR (range 0) and reports the time per call.
template <typename Ecrire> void mesurer(benchmark::State& state, Ecrire ecrire)
{
    const std::vector<double> v = montants();
    const QString devise = state.range(0) ? QStringLiteral("XAF") : QStringLiteral("EUR");
    for (auto _ : state) {
        for (double m : v)
            benchmark::DoNotOptimize(ecrire(m, devise));
    }
    state.counters["per_call"] = benchmark::Counter(
        double(v.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_FormatMoneyForDocument(benchmark::State& state)
{
    mesurer(state, [](double m, const QString& devise) { return formatMoneyForDocument(m, devise); });
}
BENCHMARK(BM_FormatMoneyForDocument)->ArgName("cfa")->Arg(1)->Arg(0);

void BM_MontantEnLettres(benchmark::State& state)
{
    mesurer(state, [](double m, const QString& devise) { return montantEnLettres(devise, m); });
}
BENCHMARK(BM_MontantEnLettres)->ArgName("cfa")->Arg(1)->Arg(0);

} // namespace

BENCHMARK_MAIN();
