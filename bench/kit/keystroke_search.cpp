/*
 * Measures how long a screen takes to redraw after each key typed in its search field, and checks
 * what it then shows. The searches run once beforehand against the repository, giving the counts
 * to expect; the typing loop compares the screen with them after each text and stops at the first
 * mismatch. The device must therefore hold its catalogue before the counts are taken.
 */
#include "keystroke_search.h"

#include "budget.h"
#include "event_loop_waits.h"
#include "fake_clock.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/catalog/data/catalog_repository.h"
#include "realistic_catalogue.h"
#include "test_tasks.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

namespace realistic {

namespace {

// Types every search once; what went wrong, or an empty text.
QString typeEverySearch(const SearchUnderTest& search, const QHash<QString, qsizetype>& expected, qsizetype total,
    const QString& what, QList<double>& samples)
{
    const auto timed = [&](const std::function<void()>& key) {
        // Taken before the key is sent and before the timer starts: the watcher is in place when
        // the screen reacts, and setting it up is not counted.
        const std::function<bool()> applied = search.watchKey ? search.watchKey() : std::function<bool()>();
        QElapsedTimer timer;
        timer.start();
        key();
        if (applied && !applied())
            return false;
        drawNow(search.window);
        samples.append(double(timer.nsecsElapsed()) / 1e6);
        return true;
    };
    for (const QString& text : typedSearches()) {
        for (const QChar key : text) {
            if (!timed([&] { typeKey(search.field, key); }))
                return QStringLiteral("the screen did not apply a keystroke");
            // A person's pace, outside the timed window: the screen sees the key typed alone.
            search.clock.advance(search.gapMs);
        }
        const qsizetype found = search.shown();
        if (found != expected.value(text))
            return QStringLiteral("\"%1\": %2 products %3, %4 expected")
                .arg(text)
                .arg(found)
                .arg(what)
                .arg(expected.value(text));
        // Emptied in one key: the whole catalogue again.
        search.field->selectAll();
        // Clearing is a sample like the others: one pass gives 119 typed keys and 10 clearings,
        // 129 samples.
        const bool emptied = timed([&] { QTest::keyClick(search.field, Qt::Key_Backspace); });
        search.clock.advance(search.gapMs);
        if (!emptied || search.shown() != total)
            return QStringLiteral("the emptied search does not show every product");
    }
    return {};
}

} // namespace

CatalogueOnDevice::CatalogueOnDevice(int products)
{
    db.open();
    t.signIn();
    storeOnDevice(t.container, products);
}

QHash<QString, qsizetype> expectedFinds(ProviderContainer& container)
{
    CatalogRepository& catalog = container.read(catalogRepositoryProvider);
    QHash<QString, qsizetype> expected;
    for (const QString& text : typedSearches())
        expected.insert(text, await(catalog.findLocalProducts(kShopId, false, text)).size());
    return expected;
}

void benchKeystrokes(benchmark::State& state, const SearchUnderTest& search, const QHash<QString, qsizetype>& expected,
    qsizetype total, const QString& what, const char* label)
{
    // Filled across all iterations, so the percentiles cover the whole run. With one pass of 129
    // samples, the 95th percentile reads sorted index int(128 * 0.95) = 121, leaving seven samples
    // above it. An error skips the figures.
    QList<double> samples;
    for (auto _ : state) {
        const QString error = typeEverySearch(search, expected, total, what, samples);
        if (!error.isEmpty()) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
    }
    state.counters["keystrokes"] = double(samples.size());
    state.counters["median_ms"] = percentile(samples, 0.5);
    state.counters["max_ms"] = percentile(samples, 1);
    budget::atMost(state, "p95_ms", percentile(samples, 0.95), 16);
    state.SetLabel(label);
}

} // namespace realistic
