// The product import, from the file chosen to its check screen drawn, with the process's peak memory above
// what it held before, on lists a shop really has: an ordinary 100-row workbook; the same with one stray cell
// at XFD1 on its header row; the same list saved as a CSV whose lines are padded to 16,384 cells; the same
// workbook followed by 1,048,475 formatted blank rows (some 80 MB once inflated).
// Budgets (those of the ordinary list): 1,000 ms and 100 MB for each; the blank rows, read to the end of the
// worksheet, 3,000 ms. Then a list of 5,000 products under 40 titles: checked to its end and a column mapped;
// its scroll bar's thumb dragged; its products imported.
#include "boutique_de_test.h"
#include "budget.h"
#include "event_loop_waits.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/catalog/data/import_de_produits.h"
#include "features/catalog/domain/product_import.h"
#include "features/catalog/presentation/importer_produits_screen.h"
#include "list_drag.h"
#include "process_memory.h"
#include "shared/widgets/liste_en_colonnes.h"
#include "signed_in_screen_fixture.h"
#include "veille.h"

#include <QAbstractScrollArea>
#include <QBuffer>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <benchmark/benchmark.h>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>
#include <sys/resource.h>

namespace {

constexpr int kRows = 100;
constexpr int kLongRows = 5000;

QByteArray archive(const QByteArray& sheet)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QuaZip zip(&buffer);
    zip.open(QuaZip::mdCreate);
    QuaZipFile file(&zip);
    file.open(QIODevice::WriteOnly, QuaZipNewInfo(QStringLiteral("xl/worksheets/sheet1.xml")));
    file.write(sheet);
    file.close();
    zip.close();
    return bytes;
}

QByteArray texte(const QByteArray& cell, const QByteArray& value)
{
    return "<c r=\"" + cell + "\" t=\"inlineStr\"><is><t>" + value + "</t></is></c>";
}

QByteArray nombre(const QByteArray& cell, int value)
{
    return "<c r=\"" + cell + "\"><v>" + QByteArray::number(value) + "</v></c>";
}

// 100 products under five titles; `stray` adds a cell at XFD1, `blankRows` formatted rows without a value.
QByteArray workbook(bool stray, int blankRows)
{
    QByteArray rows = "<row r=\"1\">" + texte("A1", "Nom du produit") + texte("B1", "Prix de vente")
        + texte("C1", "Stock") + texte("D1", "Rayon") + texte("E1", "Code-barres")
        + (stray ? texte("XFD1", "x") : QByteArray()) + "</row>";
    for (int i = 0; i < kRows; ++i) {
        const QByteArray r = QByteArray::number(i + 2);
        rows += "<row r=\"" + r + "\">" + texte("A" + r, "Savon de Marseille n°" + QByteArray::number(i))
            + nombre("B" + r, 500 + i) + nombre("C" + r, i % 40) + texte("D" + r, "Hygiène")
            + texte("E" + r, "6001234" + QByteArray::number(100000 + i)) + "</row>";
    }
    for (int r = kRows + 2; r < kRows + 2 + blankRows; ++r)
        rows += "<row r=\"" + QByteArray::number(r)
            + "\" spans=\"1:5\" s=\"3\" customFormat=\"1\" ht=\"15\" dyDescent=\"0.25\"/>";
    return archive("<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" + rows
        + "</sheetData></worksheet>");
}

// The same list in CSV, each line padded with separators to the spreadsheet's last column.
QByteArray paddedCsv()
{
    const QByteArray pad(16384 - 5, ';');
    QByteArray csv = "Nom du produit;Prix de vente;Stock;Rayon;Code-barres" + pad + "\n";
    for (int i = 0; i < kRows; ++i)
        csv += "Savon de Marseille n°" + QByteArray::number(i) + ";" + QByteArray::number(500 + i) + ";"
            + QByteArray::number(i % 40) + ";Hygiène;6001234" + QByteArray::number(100000 + i) + pad + "\n";
    return csv;
}

void chosenToCheckScreen(benchmark::State& state, const QString& name, const QByteArray& bytes, double budgetMs)
{
    double worstMs = 0;
    double peakMb = 0;
    int columns = -1;
    QString importLabel;
    for (auto _ : state) {
        SignedInScreenFixture f(false, QStringLiteral("OWNER"), QSize(1280, 720));
        f.harness.show(new QLabel(QStringLiteral("Catalogue")));
        const ChoixDeFichier chooser = [name, bytes]() -> QCoro::Task<std::optional<FichierChoisi>> {
            co_return FichierChoisi { name, bytes };
        };
        auto* screen
            = new ImporterProduitsScreen(f.t.container, boutiqueNommee(QStringLiteral("s1"), QStringLiteral("Akwa")),
                { false, NomsDuCatalogue {}, chooser, std::nullopt });
        f.pushKeepingResult(screen);
        runFor(200);
        releaseFreedMemory();
        QFile reset(QStringLiteral("/proc/self/clear_refs")); // "5" resets the peak to the current size
        if (reset.open(QIODevice::WriteOnly))
            reset.write("5");
        reset.close();
        const double before = statusMegabytes("VmRSS:");
        QSignalSpy read(screen, &ImporterProduitsScreen::fichierLu);
        QElapsedTimer clock;
        clock.start();
        QMetaObject::invokeMethod(screen->findChild<QWidget*>(QStringLiteral("choisirFichier")), "click");
        runUntil([&] { return !read.isEmpty(); });
        drawNow(screen->window());
        worstMs = std::max(worstMs, double(clock.nsecsElapsed()) / 1e6);
        peakMb = std::max(peakMb, statusMegabytes("VmHWM:") - before);
        columns = int(screen->findChildren<QComboBox*>().size());
        const auto* import = screen->findChild<QPushButton*>(QStringLiteral("importerProduits"));
        importLabel = import ? import->text() : QString();
    }
    budget::atMost(state, "check_screen_drawn_ms", worstMs, budgetMs);
    budget::atMost(state, "peak_above_start_mb", peakMb, 100);
    // The figure is only worth reading when the list was read: one selector a real column.
    state.counters["column_selectors"] = columns;
    if (columns <= 0 || columns > 10)
        state.SkipWithError("the check screen does not show the list's columns");
    // And only when every row was read.
    else if (!importLabel.contains(QStringLiteral("100 produits")))
        state.SkipWithError("the check screen does not offer the list's 100 products");
}

void BM_OrdinaryWorkbook(benchmark::State& state)
{
    state.SetLabel("100-row workbook chosen, check screen drawn");
    chosenToCheckScreen(state, QStringLiteral("liste.xlsx"), workbook(false, 0), 1000);
}
BENCHMARK(BM_OrdinaryWorkbook)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StrayCellAtXfd1(benchmark::State& state)
{
    state.SetLabel("100-row workbook with a stray cell at XFD1, check screen drawn");
    chosenToCheckScreen(state, QStringLiteral("liste.xlsx"), workbook(true, 0), 1000);
}
BENCHMARK(BM_StrayCellAtXfd1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PaddedCsv(benchmark::State& state)
{
    state.SetLabel("100-row CSV padded to 16,384 cells a line, check screen drawn");
    chosenToCheckScreen(state, QStringLiteral("liste.csv"), paddedCsv(), 1000);
}
BENCHMARK(BM_PaddedCsv)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BlankFormattedRows(benchmark::State& state)
{
    state.SetLabel("100-row workbook and 1,048,475 formatted blank rows, check screen drawn");
    chosenToCheckScreen(state, QStringLiteral("liste.xlsx"), workbook(false, 1'048'475), 3000);
}
BENCHMARK(BM_BlankFormattedRows)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// A real shop's list: 5,000 products under 40 titles (the name, the price, the stock, the shelf, the code, and
// 35 columns the shop keeps for itself).
QByteArray longCsv()
{
    QByteArray csv = "Nom du produit;Prix de vente;Stock;Rayon;Code-barres";
    for (int c = 6; c <= 40; ++c)
        csv += ";Colonne maison " + QByteArray::number(c);
    csv += "\n";
    for (int i = 0; i < kLongRows; ++i) {
        csv += "Savon de Marseille parfumé n°" + QByteArray::number(i) + ";" + QByteArray::number(500 + i % 900) + ";"
            + QByteArray::number(i % 40) + ";Hygiène;6001234" + QByteArray::number(100000 + i);
        for (int c = 6; c <= 40; ++c)
            csv += ";valeur " + QByteArray::number(c) + "-" + QByteArray::number(i % 97);
        csv += "\n";
    }
    return csv;
}

// The check screen of that list, read from the file chosen, its lines shown.
struct LongListChecked
{
    SignedInScreenFixture f { false, QStringLiteral("OWNER"), QSize(1280, 720) };
    ImporterProduitsScreen* screen = nullptr;
    ListeEnColonnes* list = nullptr;

    LongListChecked()
    {
        f.harness.show(new QLabel(QStringLiteral("Catalogue")));
        const QByteArray bytes = longCsv();
        const ChoixDeFichier chooser = [bytes]() -> QCoro::Task<std::optional<FichierChoisi>> {
            co_return FichierChoisi { QStringLiteral("liste.csv"), bytes };
        };
        screen = new ImporterProduitsScreen(f.t.container, boutiqueNommee(QStringLiteral("s1"), QStringLiteral("Akwa")),
            { false, NomsDuCatalogue {}, chooser, std::nullopt });
        f.pushKeepingResult(screen);
        QSignalSpy read(screen, &ImporterProduitsScreen::fichierLu);
        QMetaObject::invokeMethod(screen->findChild<QWidget*>(QStringLiteral("choisirFichier")), "click");
        runUntil([&] { return !read.isEmpty(); });
        runFor(100);
        list = screen->findChild<ListeEnColonnes*>(QStringLiteral("lignesImport"));
    }

    // What was wrong with the screen shown, or an empty text.
    QString fault() const
    {
        const auto* import = screen->findChild<QPushButton*>(QStringLiteral("importerProduits"));
        if (!list || !import || !import->text().contains(QStringLiteral("5000 produits")))
            return QStringLiteral("the check screen does not offer the list's 5,000 products");
        return {};
    }

    // The sixth column, the shop's own, read as the purchase price, as the user chooses it; false when there is
    // no such selector.
    bool mapSixthColumn() const
    {
        auto* column = screen->findChild<QComboBox*>(QStringLiteral("colonne5"));
        const int purchase = column ? column->findData(int(ImportColumn::purchasePrice)) : -1;
        if (purchase < 0)
            return false;
        column->setCurrentIndex(purchase);
        emit column->activated(purchase);
        return true;
    }
};

// The check screen of that list scrolled to its end a page at a time, then one column mapped: the interface's
// longest hold in each. Budget: 50 ms each; the time to the end is stated.
void BM_LongListScrolledAndMapped(benchmark::State& state)
{
    double scrollMs = 0;
    double mappingMs = 0;
    double toTheEndMs = 0;
    for (auto _ : state) {
        LongListChecked c;
        if (const QString fault = c.fault(); !fault.isEmpty()) {
            state.SkipWithError(fault.toStdString().c_str());
            return;
        }
        ImporterProduitsScreen* screen = c.screen;
        QScrollBar* bar = c.list->verticalScrollBar();
        QElapsedTimer all;
        all.start();
        QString last = QStringLiteral("ligne-%1").arg(kLongRows + 1);
        while (!screen->findChild<QWidget*>(last) || bar->value() < bar->maximum()) {
            QElapsedTimer step;
            step.start();
            bar->setValue(bar->value() + bar->pageStep());
            QCoreApplication::processEvents();
            drawNow(screen->window());
            scrollMs = std::max(scrollMs, double(step.nsecsElapsed()) / 1e6);
            if (all.elapsed() > 600'000) {
                state.SkipWithError("the end of the list was not reached in 10 minutes");
                return;
            }
        }
        toTheEndMs = std::max(toTheEndMs, double(all.nsecsElapsed()) / 1e6);

        // A card built again for the new reading is shown; what the old cards held is let go of meanwhile.
        QList<QPointer<QWidget>> before;
        for (QWidget* card : screen->findChildren<QWidget*>(QRegularExpression("^ligne-")))
            before.append(card);
        const auto shownNewCard = [&] {
            for (QWidget* card : screen->findChildren<QWidget*>(QRegularExpression("^ligne-")))
                if (card->isVisible() && !before.contains(card))
                    return true;
            return false;
        };
        const Veille veille;
        if (!c.mapSixthColumn()) {
            state.SkipWithError("no selector for the sixth column");
            return;
        }
        runUntil(shownNewCard);
        drawNow(screen->window());
        runFor(1000);
        mappingMs = std::max(mappingMs, veille.plusLongMs());
    }
    state.counters["to_the_end_s"] = toTheEndMs / 1000;
    budget::atMost(state, "scroll_step_blocked_max_ms", scrollMs, 50);
    budget::atMost(state, "mapping_blocked_max_ms", mappingMs, 50);
    state.SetLabel("5,000-product list of 40 columns checked: scrolled to its end a page at a time, one column mapped");
}
BENCHMARK(BM_LongListScrolledAndMapped)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The check screen of that list just opened, its scroll bar's thumb dragged to the end, then to the middle, as a
// mouse does; then one column mapped and the same again. The longest of those events from its sending to the
// window drawn (budget: 50 ms), and the memory resident after the drags against before them (budget: 20 MB more).
void BM_LongListThumbDragged(benchmark::State& state)
{
    thumb::Costs costs;
    for (auto _ : state) {
        LongListChecked c;
        if (const QString fault = c.fault(); !fault.isEmpty()) {
            state.SkipWithError(fault.toStdString().c_str());
            return;
        }
        for (int round = 0; round < 2; ++round) {
            if (round == 1) {
                QSignalSpy shown(c.screen, &ImporterProduitsScreen::lignesMontrees);
                if (!c.mapSixthColumn() || !runUntil([&] { return !shown.isEmpty(); })) {
                    state.SkipWithError("the sixth column could not be mapped");
                    return;
                }
                runFor(200);
            }
            if (const QString fault = thumb::dragToTheEndThenTheMiddle(c.list, c.screen->window(), costs);
                !fault.isEmpty()) {
                state.SkipWithError(fault.toStdString().c_str());
                return;
            }
        }
    }
    state.SetLabel("5,000-product list of 40 columns checked: the thumb dragged to the end, then the middle, before "
                   "and after a column mapped");
    thumb::judge(state, costs);
}
BENCHMARK(BM_LongListThumbDragged)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The processor time of the whole process (every thread), in seconds.
double processorSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The 5,000 products of that list imported, offline: the processor time the import costs through its check
// screen, against the same import run without a screen on a device of its own. Budget: the screen adds at most
// 15 % to what the import itself costs (its progress drawn, its cards turned imported).
void BM_LongListImported(benchmark::State& state)
{
    double throughScreen = 0;
    double alone = 0;
    for (auto _ : state) {
        {
            LongListChecked c;
            if (const QString fault = c.fault(); !fault.isEmpty()) {
                state.SkipWithError(fault.toStdString().c_str());
                return;
            }
            QSignalSpy ended(c.screen, &ImporterProduitsScreen::importTermine);
            // The screen closes itself once its import ends; the run it held is read after it.
            const std::shared_ptr<ImportDeProduits> run = c.screen->run();
            const double start = processorSeconds();
            QMetaObject::invokeMethod(c.screen->findChild<QWidget*>(QStringLiteral("importerProduits")), "click");
            if (!waitAsleep([&] { return !ended.isEmpty(); }, 900'000)) {
                state.SkipWithError("the import through the screen never ended");
                return;
            }
            throughScreen = processorSeconds() - start;
            if (run->crees() != kLongRows) {
                state.SkipWithError("the screen did not create every product");
                return;
            }
        }
        {
            SignedInScreenFixture f(false, QStringLiteral("OWNER"), QSize(1280, 720));
            const ImportTable table = lireFichierDeProduits(QStringLiteral("liste.csv"), longCsv());
            ImportDeProduits run(f.t.container.read(catalogRepositoryProvider),
                f.t.container.read(weightPricingRepositoryProvider), QStringLiteral("s1"));
            run.connaitre({}, {});
            const double start = processorSeconds();
            bool done = false;
            std::optional<ResultatImport> result;
            [](ImportDeProduits& run, ContexteDesLignes contexte, bool& done,
                std::optional<ResultatImport>& result) -> QCoro::Task<> {
                result = co_await run.importer(std::move(contexte));
                done = true;
            }(run, { table, table.columns, {}, {}, QDate::currentDate() }, done, result);
            if (!waitAsleep([&] { return done; }, 900'000) || !result || result->importes != kLongRows) {
                state.SkipWithError("the import without a screen did not create every product");
                return;
            }
            alone = processorSeconds() - start;
        }
    }
    state.SetLabel("5,000-product list of 40 columns imported offline: processor time through the screen and alone");
    state.counters["alone_cpu_s"] = alone;
    state.counters["through_screen_cpu_s"] = throughScreen;
    budget::atMost(state, "screen_cpu_share_of_import", alone > 0 ? (throughScreen - alone) / alone : 1e9, 0.15);
}
BENCHMARK(BM_LongListImported)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return budget::runScreenBenchmarks(argc, argv);
}
