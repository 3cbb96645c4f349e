/*
 * Opens the labels screen and the shelf-signs screen in a signed-in window, taps their widgets by
 * object name, and checks both what they show and the PDFs they produce. Products are written
 * straight into the local database before a screen is pushed, because the screen loads them on
 * opening. Creating a document ends with a signal and a sheet of choices; printing from that sheet
 * normally reaches a routine that keeps the bytes on the fixture, where a PDF reader counts pages,
 * extracts text or renders them. Two tests leave that routine out and go through the application's
 * own save and print paths, then read the resulting file from disk.
 */
#include "barcode_reader.h"
#include "boutique_de_test.h"
#include "core/local_db/database_helper.h"
#include "fake_file_dialogs.h"
#include "features/catalog/presentation/etiquettes_screen.h"
#include "features/catalog/presentation/panneaux_rayon_screen.h"
#include "file_bytes.h"
#include "pdf_reader.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/snack_bar_host.h"
#include "signed_in_screen_fixture.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace tst_etiquettes_panneaux_screens {

namespace {

// The id has to stay "s1": product() writes that shop id literally in its INSERT, as it does the
// XOF currency.
Shop boutique()
{
    return boutiqueNommee(u"s1"_qs, u"Boutique Akwa"_qs, u"XOF"_qs);
}

struct Fixture : SignedInScreenFixture
{
    Fixture() : SignedInScreenFixture(true, QStringLiteral("OWNER"), QSize(1280, 900))
    {
        harness.show(new QLabel(u"Catalogue"_qs));
    }

    // Must run before the screen is opened, since the row goes into the table without telling any
    // screen. The name is "Produit " followed by the id, and an empty barcode is stored as NULL,
    // not as an empty string.
    void product(const QString& id, const QString& category, const QString& barcode = {}, double stock = 4)
    {
        LocalDatabase* local = await(database.helper().database());
        await(local->execute(u"INSERT INTO products (id, shop_id, name, sale_price, currency, current_stock, category, "
                             "barcode) VALUES (?, 's1', ?, 1500, 'XOF', ?, ?, ?)"_qs,
            QVariantList { id, QString(u"Produit "_qs + id), stock, category,
                barcode.isEmpty() ? QVariant() : QVariant(barcode) }));
    }
    // Routines that keep what they are given instead of printing or saving.
    RoutinesDocument routines()
    {
        // The print routine captures this, so the fixture has to outlive any screen that holds
        // these routines.
        RoutinesDocument r;
        r.imprimer = [this](QByteArray bytes, QString nom) -> QCoro::Task<PdfPrintResult> {
            printed = bytes;
            printedName = nom;
            co_return PdfPrintResult { true, {} };
        };
        // Sharing and saving keep nothing: they answer at once with an empty string and with no
        // value.
        r.partager = [](QByteArray, QString, QString, QString) -> QCoro::Task<QString> { co_return QString(); };
        r.enregistrer = [](QByteArray, QString, QString, QString) -> QCoro::Task<std::optional<QString>> {
            co_return std::nullopt;
        };
        // The explicit reference return type matters: without it the lambda would deduce a
        // by-value return and copy the fonts.
        r.polices = []() -> const PolicesDocument& { return policesFacture(); };
        return r;
    }
    // QVERIFY returns from this helper only. After a failure the calling test is marked as failed
    // but carries on with its next line.
    template <typename Screen> void open(Screen* screen) { QVERIFY(pushKeepingResult(screen, &Screen::charge)); }
    // The options must be unfolded.
    void choisirPapier(int index)
    {
        auto* papier = harness.find<QComboBox>(u"etiquettesFormat"_qs);
        papier->setCurrentIndex(index);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the
        // user, so the signal is emitted by hand to make the screen react.
        emit papier->activated(index);
        harness.settle();
    }
    // Creates the labels: true once the sheet offering the PDF is shown.
    bool creer(EtiquettesScreen* screen)
    {
        // The spy exists before the click so that a signal emitted during the click is recorded.
        // wait() only sees later emissions, hence the isEmpty() test first: whichever way the
        // signal comes, the result is true.
        QSignalSpy offered(screen, &EtiquettesScreen::pdfPropose);
        if (!harness.click(u"etiquettesCreer"_qs) || !(!offered.isEmpty() || offered.wait(quarnetWaitCeilingMs)))
            return false;
        harness.settle();
        return true;
    }
    // One article with a code, chosen once, on a labels screen with these routines (the application's when none).
    EtiquettesScreen* unArticleChoisi(std::optional<RoutinesDocument> routines = std::nullopt)
    {
        // Gives a total of one label, so the PDFs made from this screen have one page.
        product(u"p1"_qs, u"Boissons"_qs, u"600100"_qs);
        auto* screen = new EtiquettesScreen(t.container, boutique(), std::move(routines));
        open(screen);
        harness.click(u"plus-p1"_qs);
        return screen;
    }
    // Creates the labels and prints them: the PDF the printer receives.
    QByteArray imprimer(EtiquettesScreen* screen)
    {
        // The screen must have been built with routines(), otherwise nothing fills printed. The
        // result is empty when creation fails or when the print routine is never reached.
        if (!creer(screen))
            return {};
        harness.click(u"etiquettesImprimer"_qs);
        harness.settle();
        return printed;
    }
    QString text(const QString& name) const { return harness.textOf(name); }

    // Both stay empty until the print routine runs, and a later print overwrites them.
    QByteArray printed;
    QString printedName;
};

} // namespace

// Each test builds its own Fixture, so no product or printed PDF carries over to the next. Because
// this Q_OBJECT class lives in a .cpp, the .moc include at the end of the file is needed for it to
// link.
class TestEtiquettesPanneauxScreens : public QObject
{
    Q_OBJECT

private slots:
    void labelsOnARoll()
    {
        Fixture f;
        f.product(u"p1"_qs, u"Boissons"_qs, u"600100"_qs, 2.5);
        f.product(u"p2"_qs, u"Boissons"_qs);
        auto* screen = new EtiquettesScreen(f.t.container, boutique(), f.routines());
        f.open(screen);
        // Only p2 was inserted without a barcode, hence the count of 1.
        QCOMPARE(f.text(u"filtre-sansCode"_qs), u"Sans code (1)"_qs);
        QVERIFY(!f.harness.find(u"plus-p2"_qs)); // no barcode, nothing to tap
        QCOMPARE(f.text(u"etiquettesCreer"_qs), u"Choisissez des articles"_qs);

        QVERIFY(f.harness.click(u"plus-p1"_qs));
        // The stock replaces the label added by the tap: the total becomes 3, not 1 + 3 = 4.
        QVERIFY(f.harness.click(u"etiquettesAutantQueStock"_qs)); // a stock of 2.5 gives 3 labels
        QCOMPARE(screen->total(), 3);
        QVERIFY(f.harness.click(u"etiquettesOptions"_qs));
        // Index 2 is the roll. It has one label to a page, so the summary counts labels in both
        // halves and the PDF below has 3 pages.
        f.choisirPapier(2);
        QVERIFY(f.harness.shows(u"3 étiquettes · 3 étiquettes"_qs));

        const QByteArray printed = f.imprimer(screen);
        QCOMPARE(f.printedName, u"Étiquettes"_qs);
        QCOMPARE(PdfReader(printed).pageCount(), 3);
    }

    void codesTooLongForThePaperAreAnnouncedAndTheRollIsNeverFramed()
    {
        Fixture f;
        const QString longCode = u"CMR-DLA-2024-000123456"_qs;
        f.product(u"p1"_qs, u"Boissons"_qs, longCode);
        f.product(u"p2"_qs, u"Boissons"_qs, u"6001234500011"_qs);
        auto* screen = new EtiquettesScreen(f.t.container, boutique(), f.routines());
        f.open(screen);
        // Looks the notice up afresh on each call. A missing label and an empty one both compare
        // equal to QString(), so either counts as no notice.
        const auto avis = [&f]() -> QString {
            auto* label = f.harness.find<QLabel>(u"etiquettesCodesEnTexte"_qs);
            return label ? label->text() : QString();
        };
        // The 13-digit code fits the paper selected at opening; the 22-character one chosen next
        // does not, and the notice names that code alone.
        QVERIFY(f.harness.click(u"plus-p2"_qs));
        QCOMPARE(avis(), QString());
        QVERIFY(f.harness.click(u"plus-p1"_qs));
        QCOMPARE(avis(),
            u"Le code « CMR-DLA-2024-000123456 » ne tient pas en code-barres lisible sur ce papier : il sera "
            "imprimé en texte, sans barres. Le papier « Grandes — 24 par page » l’imprime en code-barres."_qs);

        QVERIFY(f.harness.click(u"etiquettesOptions"_qs));
        // Index 1 is a paper on which the long code fits as bars, so the notice goes away.
        f.choisirPapier(1);
        QCOMPARE(avis(), QString());
        // The frame asked for the sheets is not drawn on the roll, where the switch is not shown.
        f.harness.find<QCheckBox>(u"etiquettesCadre"_qs)->setChecked(true);
        // The box had to be ticked before this change of paper, since the roll takes it off the
        // screen. The setting is therefore on when the labels are drawn.
        f.choisirPapier(2);
        QVERIFY(!f.harness.find(u"etiquettesCadre"_qs));
        QVERIFY(avis().startsWith(u"Le code « CMR-DLA-2024-000123456 » ne tient pas"_qs));

        const PdfReader pdf(f.imprimer(screen));
        // One label of each product gives two pages: p1 first, with its code as text and no symbol
        // to decode, then p2 with exactly one symbol.
        QCOMPARE(pdf.pageCount(), 2);
        QVERIFY(pdf.text(0).contains(longCode));
        QVERIFY(decodeSymbols(pdf.render(0, 203)).isEmpty());
        QCOMPARE(decodeSymbols(pdf.render(1, 203)).size(), 1);
        for (int page = 0; page < 2; ++page) {
            const QImage label = pdf.render(page, 150);
            // The sides of a frame would show as dark pixels in these two columns, one pixel in
            // from the left and right edges. A grey level above 240 out of 255 passes as white.
            for (int y = 0; y < label.height(); ++y)
                QVERIFY2(qGray(label.pixel(1, y)) > 240 && qGray(label.pixel(label.width() - 2, y)) > 240,
                    qPrintable(QStringLiteral("page %1, row %2").arg(page + 1).arg(y)));
        }
    }

    // The list builds the lines in view; a tap changes its own line, the counts and the bar, in place: the list
    // stays where it was and the other lines are left as they are.
    void aTapChangesItsOwnLineAndTheListStaysWhereItWas()
    {
        Fixture f;
        // Sixty products, p10 to p69. Starting at 10 keeps the ids the same length, so
        // alphabetical and numerical order agree and p69 comes last.
        for (int i = 10; i < 70; ++i)
            f.product(u"p%1"_qs.arg(i), u"Boissons"_qs, u"6001234500%1"_qs.arg(i));
        auto* screen = new EtiquettesScreen(f.t.container, boutique(), f.routines());
        f.open(screen);
        QVERIFY(!f.harness.find(u"article-p69"_qs));
        // A QPointer becomes null when its object is deleted, so the later check on bar fails if
        // the tap makes the screen rebuild its list.
        QPointer<QScrollBar> bar = f.harness.find<QAbstractScrollArea>(u"etiquettesListe"_qs)->verticalScrollBar();
        bar->setValue(bar->maximum());
        f.harness.settle();
        // Steps back from the end, so that a list jumping to its top or its bottom after the tap
        // would give a different value.
        bar->setValue(bar->value() - 100);
        f.harness.settle();
        const int at = bar->value();
        // The line just above the tapped one; if the tap deletes and recreates it, this pointer
        // becomes null.
        QPointer<QWidget> neighbour = f.harness.find(u"article-p64"_qs);
        QVERIFY(neighbour && neighbour->isVisible());
        QVERIFY(f.harness.click(u"plus-p65"_qs));
        f.harness.settle();
        QCOMPARE(screen->total(), 1);
        QVERIFY(bar);
        QCOMPARE(bar->value(), at);
        QVERIFY(neighbour);
        QVERIFY(f.harness.find(u"moins-p65"_qs));
        // Twelve characters reach the space after the singular word, so "1 étiquettes" would fail
        // here.
        QCOMPARE(f.text(u"etiquettesCompte"_qs).left(12), u"1 étiquette "_qs);
        QVERIFY(f.harness.shows(u"Choisis (1)"_qs));
    }

    // Saved through the system's own save-as dialog, as a user does: the PDF is where they chose and the
    // screen says where.
    void labelsSavedThroughTheRealDialogSayWhere()
    {
        Fixture f;
        // No routines are passed, so saving goes through the application's own and opens a file
        // dialog.
        EtiquettesScreen* screen = f.unArticleChoisi();
        QVERIFY(f.creer(screen));
        QVERIFY(f.harness.click(u"etiquettesEnregistrer"_qs));
        QFileDialog* chooser = nullptr;
        // The dialog is looked up again at each try because it may appear only after the click has
        // returned.
        QTRY_VERIFY((chooser = screen->findChild<QFileDialog*>()) && chooser->isVisible());
        chooser->setDirectory(f.database.folder());
        // fileNameEdit is the object name inside Qt's own file dialog; a native dialog would have
        // no such child.
        auto* name = chooser->findChild<QLineEdit*>(u"fileNameEdit"_qs);
        QVERIFY(name);
        QCOMPARE(name->text(), u"etiquettes-zelvora.pdf"_qs);
        // The zero timer delivers Return from the event loop that the next QTRY_VERIFY runs. With
        // name as its context, the key press is dropped if the field is deleted first.
        QTimer::singleShot(0, name, [name] { QTest::keyClick(name, Qt::Key_Return); });
        const QString saved = QDir(f.database.folder()).filePath(u"etiquettes-zelvora.pdf"_qs);
        QTRY_VERIFY(QFileInfo::exists(saved));
        // Polled separately from the file, which may exist on disk before the message is shown.
        QTRY_COMPARE(f.harness.navigator()->snackBars()->currentMessage(),
            u"Enregistré dans "_qs + QDir::toNativeSeparators(f.database.folder()) + u"\netiquettes-zelvora.pdf"_qs);
        QVERIFY(f.harness.navigator()->snackBars()->isVisible());
        QCOMPARE(PdfReader(fileBytes(saved)).pageCount(), 1);
    }

    // Printed into a file (the print dialog's PDF printer, the only one of a machine without printers): the
    // screen says where the file is, as a save does.
    void labelsPrintedIntoAFileSayWhere()
    {
        Fixture f;
        FakeFileDialogs dialogs;
        const QString path = QDir(f.database.folder()).filePath(u"Étiquettes.pdf"_qs);
        // This runs later, when the print dialog would open, so path is captured by value. It sets
        // the printer up the way choosing a PDF printer would.
        dialogs.answerPrintWith([path](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            return true;
        });
        QVERIFY(f.creer(f.unArticleChoisi()));
        QVERIFY(f.harness.click(u"etiquettesImprimer"_qs));
        QTRY_COMPARE(f.harness.navigator()->snackBars()->currentMessage(),
            u"Enregistré dans "_qs + QDir::toNativeSeparators(f.database.folder()) + u"\nÉtiquettes.pdf"_qs);
        QCOMPARE(dialogs.openedCount(), 1);
        QCOMPARE(PdfReader(fileBytes(path)).pageCount(), 1);
    }

    // The sheet offering the PDF has one drag handle: the one every sheet has, above its choices.
    void theSheetOfferingThePdfHasOneHandle()
    {
        Fixture f;
        QVERIFY(f.creer(f.unArticleChoisi(f.routines())));
        QWidget* sheet = f.harness.find(u"bottom-sheet"_qs);
        QWidget* first = f.harness.find(u"etiquettesImprimer"_qs);
        QVERIFY(sheet && first);
        const QImage drawn = sheet->grab().toImage();
        const int x = sheet->width() / 2;
        // The first choice's top edge in the sheet's own coordinates, where the scan below stops.
        const int top = first->mapTo(sheet, QPoint()).y();
        // The handles drawn down the middle of the sheet above its first choice, each a run of grey on white a
        // few pixels high (the sheet's edge is one pixel).
        int bars = 0;
        int run = 0;
        // A handle 4 pixels high brings run to 4, and the next white row counts it and resets run
        // to 0. A one-pixel edge only reaches 1 and is ignored. The row at top is always treated
        // as white, so a run touching it is still closed and counted.
        for (int y = 0; y <= top && y < drawn.height(); ++y) {
            const bool grey = y < top && qGray(drawn.pixel(x, y)) < 230;
            if (!grey && run >= 3)
                ++bars;
            run = grey ? run + 1 : 0;
        }
        QCOMPARE(bars, 1);
    }

    void signsPerRayon()
    {
        Fixture f;
        // Seven products in seven different categories give seven signs.
        for (int i = 1; i <= 7; ++i)
            f.product(u"p%1"_qs.arg(i), u"Rayon %1"_qs.arg(i));
        auto* screen = new PanneauxRayonScreen(f.t.container, boutique(), f.routines());
        f.open(screen);
        QCOMPARE(f.text(u"imprimerPanneaux"_qs), u"Imprimer 7 panneaux · 7 pages"_qs);
        // Seven signs on 2 pages mean that the small format takes between 4 and 6 a page, against
        // one a page before.
        QVERIFY(f.harness.click(u"format-petit"_qs));
        QCOMPARE(f.text(u"imprimerPanneaux"_qs), u"Imprimer 7 panneaux · 2 pages"_qs);
        QVERIFY(f.harness.click(u"panneauxToutDecocher"_qs));
        QCOMPARE(f.text(u"imprimerPanneaux"_qs), u"Choisissez au moins un rayon"_qs);
        // With nothing ticked, only the button that would change something stays enabled.
        QVERIFY(f.harness.find<QPushButton>(u"panneauxToutCocher"_qs)->isEnabled());
        QVERIFY(!f.harness.find<QPushButton>(u"panneauxToutDecocher"_qs)->isEnabled());
        QVERIFY(f.harness.click(u"coche-Rayon 3"_qs));
        QCOMPARE(f.text(u"imprimerPanneaux"_qs), u"Imprimer 1 panneau · 1 page"_qs);
        // No counting screen is registered: no « Compter ».
        QVERIFY(!f.harness.find(u"compter-Rayon 3"_qs));

        QSignalSpy offered(screen, &PanneauxRayonScreen::pdfPropose);
        QVERIFY(f.harness.click(u"imprimerPanneaux"_qs));
        // Accepts a signal already emitted during the click as well as one still to come.
        QVERIFY(!offered.isEmpty() || offered.wait(quarnetWaitCeilingMs));
        f.harness.settle();
        QVERIFY(f.harness.shows(u"Par exemple à un imprimeur, par WhatsApp"_qs));
        QVERIFY(f.harness.click(u"panneauxImprimer"_qs));
        f.harness.settle();
        QCOMPARE(f.printedName, u"Panneaux de rayon"_qs);
        // The small format is still selected, and the one ticked category fills a single page.
        QCOMPARE(PdfReader(f.printed).pageCount(), 1);
    }
};

QUARNET_TEST(TestEtiquettesPanneauxScreens)

} // namespace tst_etiquettes_panneaux_screens

#include "tst_etiquettes_panneaux_screens.moc"
