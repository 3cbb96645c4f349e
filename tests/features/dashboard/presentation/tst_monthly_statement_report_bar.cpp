/*
 * Tests the bar that turns a monthly statement into a PDF, either saved to the downloads folder or
 * handed to the printer. Page opens one statement on a fake server and puts a recorder in the
 * printer's place, whose answer stays pending until Porte emits. The tests on the two buttons
 * empty the downloads folder, click, wait for actionTerminee, then compare the folder, the
 * recorded impressions, the messages and the state of the buttons. The temporary home has to be
 * entered before them, because they delete that folder.
 */
#include "boutique_de_test.h"
#include "demo/demo_monthly_statements.h"
#include "features/dashboard/presentation/monthly_statement_report_bar.h"
#include "features/dashboard/presentation/monthly_statement_screen.h"
#include "pdf_reader.h"
#include "platform/errors/app_errors.h"
#include "screen_test.h"
#include "shared/sharing/imprimer_pdf.h"
#include "shared/widgets/navigator.h"
#include "signed_in_fixture.h"
#include "temporary_home.h"
#include "test_registry.h"

#include <QCoroSignal>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace tst_monthly_statement_report_bar {

namespace {

// The name arrives without the .pdf ending that the downloaded file carries.
struct Impression
{
    QByteArray octets;
    QString nom;
};

// What the printer's answer waits for. A plain signal: QCoro delivers a private one (QTimer::timeout) through a
// queued call whose missing argument Qt binds to a reference, which the undefined behaviour sanitizer reports.
class Porte : public QObject
{
    Q_OBJECT
signals:
    void ouverte();
};

// The statement page of March 2025 for "Épicerie Awa", with the report's actions registered; printing goes to
// a recorder that answers once `porte` fires.
struct Page : SignedInFixture
{
    ScreenHarness harness;
    QList<Impression> impressions;
    Porte porte;
    MonthlyStatementScreen* ecran = nullptr;

    // Sets the container and the server up first and creates the screen last, so that its first
    // load already meets the replaced printer and the prepared answer.
    Page() : harness(QSize(1280, 720), t.clock)
    {
        t.container.overrideWith(pdfPrinterProvider, [this](ProviderContainer&) {
            return std::make_unique<PdfPrinter>([this](QByteArray octets, QString nom) -> QCoro::Task<PdfPrintResult> {
                // Recorded before the wait, so a test can see the request while its answer is
                // still pending. The signal must be emitted after this point: an emission that
                // comes before the await is lost.
                impressions.append({ octets, nom });
                co_await qCoro(&porte, &Porte::ouverte);
                co_return PdfPrintResult { true, {} };
            });
        });
        enregistrerLeRapportDuBilan(t.container);
        t.server.on("GET", "/api/shops/shop-demo-1/monthly-statements/2025-03",
            FakeResponse::json(bilanMensuelSimpleDeDemo("2025-03", "mars 2025", 640'000, 52'000)));
        harness.show(new QLabel("Accueil"));
        ecran = new MonthlyStatementScreen(
            t.container, boutiqueNommee(QStringLiteral("shop-demo-1"), QStringLiteral("Épicerie Awa")), "2025-03", {});
        // The spy exists before the push because loading may end during it. QSignalSpy::wait only
        // sees later emissions, hence the look at isEmpty first.
        QSignalSpy charge(ecran, &MonthlyStatementScreen::chargementTermine);
        harness.navigator()->push(ecran);
        if (charge.isEmpty())
            charge.wait(quarnetWaitCeilingMs);
        harness.settle();
    }

    BarreDActionDuBilan* barre() const { return ecran->findChild<BarreDActionDuBilan*>(); }
    // The casts are unchecked, so these object names must stay on a QPushButton and a QToolButton.
    QPushButton* telecharger() const { return static_cast<QPushButton*>(harness.find("bilan-telecharger")); }
    QToolButton* imprimer() const { return static_cast<QToolButton*>(harness.find("bilan-imprimer")); }
};

} // namespace

class TestMonthlyStatementReportBar : public QObject
{
    Q_OBJECT

    TemporaryHome m_home;

private slots:
    // A failure here makes Qt Test skip the test functions, so no folder is deleted unless the
    // temporary home was entered.
    void initTestCase() { QVERIFY(m_home.enter()); }

    void theFileNameKeepsOnlyLettersAndDigits_data()
    {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("forme");
        // The accented capital becomes a hyphen rather than a plain e, and the rest is lowercased.
        QTest::newRow("accent") << "Épicerie Awa"
                                << "-picerie-awa";
        // A run of other characters gives a single hyphen: two spaces make one, " & " makes one,
        // and the final "!" leaves one at the end.
        QTest::newRow("suites") << "Chez  Rose & Fils!"
                                << "chez-rose-fils-";
        // Dots, slash and backslash go as well, so a shop name cannot bring a path into the file
        // name.
        QTest::newRow("chemin") << "../a\\b"
                                << "-a-b";
    }
    void theFileNameKeepsOnlyLettersAndDigits()
    {
        QFETCH(QString, nom);
        QFETCH(QString, forme);
        QCOMPARE(BarreDActionDuBilan::sansEspaces(nom), forme);
    }

    void downloadingWritesTheReportToTheDownloadsFolder()
    {
        Page p;
        QVERIFY(p.barre());
        QCOMPARE(p.telecharger()->text(), QStringLiteral("Télécharger en PDF"));
        QCOMPARE(p.imprimer()->toolTip(), QStringLiteral("Imprimer"));
        const QString dossier = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        // This removes the folder itself, so the download has to create it again, and the exact
        // list below can hold just one file.
        QDir(dossier).removeRecursively();
        QSignalSpy fini(p.barre(), &BarreDActionDuBilan::actionTerminee);
        QVERIFY(p.harness.click("bilan-telecharger"));
        QTRY_VERIFY(!fini.isEmpty());
        // The double hyphen comes from the separator after the month followed by the hyphen that
        // replaces the É.
        QCOMPARE(QDir(dossier).entryList(QDir::Files), QStringList { "bilan-2025-03--picerie-awa.pdf" });
        QFile fichier(QDir(dossier).filePath("bilan-2025-03--picerie-awa.pdf"));
        QVERIFY(fichier.open(QIODevice::ReadOnly));
        const PdfReader pdf(fichier.readAll());
        QCOMPARE(pdf.info("Title"), QStringLiteral("Bilan mars 2025 — Boutique Akwa"));
        QVERIFY(p.harness.shows(QStringLiteral("Enregistré dans ")));
        QVERIFY(p.telecharger()->isEnabled());
    }

    void printingHandsTheBytesOverAndBlocksBothActionsMeanwhile()
    {
        Page p;
        const QString dossier = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        QDir(dossier).removeRecursively();
        QSignalSpy fini(p.barre(), &BarreDActionDuBilan::actionTerminee);
        QVERIFY(p.harness.click("bilan-imprimer"));
        // From here the recorder has the bytes but has not answered, which holds the bar in its
        // busy state for the checks below.
        QTRY_COMPARE(p.impressions.size(), 1);
        QCOMPARE(p.impressions.first().nom, QStringLiteral("bilan-2025-03--picerie-awa"));
        QVERIFY(PdfReader(p.impressions.first().octets).isValid());

        QCOMPARE(p.telecharger()->text(), QStringLiteral("Préparation…"));
        QVERIFY(!p.telecharger()->isEnabled());
        QVERIFY(!p.imprimer()->isEnabled());
        QTest::mouseClick(p.imprimer(), Qt::LeftButton);
        QTest::mouseClick(p.telecharger(), Qt::LeftButton);
        // Leaves the event loop time to start a second print, had one of the two clicks got
        // through.
        QTest::qWait(50);
        QCOMPARE(p.impressions.size(), 1);
        QVERIFY(fini.isEmpty());

        // Emitted from the event loop, so the coroutine resumes while QTRY_VERIFY is waiting.
        QTimer::singleShot(0, &p.porte, &Porte::ouverte);
        QTRY_VERIFY(!fini.isEmpty());
        QCOMPARE(p.telecharger()->text(), QStringLiteral("Télécharger en PDF"));
        QVERIFY(p.imprimer()->isEnabled());
        QVERIFY(QDir(dossier).entryList(QDir::Files).isEmpty());
    }

    void aFailureIsToldAndFreesTheActions_data()
    {
        QTest::addColumn<QString>("bouton");
        QTest::addColumn<QString>("message");
        QTest::newRow("téléchargement") << "bilan-telecharger"
                                        << "Impossible de produire le PDF pour le moment.";
        QTest::newRow("impression") << "bilan-imprimer"
                                    << "Impression impossible sur cet appareil. Téléchargez le bilan en PDF pour "
                                       "l’imprimer depuis une autre application.";
    }
    void aFailureIsToldAndFreesTheActions()
    {
        QFETCH(QString, bouton);
        QFETCH(QString, message);
        Page p;
        p.t.container.overrideWith(compositeurDeBilanProvider, [](ProviderContainer&) {
            return std::make_unique<CompositeurDeBilan>(
                [](const MonthlyStatement&, const QList<MonthlyStatementSummary>&) -> QByteArray {
                    // Thrown while the PDF is being composed, before printer or folder is reached,
                    // so both must stay empty. The texts expected on screen are those of each
                    // action, not this one.
                    throw StateError(QStringLiteral("Police illisible."));
                });
        });
        const QString dossier = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        QDir(dossier).removeRecursively();
        QSignalSpy fini(p.barre(), &BarreDActionDuBilan::actionTerminee);
        QVERIFY(p.harness.click(bouton));
        QTRY_VERIFY(!fini.isEmpty());
        QVERIFY(p.harness.shows(message));
        QVERIFY(p.impressions.isEmpty());
        QVERIFY(QDir(dossier).entryList(QDir::Files).isEmpty());
        QVERIFY(p.telecharger()->isEnabled() && p.imprimer()->isEnabled());
    }
};

QUARNET_TEST(TestMonthlyStatementReportBar)

} // namespace tst_monthly_statement_report_bar

#include "tst_monthly_statement_report_bar.moc"
