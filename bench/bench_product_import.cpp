// The catalogue tools on their largest inputs: a 5,000-row workbook read and checked, the checks alone, 3,000
// price labels and 200 shelf signs, each reported per page or per row.
#include "features/catalog/domain/etiquettes_pdf.h"
#include "features/catalog/domain/import_rows.h"
#include "features/catalog/domain/panneaux_rayon_pdf.h"
#include "features/catalog/domain/product_import.h"
#include "features/catalog/domain/xlsx_reader.h"

#include <QBuffer>
#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

namespace {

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
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QuaZip zip(&buffer);
    zip.open(QuaZip::mdCreate);
    for (const auto& [name, content] : { std::pair { QStringLiteral("xl/sharedStrings.xml"), strings },
             std::pair { QStringLiteral("xl/worksheets/sheet1.xml"), sheet } }) {
        QuaZipFile file(&zip);
        file.open(QIODevice::WriteOnly, QuaZipNewInfo(name));
        file.write(content);
        file.close();
    }
    zip.close();
    return bytes;
}

QList<ImportRow> checked(const ImportTable& table)
{
    return buildImportRows(table, table.columns, {}, {}, { QStringLiteral("Rayon 1") }, {}, QDate(2027, 1, 1));
}

void BM_WorkbookReadAndChecked(benchmark::State& state)
{
    const QByteArray bytes = workbook();
    for (auto _ : state) {
        const QList<ImportRow> rows = checked(lireFichierDeProduits(QStringLiteral("liste.xlsx"), bytes));
        benchmark::DoNotOptimize(rows.size());
    }
    state.counters["rows"] = 5000;
    state.counters["workbook_bytes"] = double(bytes.size());
}
BENCHMARK(BM_WorkbookReadAndChecked)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RowsCheckedAlone(benchmark::State& state)
{
    const ImportTable table = lireFichierDeProduits(QStringLiteral("liste.xlsx"), workbook());
    for (auto _ : state)
        benchmark::DoNotOptimize(checked(table).size());
    state.counters["per_row"]
        = benchmark::Counter(5000, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RowsCheckedAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

// A few hundred kilobytes that inflate past the reader's bound: the time until the refusal.
void BM_InflationBombRefused(benchmark::State& state)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QuaZip zip(&buffer);
    zip.open(QuaZip::mdCreate);
    QuaZipFile file(&zip);
    file.open(QIODevice::WriteOnly, QuaZipNewInfo(QStringLiteral("xl/worksheets/sheet1.xml")));
    file.write(QByteArray(maxInflatedWorkbookBytes + 1024, ' '));
    file.close();
    zip.close();
    for (auto _ : state) {
        try {
            lireClasseurXlsx(bytes);
        } catch (const std::exception&) {
        }
    }
    state.counters["archive_bytes"] = double(bytes.size());
}
BENCHMARK(BM_InflationBombRefused)->Unit(benchmark::kMillisecond)->UseRealTime();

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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
