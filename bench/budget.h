#pragma once
// The one format in which a benchmark states a figure and its budget, read by scripts/benchmarks.sh from the
// JSON output of every benchmark program (--benchmark_out):
//   - the benchmark's label says what is measured, in words;
//   - the counter "<name>" holds the figure, its unit at the end of the name ("_ms", "_us", "_per_s",
//     "_commits");
//   - the counter "<name>@max" (or "<name>@min") holds its budget, the most (or the least) it may be;
//   - the counter "durable_commit_floor_us" holds a bare durable SQLite commit measured in the same run (the
//     script's floor comes from bench_durable_commit).
// A figure over its budget is reported, not turned into an error: the figures of the other benchmarks of the
// program stay readable.
#include "design/app_theme.h"
#include "temporary_database.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <string>

namespace budget {

inline void figure(benchmark::State& state, const std::string& name, double value, const char* bound, double limit)
{
    state.counters[name] = value;
    state.counters[name + bound] = limit;
}

// A time, a count: the figure must not exceed the limit.
inline void atMost(benchmark::State& state, const std::string& name, double value, double limit)
{
    figure(state, name, value, "@max", limit);
}

// A rate: the figure must reach the limit.
inline void atLeast(benchmark::State& state, const std::string& name, double value, double limit)
{
    figure(state, name, value, "@min", limit);
}

// A bare durable commit (WAL, synchronous FULL, one row per transaction) on the disk of the temporary folders,
// in microseconds: the floor the figures of the same run are read against.
inline double durableCommitFloor(benchmark::State& state, int commits)
{
    const double us = durableCommitMicroseconds(commits);
    state.counters["durable_commit_floor_us"] = us;
    return us;
}

// Runs the program's benchmarks; the caller keeps the application they need alive.
inline int runAll(int& argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// A program's main: its benchmarks run with Qt's application alive.
inline int runBenchmarks(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return runAll(argc, argv);
}

// The same for benchmarks that draw without widgets (PDF pages, fonts): offscreen unless told otherwise.
inline int runDrawingBenchmarks(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return runAll(argc, argv);
}

// The same for benchmarks of screens: offscreen, with the application's theme.
inline int runScreenBenchmarks(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppTheme::install(app);
    return runAll(argc, argv);
}

} // namespace budget
