#pragma once

#include "screen_test.h"
#include "temporary_database.h"
#include "test_container.h"

#include <QHash>
#include <QString>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

class FakeClock;
class ProviderContainer;
class QLineEdit;
class QWidget;

namespace realistic {

// A signed-in device, offline, holding `products` products of the realistic catalogue; the screen's harness is
// the benchmark's to open.
struct CatalogueOnDevice
{
    TemporaryDatabase db;
    TestContainer t { false };
    std::unique_ptr<ScreenHarness> harness;

    explicit CatalogueOnDevice(int products);
    ~CatalogueOnDevice() { harness.reset(); }
};

// How many products each of typedSearches() finds by the catalogue's own search: what a screen must show.
QHash<QString, qsizetype> expectedFinds(ProviderContainer& container);

// A screen's search field, as the keystroke benchmarks type into it.
struct SearchUnderTest
{
    QLineEdit* field;
    QWidget* window;
    FakeClock& clock;
    int gapMs;
    // The products the screen shows now.
    std::function<qsizetype()> shown;
    // Called before each key; what it returns waits for the screen to apply the key, false when it never does.
    // None: the screen applies a key at once.
    std::function<std::function<bool()>()> watchKey;
};

// Types every one of typedSearches() at a person's pace, each key timed from the key to the window drawn; after
// each search, the products shown must be what `expected` holds, and the search emptied in one key must show
// all `total` again (`what`, "listed" or "shown", words the error). Then the keystrokes' figures, against one
// frame (16 ms) at the 95th percentile.
void benchKeystrokes(benchmark::State& state, const SearchUnderTest& search, const QHash<QString, qsizetype>& expected,
    qsizetype total, const QString& what, const char* label);

} // namespace realistic
