/*
 * Builds label sheets, label rolls and shelf signs as PDF, then reads them back as a user would:
 * pages are rendered to images, their barcodes and QR codes decoded, and their text extracted.
 * Smaller tests cover which articles can be labelled, the page counts and the refusals. The
 * largest test renders labels at printer resolution and measures the bars in dots, because a code
 * that decodes from a sharp image may still have bars too thin or margins too narrow on paper. All
 * lengths pass through three units: millimetres for the paper, points for the PDF (72 to the inch)
 * and dots for the images.
 */
#include "barcode_reader.h"
#include "features/catalog/domain/etiquettes_articles.h"
#include "features/catalog/domain/etiquettes_pdf.h"
#include "features/catalog/domain/panneaux_rayon_pdf.h"
#include "pdf_reader.h"
#include "platform/errors/app_errors.h"
#include "test_registry.h"

#include <QTest>

namespace tst_etiquettes_panneaux {

namespace {

EtiquetteAImprimer article(const QString& code, int copies, std::optional<QString> detail = std::nullopt)
{
    return { u"Savon Dovra"_qs, detail, 1500, code, copies };
}

// Returns the message of the refusal, or an empty string when the document is built without one.
QString refus(const QList<EtiquetteAImprimer>& articles)
{
    try {
        construireEtiquettesPdf(articles, false, true, 0, u"XOF"_qs, FormatEtiquette::planche65, policesFacture());
    } catch (const ArgumentError& e) {
        return e.message();
    }
    return QString();
}

// Decodes a page at 300 dpi and keeps the symbols of one type. They are sorted because the
// decoder's order on the page is no part of what is tested.
QStringList codes(const PdfReader& pdf, int page, const QString& type)
{
    QStringList found;
    for (const DecodedSymbol& symbol : decodeSymbols(pdf.render(page, 300)))
        if (symbol.type == type)
            found.append(symbol.data);
    found.sort();
    return found;
}

// The QR code of each cell of a page of small signs, row by row ("" for a cell without one).
QStringList codesParCase(const PdfReader& pdf, int page)
{
    const QImage image = pdf.render(page, 300);
    // The margin of 18 points becomes 18 × 300 / 72 = 75 pixels. The rest of the page is cut into
    // two columns and three rows.
    const int marge = 18 * 300 / 72;
    const int w = (image.width() - 2 * marge) / 2;
    const int h = (image.height() - 2 * marge) / 3;
    QStringList found;
    for (int i = 0; i < 6; ++i) {
        // Decoding each cell on its own ties a code to its place: i = 5 is column 1, row 2, the
        // bottom right cell.
        const QList<DecodedSymbol> symbols = decodeSymbols(image.copy(marge + (i % 2) * w, marge + (i / 2) * h, w, h));
        found.append(symbols.isEmpty() ? QString() : symbols.first().data);
    }
    return found;
}

// About 8 dots per millimetre.
constexpr qreal dpiImprimante = 203;

// The page rendered at the resolution of a common label printer.
QImage imprime(const PdfReader& pdf, int page)
{
    // One byte per pixel is what lets the functions below index a line directly by x.
    return pdf.render(page, dpiImprimante).convertToFormat(QImage::Format_Grayscale8);
}

// The same, as the printer puts it on paper: every dot black or white.
QImage enNoirEtBlanc(QImage image)
{
    // The image is taken by value, so writing to its lines detaches it and the caller keeps the
    // grey version.
    for (int y = 0; y < image.height(); ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x)
            line[x] = line[x] < 128 ? 0 : 255;
    }
    return image;
}

QRect enPoints(const QRectF& points)
{
    // One point is 203 / 72, about 2.82 dots. The rectangle is rounded outwards, so a dot partly
    // covered at the edge is included.
    const qreal k = dpiImprimante / 72;
    return QRectF(points.topLeft() * k, points.size() * k).toAlignedRect();
}

// Any ink at all, a light grey hairline included.
bool noir(const QImage& image, int x, int y)
{
    // This limit is looser than the 128 used for black and white: a grey of 200 counts as ink here
    // but turns white there.
    return image.constScanLine(y)[x] < 230;
}

// The bars of a label measured on paper, along the line of the label that crosses the most bars (bars run
// down several millimetres unchanged, which no line of text does).
struct Barres
{
    int debut = 0, fin = 0; // first and last dark dot of the bars
    int blancAGauche = 0, blancADroite = 0; // blank dots before anything else is printed (frame, neighbour)
};

// Finds the bars without knowing where they were drawn. It keeps the rows that repeat unchanged
// further down, picks the one with the most bars, then takes its first and last dark dots and
// walks outwards from them to count the blank dots on each side.
Barres mesurerBarres(const QImage& image, const QRect& interieur)
{
    const int hauteurDesBarres = 12;
    const auto memeLigne = [&](int y, int autre) {
        for (int x = interieur.left(); x <= interieur.right(); ++x)
            if (noir(image, x, y) != noir(image, x, autre))
                return false;
        return true;
    };
    int meilleure = interieur.top();
    int plusDeBarres = -1;
    // Stops early enough for the row 12 dots lower to stay inside the area. Rows y, y + 6 and y +
    // 12 must be identical, which sets the bars apart from printed text.
    for (int y = interieur.top(); y + hauteurDesBarres <= interieur.bottom(); ++y) {
        if (!memeLigne(y, y + hauteurDesBarres / 2) || !memeLigne(y, y + hauteurDesBarres))
            continue;
        int barres = 0;
        // A bar is counted where a dark dot follows a blank one: blank, dark, dark, blank, dark
        // makes 2. Starting one dot in keeps x - 1 inside the area.
        for (int x = interieur.left() + 1; x <= interieur.right(); ++x)
            barres += noir(image, x, y) && !noir(image, x - 1, y) ? 1 : 0;
        if (barres > plusDeBarres) {
            plusDeBarres = barres;
            meilleure = y;
        }
    }
    // The two ends start swapped, so the first dark dot met sets both through min and max.
    Barres b { interieur.right(), interieur.left() };
    for (int x = interieur.left(); x <= interieur.right(); ++x) {
        if (noir(image, x, meilleure)) {
            b.debut = std::min(b.debut, x);
            b.fin = std::max(b.fin, x);
        }
    }
    // The walk may leave the measured area and goes on to the edge of the image, so that a frame
    // or a neighbouring label counts as the end of the blank. With bars starting at 40 and the
    // nearest ink at 19, the margin is 40 - 19 - 1 = 20 dots.
    int x = b.debut - 1;
    while (x >= 0 && !noir(image, x, meilleure))
        --x;
    b.blancAGauche = b.debut - x - 1;
    x = b.fin + 1;
    while (x < image.width() && !noir(image, x, meilleure))
        ++x;
    b.blancADroite = x - b.fin - 1;
    return b;
}

} // namespace

class TestEtiquettesPanneaux : public QObject
{
    Q_OBJECT

private slots:
    void labellableArticles()
    {
        Product plain;
        plain.id = u"p1"_qs, plain.name = u"Savon"_qs, plain.salePrice = 500, plain.currentStock = 4;
        ProductPart part;
        part.id = u"m1"_qs, part.name = u"Demi"_qs, part.salePrice = 300, part.barcode = u"55"_qs;
        ProductPart retired = part;
        retired.id = u"m2"_qs, retired.active = false;
        // One part in use and one retired: the second must not appear in the list.
        plain.parts = { part, retired };
        Product declined;
        declined.id = u"p2"_qs, declined.name = u"Chemise"_qs, declined.variantAxis1Label = u"Taille"_qs;
        // A copy of the plain product, parts included, so its absence from the result comes from
        // being a service and nothing else.
        Product service = plain;
        service.id = u"p3"_qs, service.isService = true;
        ProductVariant m;
        m.id = u"v1"_qs, m.productId = u"p2"_qs, m.axis1Value = u"M"_qs, m.axis2Value = u"Rouge"_qs, m.salePrice = 5000;
        ProductVariant l = m;
        l.id = u"v2"_qs, l.axis1Value = u"L"_qs, l.axis2Value = QString();
        ProductVariant off = m;
        off.id = u"v3"_qs, off.active = false;

        const QList<ArticleEtiquette> articles = articlesEtiquetables({ plain, declined, service }, { m, l, off });
        QStringList keys;
        for (const ArticleEtiquette& a : articles)
            keys.append(a.key);
        // A plain product gives its own label and one per active part. A product with variants
        // gives no label for itself, just one per active variant. The key joins the product's id
        // to that of the part or variant.
        QCOMPARE(keys, (QStringList { u"p1"_qs, u"p1/morceau:m1"_qs, u"p2/v1"_qs, u"p2/v2"_qs }));
        QCOMPARE(articles.at(2).detail.value_or(QString()), u"M / Rouge"_qs);
        // An empty second axis leaves no trailing separator.
        QCOMPARE(articles.at(3).detail.value_or(QString()), u"L"_qs);
        QVERIFY(articles.at(1).estUnMorceau);
        QVERIFY(!articles.at(0).aUnCode());
    }

    void pageCounts()
    {
        // The third argument is the number of cells skipped at the start: 65 labels fill a sheet
        // exactly, and one skipped cell pushes the last label to a second one.
        QCOMPARE(nombreDePages(FormatEtiquette::planche65, 65, 0), 1);
        QCOMPARE(nombreDePages(FormatEtiquette::planche65, 65, 1), 2);
        // 30 skipped cells exceed a sheet of 24 and are not reduced: 30 + 1 = 31 cells take two
        // pages.
        QCOMPARE(nombreDePages(FormatEtiquette::planche24, 1, 30), 2);
        // On a roll each label is a page and the skipped cells do not count.
        QCOMPARE(nombreDePages(FormatEtiquette::rouleau, 5, 3), 5);
        QCOMPARE(nombreDePages(FormatEtiquette::rouleau, 0, 0), 0);
    }

    void refusals()
    {
        QCOMPARE(refus({ article(u"1"_qs, 0) }), u"Aucune étiquette à imprimer."_qs);
        // The limit applies to the total of all articles, 2000 + 1001 = 3001, and not to each one.
        QCOMPARE(refus({ article(u"1"_qs, 2000), article(u"2"_qs, 1001) }),
            u"Trop d'étiquettes d'un coup (3001) : 3000 au plus."_qs);
        // A code made of blanks counts as no code, and one such article refuses the whole print.
        QCOMPARE(refus({ article(u"1"_qs, 1), article(u"  "_qs, 1) }),
            u"Un article sans code-barres ne peut pas être étiqueté."_qs);
    }

    void sheets()
    {
        const QByteArray full = construireEtiquettesPdf({ article(u"6001234500011"_qs, 65) }, false, true, 0, u"XOF"_qs,
            FormatEtiquette::planche65, policesFacture());
        const PdfReader one(full);
        QCOMPARE(one.pageCount(), 1);
        QCOMPARE(one.info(u"Title"_qs), u"Étiquettes"_qs);

        const QByteArray used
            = construireEtiquettesPdf({ article(u"ABC-42"_qs, 60), article(u"2000000000121"_qs, 5, u"M"_qs) }, false,
                true, 1, u"XOF"_qs, FormatEtiquette::planche65, policesFacture());
        const PdfReader two(used);
        QCOMPARE(two.pageCount(), 2);
        // The first cell stays blank: the first label starts in the second column.
        const QRectF first = two.wordBox(0, u"ABC-42"_qs);
        // The left margin is 9.75 mm and a cell is 38.1 mm wide, so the second column starts at
        // 47.85 mm, about 135.6 points.
        QVERIFY(first.left() > 9.75 * 72 / 25.4 + 38.1 * 72 / 25.4);
        QVERIFY(two.text(0).contains(u"FCFA"_qs));
        // 1 skipped cell, 60 + 4 labels on the first sheet: the second holds the last label alone.

        QCOMPARE(codes(two, 1, u"CODE-128"_qs), QStringList { u"2000000000121"_qs });
    }

    void roll()
    {
        // Skipping 7 cells has no effect on a roll, which still gives 5 pages. The third argument
        // is false here, so the price is not printed and FCFA must be missing from the text.
        const QByteArray bytes = construireEtiquettesPdf(
            { article(u"12345678"_qs, 5) }, false, false, 7, u"XOF"_qs, FormatEtiquette::rouleau, policesFacture());
        const PdfReader pdf(bytes);
        QCOMPARE(pdf.pageCount(), 5);
        for (int page = 0; page < 5; ++page) {
            QVERIFY(qAbs(pdf.pageSize(page).width() - 50 * 72 / 25.4) < 1);
            QVERIFY(qAbs(pdf.pageSize(page).height() - 30 * 72 / 25.4) < 1);
        }
        QVERIFY(!pdf.text(0).contains(u"FCFA"_qs));
        QCOMPARE(codes(pdf, 4, u"CODE-128"_qs), QStringList { u"12345678"_qs });
    }

    void everyLabelReadsBackWithItsNeighbours_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("cadre");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("modules"); // of the Code 128 symbol, by its shortest encoding; 0: printed as text
        struct Code
        {
            const char* nom;
            QString code;
            int modules;
        };
        // A Code 128 symbol takes 11 modules per character and 13 for the stop. "12345678" packs
        // into 4 pairs, plus start and check: 6 × 11 + 13 = 79. "PRD-000123" needs 4 letters and
        // signs, a switch to digits and 3 pairs: 10 × 11 + 13 = 123.
        const QList<Code> codes { { "EAN-13", u"6001234500011"_qs, 123 }, { "8 digits", u"12345678"_qs, 79 },
            { "PRD", u"PRD-000123"_qs, 123 }, { "22 characters", u"CMR-DLA-2024-000123456"_qs, 244 } };
        for (const FormatEtiquette format : formatsEtiquette()) {
            for (const bool cadre : { false, true }) {
                for (const Code& c : codes) {
                    // Ten blank modules each side, modules of 0.25 mm at least, in the label's inner width.
                    const bool lisible = !(c.modules == 244 && format != FormatEtiquette::planche24);
                    // A count of 0 tells the test to expect text without bars. With its margins
                    // the 244-module code needs 264 × 0.25 = 66 mm, more than the 38.1 mm cell of
                    // the 65-label sheet or the 50 mm roll.
                    QTest::addRow("%s %s %s", qPrintable(mesures(format).titre), cadre ? "framed" : "unframed", c.nom)
                        << int(format) << cadre << c.code << (lisible ? c.modules : 0);
                }
            }
        }
    }

    void everyLabelReadsBackWithItsNeighbours()
    {
        QFETCH(int, format);
        QFETCH(bool, cadre);
        QFETCH(QString, code);
        QFETCH(int, modules);
        const FormatEtiquette papier = FormatEtiquette(format);
        const MesuresEtiquette& m = mesures(papier);
        const bool rouleau = papier == FormatEtiquette::rouleau;
        // A sheet is filled completely, so that labels are tested with neighbours around them;
        // three pages are enough for a roll.
        const int etiquettes = rouleau ? 3 : m.cases();
        const PdfReader pdf(construireEtiquettesPdf(
            { article(code, etiquettes, u"M"_qs) }, cadre, true, 0, u"XOF"_qs, papier, policesFacture()));
        QCOMPARE(pdf.pageCount(), rouleau ? etiquettes : 1);
        // The function that announces whether a code gets bars must agree with what the document
        // really prints.
        QCOMPARE(codeEnBarres(code, papier), modules > 0);

        const qreal mm = 72 / 25.4;
        const QSizeF cellule(m.largeurMm * mm, m.hauteurMm * mm);
        // The search for bars is set in from the cell's edges by this much, so that what is
        // printed along the edge is not taken for bars.
        const qreal marge = 2 * m.echelle;
        QImage papierImprime;
        for (int i = 0; i < etiquettes; ++i) {
            const int page = rouleau ? i : 0;
            // A sheet is rendered once, for its first label; on a roll each label has its own
            // page.
            if (i == 0 || rouleau)
                papierImprime = imprime(pdf, page);
            // Cells are numbered row by row: the remainder by the number of columns gives the
            // column, the quotient the row. On a roll the label is the page itself and starts at
            // its corner.
            const QPointF coin = rouleau ? QPointF()
                                         : QPointF(m.margeGaucheMm * mm + (i % m.colonnes) * cellule.width(),
                                             m.margeHautMm * mm + (i / m.colonnes) * cellule.height());
            const QRectF etiquette(coin, cellule);
            // What a scanner sees around the label: half of each neighbour.
            const QRect vue = enPoints(etiquette.adjusted(-cellule.width() / 2, -cellule.height() / 2,
                                           cellule.width() / 2, cellule.height() / 2))
                                  .intersected(papierImprime.rect());
            const QString ou = QStringLiteral("label %1 (page %2)").arg(i + 1).arg(page + 1);
            // Both the grey rendering and its black and white version must read: rounding each dot
            // can thicken or thin a bar.
            for (const QImage& vu : { papierImprime.copy(vue), enNoirEtBlanc(papierImprime.copy(vue)) }) {
                const QList<DecodedSymbol> lus = decodeSymbols(vu);
                if (modules == 0) {
                    QVERIFY2(lus.isEmpty(), qPrintable(ou));
                    continue;
                }
                // Exactly one symbol: the label reads, and the halves of its neighbours in view
                // neither add a code nor disturb it.
                QCOMPARE(lus.size(), 1);
                QVERIFY2(lus.first().type == u"CODE-128"_qs && lus.first().data == code, qPrintable(ou));
            }
            if (modules == 0)
                continue;
            // The first label, the last one and each seventh are measured; the decoding above has
            // already run on all of them.
            if (i > 0 && i < etiquettes - 1 && i % 7 != 0)
                continue; // the measures below are the same on every label: a few suffice
            const Barres barres
                = mesurerBarres(papierImprime, enPoints(etiquette.adjusted(marge, marge, -marge, -marge)));
            // The width of the bars in dots divided by the number of modules: 246 dots for 123
            // modules make 2 dots each.
            const qreal module = qreal(barres.fin - barres.debut + 1) / modules;
            // 0.25 mm at 203 dpi is 1.998 dots, with 0.05 allowed for rounding.
            QVERIFY2(module >= 0.25 * dpiImprimante / 25.4 - 0.05, qPrintable(ou + QString::number(module)));
            // Code 128 asks for ten blank modules on each side. Two dots are allowed for rounding,
            // so bars of 2-dot modules need 18 blank dots.
            QVERIFY2(barres.blancAGauche >= 10 * module - 2 && barres.blancADroite >= 10 * module - 2,
                qPrintable(ou
                    + QStringLiteral(": %1 and %2 blank dots for modules of %3")
                          .arg(barres.blancAGauche)
                          .arg(barres.blancADroite)
                          .arg(module)));
        }
        // With or without bars, the code is written on every label.
        int ecrits = 0;
        for (int page = 0; page < pdf.pageCount(); ++page)
            ecrits += pdf.text(page).count(code);
        QCOMPARE(ecrits, etiquettes);
    }

    void shelfSigns()
    {
        // Seven signs on purpose: six fill a page of small signs, and the seventh has to open a
        // second one. The first has a count of 1, to check the singular, and a name with
        // characters that need escaping.
        QList<PanneauDeRayon> signs { { u"Fruits & Légumes"_qs, 1 } };
        for (int i = 2; i <= 7; ++i)
            signs.append({ u"Rayon "_qs + QString::number(i), i });
        const PdfReader large(
            construirePanneauxDeRayonPdf(u"shop-1"_qs, FormatPanneau::grand, u"Chez Awa"_qs, signs, policesFacture()));
        QCOMPARE(large.pageCount(), 7);
        QCOMPARE(large.info(u"Author"_qs), u"Chez Awa"_qs);
        // The name is percent-encoded as UTF-8, so "&" becomes %26 and "é" becomes %C3%A9, and
        // neither can be confused with the colons between the fields.
        QCOMPARE(codes(large, 0, u"QR-Code"_qs), QStringList { u"ZQRAYON:1:shop-1:Fruits%20%26%20L%C3%A9gumes"_qs });
        QVERIFY(large.compactText(0).contains(u"1produitàcompter"_qs));
        QVERIFY(large.compactText(1).contains(u"2produitsàcompter"_qs));

        const PdfReader small(
            construirePanneauxDeRayonPdf(u"shop-1"_qs, FormatPanneau::petit, u"Chez Awa"_qs, signs, policesFacture()));
        QCOMPARE(small.pageCount(), 2);
        // The seventh sign must sit in the first cell, with the other five empty.
        QCOMPARE(codesParCase(small, 1), (QStringList { u"ZQRAYON:1:shop-1:Rayon%207"_qs, {}, {}, {}, {}, {} }));
        const QStringList first = codesParCase(small, 0);
        QCOMPARE(first.at(0), u"ZQRAYON:1:shop-1:Fruits%20%26%20L%C3%A9gumes"_qs);
        QCOMPARE(first.at(5), u"ZQRAYON:1:shop-1:Rayon%206"_qs);

        // The size shrinks by steps with the length of the name: 10 characters keep the full 72,
        // 11 drop to 0.82 of it, 25 to half.
        QCOMPARE(tailleDuNom(u"0123456789"_qs, 72), 72.0);
        QCOMPARE(tailleDuNom(u"01234567890"_qs, 72), 72 * 0.82);
        QCOMPARE(tailleDuNom(QString(25, u'x'), 72), 36.0);
        // An empty list of signs is refused rather than giving a document without pages.
        QVERIFY_THROWS_EXCEPTION(
            ArgumentError, construirePanneauxDeRayonPdf(u"s"_qs, FormatPanneau::petit, u"n"_qs, {}, policesFacture()));
    }
};

QUARNET_TEST(TestEtiquettesPanneaux)

} // namespace tst_etiquettes_panneaux

#include "tst_etiquettes_panneaux.moc"
