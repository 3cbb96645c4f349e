// The money-out history of 5,000 entries: decoding the server's list, building the list and its first paint,
// and one scroll step (per step, with the cards built as they come into view).
#include "budget.h"
#include "features/expense/domain/expense.h"
#include "features/expense/presentation/expense_history_card.h"
#include "shared/widgets/liste_en_colonnes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#include <limits>

namespace {

constexpr int kEntries = 5000;

// Builds the list as compact JSON bytes, so that decoding starts from raw text as it would with a
// server answer. Entry 7, for example, is a SUPPLIER_PAYMENT from "Fournisseur 7", without a
// receipt photo and not editable.
QByteArray answer()
{
    static const QStringList types { "EXPENSE", "SUPPLIER_PAYMENT", "LOSS" };
    QJsonArray list;
    for (int i = 0; i < kEntries; ++i) {
        QJsonObject o { { "type", types.at(i % 3) }, { "id", QString::number(i) }, { "currency", "XAF" },
            { "hasReceiptPhoto", i % 5 == 0 }, { "recordedAt", "2026-03-01T08:00:00Z" }, { "category", "LOYER" },
            { "supplierName", QString("Fournisseur " + QString::number(i % 40)) }, { "note", "Note de la ligne" },
            { "editable", i % 2 == 0 }, { "cancellable", i % 2 == 0 } };
        // Indexes divisible by 7 carry no `amount` key at all, which makes 715 of the 5,000
        // entries go through decoding without one.
        if (i % 7)
            o.insert("amount", 1000.0 + i);
        list.append(o);
    }
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

// Keeps the server's order. Bytes that do not parse, or that hold no array, give an empty list.
QList<CombinedHistoryEntry> decode(const QByteArray& bytes)
{
    QList<CombinedHistoryEntry> entries;
    const QJsonArray array = QJsonDocument::fromJson(bytes).array();
    entries.reserve(array.size());
    for (const QJsonValue& v : array)
        entries << CombinedHistoryEntry::fromJson(v.toObject());
    return entries;
}

ListeEnColonnes* liste(const QList<CombinedHistoryEntry>& entries)
{
    ListeEnColonnes::Options options;
    options.spacing = 8;
    // As the screen lays it: one card under the other.
    options.minColumn = std::numeric_limits<int>::max();
    // The lambda holds its own copy of the entries, so cards can still be built by index after the
    // caller's list is gone. The caller owns the returned widget.
    return new ListeEnColonnes(
        int(entries.size()), [entries](int i) { return new CarteDeSortie(entries.at(i), {}); }, options);
}

void BM_DecodeAndFirstPaint(benchmark::State& state)
{
    // Prepared outside the loop; the timed part runs from parsing to the grab, plus the list's
    // destruction at the end of each pass.
    const QByteArray bytes = answer();
    for (auto _ : state) {
        const QList<CombinedHistoryEntry> entries = decode(bytes);
        std::unique_ptr<ListeEnColonnes> list(liste(entries));
        list->resize(1280, 640);
        list->show();
        benchmark::DoNotOptimize(list->grab());
    }
    state.counters["entries"] = kEntries;
}
BENCHMARK(BM_DecodeAndFirstPaint)->Unit(benchmark::kMillisecond);

void BM_ScrollStep(benchmark::State& state)
{
    const QList<CombinedHistoryEntry> entries = decode(answer());
    std::unique_ptr<ListeEnColonnes> list(liste(entries));
    list->resize(1280, 640);
    list->show();
    QScrollBar* bar = list->verticalScrollBar();
    for (auto _ : state) {
        // Moves down 120 pixels, or back to the top when that would reach the end: with a maximum
        // of 1000, 840 goes to 960, then 960 goes to 0.
        bar->setValue(bar->value() + 120 >= bar->maximum() ? 0 : bar->value() + 120);
        // Lets events posted by the scroll run before the grab, so their cost counts in the step.
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(list->grab());
    }
}
BENCHMARK(BM_ScrollStep)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return budget::runScreenBenchmarks(argc, argv);
}
