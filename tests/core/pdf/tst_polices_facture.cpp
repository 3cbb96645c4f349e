/*
 * Checks that the five Inter weights load, end up embedded in a rendered PDF and read back from it
 * as the text that was written. The PDF tests set one line per weight, render the document and
 * parse the bytes with PdfReader; the others look at font matching, kerning, font bytes that
 * cannot be used and a loader pointed at a temporary folder. Fonts registered with QFontDatabase
 * belong to the whole process and policesFacture() returns one shared object, so an earlier test
 * affects later ones, and Qt Test runs the slots in the order they are declared.
 */
#include "core/pdf/pdf_blocks.h"
#include "core/pdf/pdf_document.h"
#include "core/pdf/polices_facture.h"
#include "core/pdf/renommer_famille.h"
#include "pdf_reader.h"
#include "platform/errors/app_errors.h"
#include "test_registry.h"

#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QTemporaryDir>
#include <QtTest>

namespace tst_polices_facture {

namespace {

// Any TrueType font of the system that is not Inter, to pose as another "Inter".
QByteArray anotherFont()
{
    QDirIterator files(
        QStringLiteral("/usr/share/fonts"), { QStringLiteral("*.ttf") }, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        // QFile::fileName() is the path given to it, so a folder named "Inter" rules a file out as
        // well. A file that cannot be opened is passed over and the search goes on.
        if (!file.fileName().contains(QLatin1String("Inter")) && file.open(QIODevice::ReadOnly))
            return file.readAll();
    }
    // Empty means no candidate was found; the caller skips its test on it.
    return {};
}

} // namespace

class TestPolicesFacture : public QObject
{
    Q_OBJECT

private slots:
    // First, before anything loads the bundled files: another font of the family "Inter" is on the machine.
    void anotherInterNeverTakesTheirPlace()
    {
        const QByteArray other = anotherFont();
        if (other.isEmpty())
            QSKIP("no other TrueType font on this machine");
        const int id = QFontDatabase::addApplicationFontFromData(renommerLaFamille(other, QStringLiteral("Inter")));
        // A refused font gives the id -1, which has no families, so this also proves that the
        // renamed bytes still load.
        QCOMPARE(QFontDatabase::applicationFontFamilies(id), QStringList { QStringLiteral("Inter") });

        const PolicesDocument& polices = policesFacture();
        QList<pdf::BlockPtr> lines;
        // One line per weight, because a font reaches the PDF only when some text uses it.
        for (const QFont& font : { polices.regular, polices.medium, polices.semibold, polices.bold, polices.extrabold })
            lines.append(pdf::text(QStringLiteral("1111 0000"), { font, 12 }));
        pdf::PdfDocument document(QStringLiteral("Chiffres"));
        document.add({ pdf::PageFormat::a4({ 40, 40, 40, 40 }), pdf::column(lines), {}, {} });
        const PdfReader pdf(document.render());

        const QString fonts = pdf.fontNames().join(QLatin1Char(' '));
        for (const QString name :
            { "Inter-Regular", "Inter-Medium", "Inter-SemiBold", "Inter-Bold", "Inter-ExtraBold" })
            QVERIFY2(fonts.contains(name), qPrintable(fonts));
        // The names above prove that the five are present; the count proves that no sixth font,
        // such as the impostor or a fallback, drew part of the text.
        QCOMPARE(pdf.fontNames().size(), 5);
        QVERIFY(pdf.allFontsEmbedded());
        // Tabular figures: every digit has one width.
        const qreal ones = pdf.wordBox(0, QStringLiteral("1111")).width();
        // Two empty boxes would both be 0 wide and pass the comparison below, so the four digits
        // must first take up real room: more than 5 each at size 12.
        QVERIFY(ones > 20);
        QVERIFY2(qAbs(ones - pdf.wordBox(0, QStringLiteral("0000")).width()) < 0.05,
            qPrintable(QStringLiteral("%1 %2").arg(ones).arg(pdf.wordBox(0, QStringLiteral("0000")).width())));
    }

    void loadsTheFiveWeightsOnceForEveryCaller_data()
    {
        // The index is the position in the list built by the test, so the rows and that list must
        // keep the same order.
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("style");
        QTest::newRow("400") << 0 << "Regular";
        QTest::newRow("500") << 1 << "Medium";
        QTest::newRow("600") << 2 << "SemiBold";
        QTest::newRow("700") << 3 << "Bold";
        QTest::newRow("800") << 4 << "ExtraBold";
    }

    void loadsTheFiveWeightsOnceForEveryCaller()
    {
        QFETCH(int, index);
        QFETCH(QString, style);
        const PolicesDocument& polices = policesFacture();
        // Compares addresses, not contents: a second call must return the same object.
        QCOMPARE(&policesFacture(), &polices);
        const QFont font = QList<QFont> { polices.regular, polices.medium, polices.semibold, polices.bold,
            polices.extrabold }[index];
        // QFontInfo describes the font Qt really matched, where QFont would only repeat the
        // request, so a silent replacement shows up here.
        QCOMPARE(QFontInfo(font).family(), familleDesPolices());
        QCOMPARE(QFontInfo(font).styleName(), style);
    }

    // What a reader copies from a document is what was written: no glyph without a character behind it.
    void everyCharacterReadsBack_data()
    {
        QTest::addColumn<QString>("texte");
        QTest::newRow("hour") << "08:05";
        QTest::newRow("date and hour") << "14/12/2026 08:05";
        QTest::newRow("reference") << "V-2025-0001";
        QTest::newRow("negative") << "-30 k";
        QTest::newRow("amount") << "1 250,50 FCFA";
        QTest::newRow("ligatures") << "fi fl ffi";
        QTest::newRow("accents") << "D\u00e9finitive";
        QTest::newRow("quotes") << "\u00ab Re\u00e7u \u00bb";
        QTest::newRow("arrow and times") << "2x3 -> 6, 12\u00d73 = 36";
        QTest::newRow("ranges") << "1-2, 10:00-12:30, 3/4";
        QTest::newRow("capitals") << "\u00c9CH\u00c9ANCE: LE 14/12 \u00c0 08:05 (A-B)";
    }

    void everyCharacterReadsBack()
    {
        QFETCH(QString, texte);
        const PolicesDocument& polices = policesFacture();
        QList<pdf::BlockPtr> lines;
        for (const QFont& font : { polices.regular, polices.medium, polices.semibold, polices.bold, polices.extrabold })
            lines.append(pdf::text(texte, { font, 12 }));
        pdf::PdfDocument document(QStringLiteral("Caract\u00e8res"));
        document.add({ pdf::PageFormat::a4({ 40, 40, 40, 40 }), pdf::column(lines), {}, {} });
        const PdfReader pdf(document.render());

        // Blank lines from the extraction are dropped; what is left must be the same text five
        // times, so a line that wraps or loses a character in a single weight fails the row.
        const QStringList lus = pdf.text(0).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lus, QStringList(5, texte));
    }

    // Without the substitutions, the pairs of letters still close up as the font designs them.
    void kerningStays()
    {
        // At size 40 the gap closed between A and V is well above rounding, which lets the check
        // ask for a full unit less than the two letters measured apart.
        const QFontMetricsF metrics(QFont(policesFacture().regular.family(), 40));
        QVERIFY(metrics.horizontalAdvance(QStringLiteral("AV"))
            < metrics.horizontalAdvance(QLatin1Char('A')) + metrics.horizontalAdvance(QLatin1Char('V')) - 1);
    }

    void renamingRefusesWhatIsNotAFont()
    {
        // Failure is reported by an empty array, not by an exception, so callers have to test the
        // result before they register it.
        QVERIFY(renommerLaFamille(QByteArray("pas une police"), QStringLiteral("X")).isEmpty());
        QVERIFY(renommerLaFamille(QByteArray(), QStringLiteral("X")).isEmpty());
        QVERIFY(sansSubstitutions(QByteArray("pas une police")).isEmpty());
    }

    void aFailedLoadingStaysTheAnswer()
    {
        // The folder starts empty, so loading stops at the first file, Inter-Regular.ttf, the one
        // named in the expected message.
        QTemporaryDir dossier;
        ChargeurDePolices chargeur(dossier.path());
        const QString attendu = QStringLiteral("Impossible de charger la police des documents (Inter-Regular.ttf).");
        QVERIFY_THROWS_EXCEPTION(StateError, chargeur.polices());
        // The macro above checks only the type of the exception; a second call is needed to read
        // its message, and it shows that the failure repeats.
        try {
            chargeur.polices();
        } catch (const StateError& echec) {
            QCOMPARE(echec.message(), attendu);
        }

        // The files arriving later change nothing for this run...
        policesFacture();
        for (const QString nom :
            { "Inter-Regular.ttf", "Inter-Medium.ttf", "Inter-SemiBold.ttf", "Inter-Bold.ttf", "Inter-ExtraBold.ttf" })
            QVERIFY(QFile::copy(QStringLiteral(":/fonts/") + nom, dossier.filePath(nom)));
        // All five files are in the folder by now, so this exception can only come from the
        // failure the loader has kept.
        QVERIFY_THROWS_EXCEPTION(StateError, chargeur.polices());
        // ...while a loader that never failed reads them.
        ChargeurDePolices neuf(dossier.path());
        // Same folder, new object: the copies are good, which leaves the remembered failure as the
        // only reason for the throw above.
        QCOMPARE(QFontInfo(neuf.polices().semibold).styleName(), QStringLiteral("SemiBold"));
    }
};

QUARNET_TEST(TestPolicesFacture)

} // namespace tst_polices_facture

#include "tst_polices_facture.moc"
