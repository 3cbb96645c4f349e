// The catalogue tools on their largest inputs: a 5,000-row workbook read and checked, the checks alone, hostile
// workbooks read or refused (time and peak memory), 3,000 price labels and 200 shelf signs, each reported per
// page or per row.
#include "budget.h"
#include "features/catalog/domain/etiquettes_pdf.h"
#include "features/catalog/domain/import_rows.h"
#include "features/catalog/domain/panneaux_rayon_pdf.h"
#include "features/catalog/domain/product_import.h"
#include "features/catalog/domain/xlsx_reader.h"
#include "process_memory.h"

#include <QBuffer>
#include <QFile>
#include <benchmark/benchmark.h>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

namespace {

// A zip archive of the given entries.
QByteArray archive(const QList<std::pair<QString, QByteArray>>& entries)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QuaZip zip(&buffer);
    zip.open(QuaZip::mdCreate);
    for (const auto& [name, content] : entries) {
        QuaZipFile file(&zip);
        file.open(QIODevice::WriteOnly, QuaZipNewInfo(name));
        file.write(content);
        file.close();
    }
    zip.close();
    return bytes;
}

// A workbook of 5,000 products with shared strings for names and rayons, as a spreadsheet program saves it.
QByteArray workbook()
{
    QByteArray strings = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    QByteArray rows
        = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Nom du produit</t></is></c><c r=\"B1\" "
          "t=\"inlineStr\"><is><t>Prix de vente</t></is></c><c r=\"C1\" t=\"inlineStr\"><is><t>Stock</t></is></c>"
          "<c r=\"D1\" t=\"inlineStr\"><is><t>Rayon</t></is></c><c r=\"E1\" t=\"inlineStr\"><is><t>Code-barres"
          "</t></is></c></row>";
    for (int i = 0; i < 5000; ++i) {
        strings += "<si><t>Produit de démonstration " + QByteArray::number(i) + "</t></si>";
        const QByteArray r = QByteArray::number(i + 2);
        rows += "<row r=\"" + r + "\"><c r=\"A" + r + "\" t=\"s\"><v>" + QByteArray::number(i) + "</v></c><c r=\"B" + r
            + "\"><v>" + QByteArray::number(500 + i) + "</v></c><c r=\"C" + r + "\"><v>" + QByteArray::number(i % 40)
            + "</v></c><c r=\"D" + r + "\" t=\"inlineStr\"><is><t>Rayon " + QByteArray::number(i % 12)
            + "</t></is></c><c r=\"E" + r + "\"><v>600" + QByteArray::number(1000000 + i) + "</v></c></row>";
    }
    strings += "</sst>";
    const QByteArray sheet
        = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" + rows
        + "</sheetData></worksheet>";
    return archive(
        { { QStringLiteral("xl/sharedStrings.xml"), strings }, { QStringLiteral("xl/worksheets/sheet1.xml"), sheet } });
}

QList<ImportRow> checked(const ImportTable& table)
{
    return buildImportRows(table, table.columns, {}, {}, { QStringLiteral("Rayon 1") }, {}, QDate(2027, 1, 1));
}

void BM_WorkbookReadAndChecked(benchmark::State& state)
{
    const QByteArray bytes = workbook();
    qsizetype read = 0;
    for (auto _ : state) {
        const QList<ImportRow> rows = checked(lireFichierDeProduits(QStringLiteral("liste.xlsx"), bytes));
        read = rows.size();
        benchmark::DoNotOptimize(rows.size());
    }
    if (read != 5000)
        state.SkipWithError("not every row of the workbook was read");
    state.counters["rows"] = double(read);
    state.counters["workbook_bytes"] = double(bytes.size());
}
BENCHMARK(BM_WorkbookReadAndChecked)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RowsCheckedAlone(benchmark::State& state)
{
    const ImportTable table = lireFichierDeProduits(QStringLiteral("liste.xlsx"), workbook());
    if (table.rows.size() != 5000)
        state.SkipWithError("not every row of the workbook was read");
    for (auto _ : state)
        benchmark::DoNotOptimize(checked(table).size());
    state.counters["per_row"]
        = benchmark::Counter(5000, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RowsCheckedAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reads or refuses a workbook; reports the process's peak memory above what it held before, in megabytes.
void readOrRefuse(benchmark::State& state, const QByteArray& bytes)
{
    releaseFreedMemory(); // what earlier steps freed leaves the process, so that it cannot hide a growth
    QFile reset(QStringLiteral("/proc/self/clear_refs")); // "5" resets the peak to the current size
    if (reset.open(QIODevice::WriteOnly))
        reset.write("5");
    reset.close();
    const double before = statusMegabytes("VmRSS:");
    qsizetype rows = -1;
    for (auto _ : state) {
        try {
            rows = lireFichierDeProduits(QStringLiteral("liste.xlsx"), bytes).rows.size();
        } catch (const std::exception&) {
            rows = -1; // refused
        }
    }
    state.counters["archive_bytes"] = double(bytes.size());
    state.counters["rows_kept"] = double(rows);
    state.counters["peak_MB"] = statusMegabytes("VmHWM:") - before;
}

// A few hundred kilobytes that inflate past the reader's bound: the time until the refusal.
void BM_InflationBombRefused(benchmark::State& state)
{
    readOrRefuse(state,
        archive({ { QStringLiteral("xl/worksheets/sheet1.xml"), QByteArray(maxInflatedWorkbookBytes + 1024, ' ') } }));
}
BENCHMARK(BM_InflationBombRefused)->Unit(benchmark::kMillisecond)->UseRealTime();

// Past the inflation budget in short elements, none of them a row: read up to the budget, then refused.
void BM_ElementBombRefused(benchmark::State& state)
{
    readOrRefuse(state,
        archive({ { QStringLiteral("xl/worksheets/sheet1.xml"),
            "<worksheet>" + QByteArray("<x/>").repeated(maxInflatedWorkbookBytes / 4 + 1024) + "</worksheet>" } }));
}
BENCHMARK(BM_ElementBombRefused)->Unit(benchmark::kMillisecond)->UseRealTime();

// Tens of kilobytes holding twelve million empty shared strings.
void BM_EmptySharedStrings(benchmark::State& state)
{
    QByteArray strings = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    strings += QByteArray("<si/>").repeated(12'000'000);
    strings += "</sst>";
    readOrRefuse(state,
        archive({ { QStringLiteral("xl/sharedStrings.xml"), strings },
            { QStringLiteral("xl/worksheets/sheet1.xml"),
                "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>1</v></c></row>"
                "</sheetData></worksheet>" } }));
}
BENCHMARK(BM_EmptySharedStrings)->Unit(benchmark::kMillisecond)->UseRealTime();

// A sheet of 1.9 million one-cell rows, cut to the rows the import keeps.
void BM_OneCellRows(benchmark::State& state)
{
    readOrRefuse(state,
        archive({ { QStringLiteral("xl/worksheets/sheet1.xml"),
            "<worksheet><sheetData>" + QByteArray("<row><c><v>1</v></c></row>").repeated(1'900'000)
                + "</sheetData></worksheet>" } }));
}
BENCHMARK(BM_OneCellRows)->Unit(benchmark::kMillisecond)->UseRealTime();

// A million formatted rows without a value, after the only product: read to the end of the worksheet.
void BM_BlankRows(benchmark::State& state)
{
    QByteArray rows
        = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Riz</t></is></c><c r=\"B1\"><v>1500</v></c></row>";
    for (int r = 2; r <= 1'048'576; ++r)
        rows += "<row r=\"" + QByteArray::number(r) + "\" spans=\"1:3\" s=\"1\" customFormat=\"1\"/>";
    readOrRefuse(state,
        archive({ { QStringLiteral("xl/worksheets/sheet1.xml"),
            "<worksheet><sheetData>" + rows + "</sheetData></worksheet>" } }));
}
BENCHMARK(BM_BlankRows)->Unit(benchmark::kMillisecond)->UseRealTime();

// One text of the whole inflation budget, as one shared string.
void BM_OneHugeString(benchmark::State& state)
{
    readOrRefuse(state,
        archive({ { QStringLiteral("xl/sharedStrings.xml"),
                      "<sst><si><t>" + QByteArray(maxInflatedWorkbookBytes - 1024, 'a') + "</t></si></sst>" },
            { QStringLiteral("xl/worksheets/sheet1.xml"),
                "<worksheet><sheetData><row><c t=\"s\"><v>0</v></c></row></sheetData></worksheet>" } }));
}
BENCHMARK(BM_OneHugeString)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ThreeThousandLabels(benchmark::State& state)
{
    const PolicesDocument& fonts = policesFacture();
    QList<EtiquetteAImprimer> articles;
    for (int i = 0; i < 100; ++i)
        articles.append({ QStringLiteral("Article %1").arg(i), QStringLiteral("Taille M"), 1500,
            QStringLiteral("600%1").arg(1000000 + i), 30 });
    const int pages = nombreDePages(FormatEtiquette::planche65, 3000, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            construireEtiquettesPdf(articles, false, true, 0, QStringLiteral("XOF"), FormatEtiquette::planche65, fonts)
                .size());
    state.counters["pages"] = pages;
    state.counters["per_page"]
        = benchmark::Counter(pages, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ThreeThousandLabels)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TwoHundredSigns(benchmark::State& state)
{
    const PolicesDocument& fonts = policesFacture();
    QList<PanneauDeRayon> signs;
    for (int i = 0; i < 200; ++i)
        signs.append({ QStringLiteral("Rayon %1").arg(i), i });
    for (auto _ : state)
        benchmark::DoNotOptimize(construirePanneauxDeRayonPdf(
            QStringLiteral("shop-1"), FormatPanneau::grand, QStringLiteral("Boutique"), signs, fonts)
                                     .size());
    state.counters["per_page"]
        = benchmark::Counter(200, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TwoHundredSigns)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return budget::runDrawingBenchmarks(argc, argv);
}
