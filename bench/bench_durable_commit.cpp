// The floor of every figure of a run: one bare durable SQLite commit (WAL, synchronous FULL, one row per
// transaction) on the disk of the temporary folders, which the other figures are read against.
#include "budget.h"

#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

void BM_DurableCommit(benchmark::State& state)
{
    state.SetLabel("bare durable SQLite commit (the floor)");
    QList<double> us;
    for (auto _ : state)
        us.append(durableCommitMicroseconds(1000));
    std::sort(us.begin(), us.end());
    state.counters["durable_commit_floor_us"] = us.at(us.size() / 2);
}
BENCHMARK(BM_DurableCommit)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return budget::runBenchmarks(argc, argv);
}
