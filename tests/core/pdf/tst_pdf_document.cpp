/*
 * Checks the PDF layout engine by writing documents and reading them back. Blocks are composed
 * into a flow, PdfDocument renders it to bytes, and PdfReader gives back words with their boxes,
 * page sizes, fonts, metadata or pixels; barcodes are decoded from a rendered page. The pagination
 * tests go through renderBetweenBands, which puts known words above and below the body, and mostly
 * through bodyWords, which drops whatever strays over those bands. Numbered words then show
 * whether content was lost, repeated or reordered at a page break. Expected positions are in
 * points and are worked out from the margins set here.
 */
#include "barcode_reader.h"
#include "core/pdf/pdf_blocks.h"
#include "core/pdf/pdf_document.h"
#include "core/pdf/polices_facture.h"
#include "image_samples.h"
#include "pdf_reader.h"
#include "platform/errors/app_errors.h"
#include "test_registry.h"

#include <QtTest>

namespace tst_pdf_document {

using namespace pdf;

namespace {

const QColor ink(0x16, 0x20, 0x1A);

TextStyle style(const QFont& font, qreal size = 9.5, const QColor& color = ink, qreal spacing = 0)
{
    return { font, size, color, spacing };
}

// The default margins are 40 at the left and right, 36 at the top and 28 at the bottom. A4 is
// 841.89 points high, which leaves about 778 for the body; the page break tests choose their
// heights against that figure.
QByteArray renderBody(BlockPtr body, const PageFormat& format = PageFormat::a4({ 40, 36, 40, 28 }))
{
    PdfDocument document(QStringLiteral("Essai"));
    document.add({ format, std::move(body), {}, {} });
    return document.render();
}

// Line breaks and repeated blanks become single spaces, so a phrase is found even if the reader
// splits it over lines.
QString wordsOf(const QString& text)
{
    return text.simplified();
}

// Rows of the given colour (nearly), at column x of a picture.
QList<int> rowsOfColour(const QImage& picture, int x, const QColor& colour)
{
    // Rows come out from top to bottom, so first() is the upper edge of a shape and last() its
    // lower edge. The list is empty when the colour is absent, and callers must rule that out
    // before using either.
    QList<int> rows;
    for (int y = 0; y < picture.height(); ++y) {
        const QColor c = picture.pixelColor(x, y);
        if (qAbs(c.red() - colour.red()) < 40 && qAbs(c.green() - colour.green()) < 40
            && qAbs(c.blue() - colour.blue()) < 40)
            rows.append(y);
    }
    return rows;
}

// The document's pages with a header and a footer, so that tests can see the body stays between them.
QByteArray renderBetweenBands(BlockPtr body, const TextStyle& small)
{
    // ENTETE and PIED mark the inner edges of the bands for bodyWords. Each band also has a gap of
    // 6 points on the body's side, which the distances measured in the tests include.
    PdfDocument document(QStringLiteral("Essai"));
    document.add({ PageFormat::a4({ 40, 36, 40, 28 }), std::move(body),
        [small](int, int) {
            return column({ text(QStringLiteral("ENTETE"), small), gap(6) });
        },
        [small](int page, int count) {
            return column({ gap(6), text(QStringLiteral("PIED p%1/%2").arg(page).arg(count), small) });
        } });
    return document.render();
}

// Every word of the body, page after page, checking that none reaches into the header or the footer.
QStringList bodyWords(const PdfReader& pdf)
{
    QStringList words;
    for (int page = 0; page < pdf.pageCount(); ++page) {
        // The limits are read from the page itself, so they follow the real height of the bands.
        // The markers must be present on each page for this to work.
        const qreal top = pdf.wordBox(page, QStringLiteral("ENTETE")).bottom();
        const qreal bottom = pdf.wordBox(page, QStringLiteral("PIED")).top();
        for (const PdfWord& word : pdf.words(page)) {
            // The footer's "p1/3" is recognised by its p and its slash. A body word of that shape
            // would be skipped as well, so test data must avoid it.
            if (word.text == QLatin1String("ENTETE") || word.text == QLatin1String("PIED")
                || (word.text.startsWith(QLatin1Char('p')) && word.text.contains(QLatin1Char('/'))))
                continue;
            // A stray word is logged and left out rather than failing here; the caller notices
            // because its list no longer matches the expected one.
            if (word.box.top() < top || word.box.bottom() > bottom)
                qWarning() << "over a band:" << word.text << "page" << page + 1 << word.box << top << bottom;
            else
                words.append(word.text);
        }
    }
    return words;
}

QStringList numbered(const QString& prefix, int count)
{
    // Numbers are padded to at least three digits, as in "Ligne001", so labels stay whole words
    // and are easy to compare. Past 999 they simply get longer: 1200 gives "Puce1200".
    QStringList list;
    for (int i = 1; i <= count; ++i)
        list.append(prefix + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')));
    return list;
}

} // namespace

class TestPdfDocument : public QObject
{
    Q_OBJECT

private:
    const PolicesDocument& polices() const { return policesFacture(); }

    // An invoice-like document: a heading with a barcode, a table of `lines` rows and a numbered footer.
    PdfDocument invoice(int lines, bool repeatHeader, std::optional<QString> author) const
    {
        // The returned document keeps a footer callback that uses this object's fonts through
        // `this`, so it must be rendered while the test object is alive.
        const TextStyle body = style(polices().regular);
        const TextStyle head = style(polices().semibold, 8, Qt::white, 0.6);
        QList<TableRow> rows;
        // Row 1 reads "Article 01" and "1 500", row 40 reads "Article 40" and "40 500". Two-digit
        // labels keep one from being part of another.
        for (int i = 1; i <= lines; ++i)
            rows.append({ { text(QStringLiteral("Article %1").arg(i, 2, 10, QLatin1Char('0')), body),
                              text(QStringLiteral("%1 500").arg(i), body, { .align = Align::End }) },
                i % 2 ? QColor(Qt::white) : QColor(0xF7, 0xF6, 0xF2), {}, { 0.6, QColor(0xE3, 0xE4, 0xDC) } });
        TableOptions options { .columns = { { .flex = 5 }, { .flex = 2 } }, .cellPadding = { 6, 7, 6, 7 } };
        options.repeatHeader = repeatHeader;
        const TableRow header { .cells = { text(QStringLiteral("DÉSIGNATION"), head),
                                    text(QStringLiteral("MONTANT"), head, { .align = Align::End }) },
            .background = QColor(0x2B, 0x56, 0x42) };

        PdfDocument document(QStringLiteral("Facture VNT-2024-000123"), author);
        document.add({ PageFormat::a4({ 40, 36, 40, 28 }),
            column({ row({ flex(text(QStringLiteral("Boutique Éclair"), style(polices().bold, 16))),
                         column({ text(QStringLiteral("FACTURE"), style(polices().bold, 24, ink, 3)), gap(8),
                                    barcode(Symbology::Code128, QStringLiteral("VNT-2024-000123"), 130, 24, ink) },
                             { .cross = Cross::End }) }),
                gap(22), table(options, header, rows) }),
            {}, [this](int page, int count) {
                // The footer is built from the page number and the total, so "Page 1 / 2" can only
                // be right once the engine knows how many pages there are.
                const TextStyle small = style(polices().regular, 7.5, QColor(0x5C, 0x66, 0x60));
                return column({ rule(0.6, QColor(0xE3, 0xE4, 0xDC)), gap(6),
                    row({ flex(text(QStringLiteral("RCCM : RC/DLA/2020/B/123"), small)),
                        text(QStringLiteral("Page %1 / %2").arg(page).arg(count), small) }) });
            } });
        return document;
    }

private slots:
    void writesATwoPageDocumentReadableBack()
    {
        // A second is allowed on each side because the date read back holds whole seconds: a
        // document made at 10:00:05.8 reads as 10:00:05, before the moment the test began.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        const PdfDocument document = invoice(40, true, QStringLiteral("Boutique Éclair"));
        const QByteArray bytes = document.render();
        const QDateTime after = QDateTime::currentDateTime().addSecs(1);

        PdfReader pdf(bytes);
        QVERIFY(pdf.isValid());
        QCOMPARE(pdf.pageCount(), 2);
        for (int page = 0; page < 2; ++page) {
            // A4 is 210 × 297 mm; at 72 points to 25.4 mm that is 595.28 × 841.89 points.
            QVERIFY(qAbs(pdf.pageSize(page).width() - 595.28) < 1);
            QVERIFY(qAbs(pdf.pageSize(page).height() - 841.89) < 1);
        }
        const QString first = wordsOf(pdf.text(0));
        const QString second = wordsOf(pdf.text(1));
        // compactText has no blanks, so "Article 01" followed by "1 500" reads as Article011500.
        // This pins the reading order from the heading to the first row, with the barcode adding
        // no text.
        QVERIFY2(pdf.compactText(0).startsWith(QStringLiteral("BoutiqueÉclairFACTUREDÉSIGNATIONMONTANTArticle011500")),
            qPrintable(first));
        QVERIFY(first.contains(QStringLiteral("Page 1 / 2")));
        QVERIFY(second.contains(QStringLiteral("Page 2 / 2")));
        QVERIFY(second.contains(QStringLiteral("Article 40 40 500")));

        // Every row once, in order, across the two pages.
        const QString all = first + QLatin1Char(' ') + second;
        // Starting at -1 lets the first label stand at index 0.
        qsizetype previous = -1;
        for (int i = 1; i <= 40; ++i) {
            const QString label = QStringLiteral("Article %1").arg(i, 2, 10, QLatin1Char('0'));
            // A count of 1 excludes both a lost row and one drawn again after the break. It relies
            // on the padding: "Article 4" would also be found in "Article 40".
            QCOMPARE(all.count(label), 1);
            QVERIFY2(all.indexOf(label) > previous, qPrintable(label));
            previous = all.indexOf(label);
        }

        // Embedded fonts let the document look the same on a machine without Inter.
        QVERIFY(pdf.allFontsEmbedded());
        for (const QString name : { "Inter-Regular", "Inter-SemiBold", "Inter-Bold" })
            QVERIFY2(pdf.fontNames().join(QLatin1Char(' ')).contains(name), qPrintable(pdf.fontNames().join(", ")));

        QCOMPARE(pdf.info(QStringLiteral("Title")), QStringLiteral("Facture VNT-2024-000123"));
        QCOMPARE(pdf.info(QStringLiteral("Author")), QStringLiteral("Boutique Éclair"));
        QCOMPARE(pdf.info(QStringLiteral("Creator")), QStringLiteral("Zelvora"));
        QVERIFY(pdf.info(QStringLiteral("Producer")).startsWith(QStringLiteral("Qt ")));
        QVERIFY(pdf.creationDate() >= before && pdf.creationDate() <= after);
        // The date in the file must be the one the document reports, to the second; milliseconds
        // are left out of the comparison.
        QCOMPARE(pdf.creationDate().toSecsSinceEpoch(), document.creationDate().toSecsSinceEpoch());

        // The symbol is decoded from the picture of the page, which shows that the bars survive
        // scaling to 130 points and drawing at 200 dpi.
        const QList<DecodedSymbol> symbols = decodeSymbols(pdf.render(0, 200));
        QCOMPARE(symbols.size(), 1);
        QCOMPARE(symbols.first().type, QStringLiteral("CODE-128"));
        QCOMPARE(symbols.first().data, QStringLiteral("VNT-2024-000123"));
    }

    void tableHeaderRepeatsOnlyWhenAsked_data()
    {
        QTest::addColumn<bool>("repeat");
        QTest::newRow("repeated") << true;
        QTest::newRow("first page only") << false;
    }

    void tableHeaderRepeatsOnlyWhenAsked()
    {
        QFETCH(bool, repeat);
        PdfReader pdf(invoice(40, repeat, std::nullopt).render());
        QCOMPARE(pdf.pageCount(), 2);
        QVERIFY(pdf.compactText(0).contains(QStringLiteral("DÉSIGNATION")));
        // The heading must be on the second page exactly when repeat is set. Both cases run to two
        // pages, so the second page exists either way.
        QCOMPARE(pdf.compactText(1).contains(QStringLiteral("DÉSIGNATION")), repeat);
        // Without an author the field reads back empty.
        QVERIFY(pdf.info(QStringLiteral("Author")).isEmpty());
    }

    void rollPageIsAsTallAsItsContent()
    {
        // Builds a receipt of the given number of lines on an 80 mm roll and returns it already
        // open for reading. The height is not given: it has to come from the content.
        auto ticket = [this](int lines) {
            QList<BlockPtr> items { text(QStringLiteral("Boutique Éclair"), style(polices().bold, 12),
                                        { .align = Align::Center }),
                rule(0.7, QColor(0x75, 0x75, 0x75), 3, 3) };
            for (int i = 1; i <= lines; ++i)
                items.append(row({ flex(text(QStringLiteral("Ligne %1").arg(i), style(polices().regular, 9))),
                    text(QStringLiteral("1 000 FCFA"), style(polices().regular, 9)) }));
            return PdfReader(renderBody(column(items), PageFormat::roll(80, { 6, 10, 6, 10 })));
        };
        const PdfReader shortTicket = ticket(3);
        const PdfReader longTicket = ticket(80);
        QCOMPARE(shortTicket.pageCount(), 1);
        QCOMPARE(longTicket.pageCount(), 1);
        // 80 mm is 80 / 25.4 * 72 = 226.77 points.
        QVERIFY(qAbs(shortTicket.pageSize(0).width() - 226.77) < 1);
        QVERIFY(shortTicket.pageSize(0).height() < 120);
        // 900 points is more than an A4 page holds, so this also shows that a roll is not cut at a
        // usual page height.
        QVERIFY(longTicket.pageSize(0).height() > 900);
        QVERIFY(longTicket.text(0).contains(QStringLiteral("Ligne 80")));
        // The last line sits just above the bottom margin.
        const QRectF last = longTicket.wordBox(0, QStringLiteral("80"));
        // The bottom margin is 10 points. The distance must lie between 9 and 14, which leaves a
        // little for the space under the letters and none for an extra line.
        QVERIFY(longTicket.pageSize(0).height() - last.bottom() > 9);
        QVERIFY(longTicket.pageSize(0).height() - last.bottom() < 14);
    }

    void textIsAlignedWrappedAndSpaced()
    {
        const TextStyle body = style(polices().regular, 10);
        BoxStyle narrow;
        // The sentence is wider than 100 points at size 10, so it has to wrap, and the next one
        // has to be cut by maxLines.
        narrow.width = 100;
        const QByteArray bytes = renderBody(column({
            text(QStringLiteral("Gauche"), body),
            text(QStringLiteral("Centre"), body, { .align = Align::Center }),
            text(QStringLiteral("Droite"), body, { .align = Align::End }),
            row({ flex(text(QStringLiteral("Libellé"), body)), text(QStringLiteral("Valeur"), body) }),
            box(text(QStringLiteral("alpha beta gamma delta epsilon zeta eta theta"), body), narrow),
            box(text(QStringLiteral("premier second troisième"), body, { .maxLines = 1 }), narrow),
            text(QStringLiteral("ESPACE"), style(polices().semibold, 10)),
            text(QStringLiteral("ESPACÉ"), style(polices().semibold, 10, ink, 3)),
            text(QStringLiteral("un\ndeux"), body),
        }));
        PdfReader pdf(bytes);
        const qreal left = 40;
        const qreal right = pdf.pageSize(0).width() - 40;
        QVERIFY(qAbs(pdf.wordBox(0, QStringLiteral("Gauche")).left() - left) < 1.5);
        QVERIFY(qAbs(pdf.wordBox(0, QStringLiteral("Centre")).center().x() - pdf.pageSize(0).width() / 2) < 1.5);
        QVERIFY(qAbs(pdf.wordBox(0, QStringLiteral("Droite")).right() - right) < 1.5);
        // The flexible cell takes the width left over, which pushes the fixed text against the
        // right margin.
        QVERIFY(qAbs(pdf.wordBox(0, QStringLiteral("Valeur")).right() - right) < 1.5);
        QCOMPARE(pdf.wordBox(0, QStringLiteral("Valeur")).top(), pdf.wordBox(0, QStringLiteral("Libellé")).top());

        // Wrapped inside 100 points: several lines, none past the box.
        const QRectF alpha = pdf.wordBox(0, QStringLiteral("alpha"));
        const QRectF theta = pdf.wordBox(0, QStringLiteral("theta"));
        QVERIFY(theta.top() > alpha.top() + 20);
        // The box starts at the left margin of 40, so its right edge is at 140; half a point is
        // allowed for rounding.
        QVERIFY(pdf.wordBox(0, QStringLiteral("epsilon")).right() <= left + 100.5);

        // With maxLines set to 1 the start of the sentence is kept and the words that would go on
        // a second line are dropped.
        QVERIFY(!pdf.wordBox(0, QStringLiteral("premier")).isNull());
        QVERIFY(!pdf.text(0).contains(QStringLiteral("troisième")));

        const qreal plain = pdf.wordBox(0, QStringLiteral("ESPACE")).width();
        // Readers split spaced letters into words of their own.
        const qreal spaced = pdf.wordBox(0, QStringLiteral("É")).right() - pdf.wordBox(0, QStringLiteral("E")).left();
        // Six letters have five gaps of 3 points, so the spaced word is 15 points wider than the
        // plain one. The accent on the last letter lets the reader find it apart from the first E.
        QVERIFY2(qAbs(spaced - plain - 5 * 3) < 0.5, qPrintable(QStringLiteral("%1 %2").arg(plain).arg(spaced)));

        QVERIFY(pdf.wordBox(0, QStringLiteral("deux")).top() > pdf.wordBox(0, QStringLiteral("un")).top() + 10);
    }

    void barcodesDecodeBack_data()
    {
        QTest::addColumn<int>("symbology");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("type");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("height");
        QTest::newRow("ticket number") << int(Symbology::Code128) << "VNT-2024-000123"
                                       << "CODE-128" << 150.0 << 28.0;
        QTest::newRow("product code") << int(Symbology::Code128) << "6181234567890"
                                      << "CODE-128" << 100.0 << 21.32;
        // The percent signs are plain data here: the code must give back the same characters,
        // neither decoded nor encoded again.
        QTest::newRow("shelf code") << int(Symbology::QrCode) << "ZQRAYON:1:shop-1:Fruits%20%26%20L%C3%A9gumes"
                                    << "QR-Code" << 120.0 << 120.0;
    }

    void barcodesDecodeBack()
    {
        QFETCH(int, symbology);
        QFETCH(QString, data);
        QFETCH(QString, type);
        QFETCH(qreal, width);
        QFETCH(qreal, height);
        PdfReader pdf(
            renderBody(column({ barcode(Symbology(symbology), data, width, height) }, { .cross = Cross::Center })));
        // At 300 dpi the narrowest symbol, 100 points wide, covers about 417 pixels.
        const QList<DecodedSymbol> symbols = decodeSymbols(pdf.render(0, 300));
        QCOMPARE(symbols.size(), 1);
        QCOMPARE(symbols.first().type, type);
        QCOMPARE(symbols.first().data, data);
    }

    void barcodeRefusesDataItCannotHold()
    {
        try {
            // The refusal comes when the block is built, before there is a document. A try block
            // is used instead of the macro below because the message is checked too, and it must
            // quote the refused text.
            barcode(Symbology::Code128, QStringLiteral("Prix 10 €"), 100, 20);
            QFAIL("a Code 128 cannot hold the euro sign");
        } catch (const ArgumentError& error) {
            QCOMPARE(error.message(), QStringLiteral("Ce texte ne peut pas être mis en code-barres : « Prix 10 € »."));
        }
        QVERIFY_THROWS_EXCEPTION(ArgumentError, barcode(Symbology::QrCode, QString(), 100, 100));
    }

    void imagesFitTheirBoxAndUnreadableOnesLeaveItEmpty()
    {
        // Twice as wide as high, so in an 80 × 80 space it is doubled to 80 × 40 and leaves 40
        // points of height free.
        QImage red(40, 20, QImage::Format_ARGB32);
        red.fill(Qt::red);
        const QByteArray png = imageEncodee(red);

        BoxStyle blue;
        // The blue background shows wherever the picture does not cover the box, which makes the
        // free space measurable.
        blue.background = Qt::blue;
        blue.width = 80;
        const QByteArray bytes = renderBody(column({ box(image(png, 80, 80), blue),
            image(QByteArray("pas une image"), {}, 40), text("Après", style(polices().regular)) }));
        PdfReader pdf(bytes);
        // At 72 dpi one pixel is one point: the picture, 80 × 40 once fitted, is centred in the 80 × 80 box.
        const QImage page = pdf.render(0, 72);
        // The free 40 points are shared as 20 above and 20 below: red runs from row 36 + 20 = 56
        // to row 36 + 59 = 95. Column 80 is the middle of the box, which spans 40 to 120.
        QVERIFY(qAbs(rowsOfColour(page, 80, Qt::red).first() - (36 + 20)) <= 1);
        QVERIFY(qAbs(rowsOfColour(page, 80, Qt::red).last() - (36 + 59)) <= 1);
        QVERIFY(qAbs(rowsOfColour(page, 80, Qt::blue).first() - 36) <= 1);
        // Column 130 is 10 points past the box, so blue here would mean the background ignored the
        // width of 80.
        QVERIFY(rowsOfColour(page, 130, Qt::blue).isEmpty());
        // The unreadable picture keeps its 40 points.
        QVERIFY(qAbs(pdf.wordBox(0, QStringLiteral("Après")).top() - (36 + 80 + 40)) < 3);
    }

    void boxesStacksAndRotation()
    {
        BoxStyle bar;
        bar.background = Qt::black;
        bar.height = 4;
        bar.width = 300;
        BoxStyle framed;
        framed.border(2, Qt::green).corners(5);
        framed.padding = { 12, 5, 12, 5 };
        framed.width = 200;
        // The blocks are stacked from the top margin of 36 with Cross::Start, so they keep their
        // own widths at the left margin. The checks below add up the heights in this order: bar 4,
        // gap 40, stack 20, gap 20, framed box.
        const QByteArray bytes
            = renderBody(column({ rotated(box(nullptr, bar), 0.12), gap(40),
                                    stack({ { { 86, 6 }, text(QStringLiteral("Cachet"), style(polices().semibold)) },
                                              { { 0, 30 }, box(nullptr, bar) } },
                                        20, true),
                                    gap(20), box(text(QStringLiteral("PAYÉE"), style(polices().bold, 17)), framed) },
                { .cross = Cross::Start }));
        PdfReader pdf(bytes);
        const QImage page = pdf.render(0, 72);

        // Turned anticlockwise: the bar's left end is lower on the page than its right end.
        const QList<int> leftEnd = rowsOfColour(page, 40 + 20, Qt::black);
        const QList<int> rightEnd = rowsOfColour(page, 40 + 280, Qt::black);
        QVERIFY(!leftEnd.isEmpty() && !rightEnd.isEmpty());
        // The angle is in radians. Over the 260 points between the two columns, a slope of 0.12
        // gives a difference of about 31 points; less the bar's thickness of 4, that is still
        // above 20.
        QVERIFY2(leftEnd.first() > rightEnd.last() + 20,
            qPrintable(QStringLiteral("%1 %2").arg(leftEnd.first()).arg(rightEnd.last())));

        // Placed children sit at their offsets; what leaves the clipped area is not drawn.
        const qreal stackTop = 36 + 4 + 40;
        // Turning the bar does not change the height it takes in the layout, which stays 4, so the
        // stack begins at 80 and the word is expected near (126, 86).
        const QRectF cachet = pdf.wordBox(0, QStringLiteral("Cachet"));
        QVERIFY(qAbs(cachet.left() - (40 + 86)) < 1.5);
        QVERIFY(qAbs(cachet.top() - (stackTop + 6)) < 3);
        // The second child lies 30 points down in a stack 20 high, so it would show at rows 110 to
        // 114 if it were not clipped. Rows above 100 are allowed because the turned bar crosses
        // this column too.
        for (int y : rowsOfColour(page, 40 + 150, Qt::black))
            QVERIFY(y < stackTop + 20 || y > stackTop + 40);

        // A uniform border is drawn all round, inside the box.
        const qreal boxTop = stackTop + 20 + 20;
        const QList<int> greenRows = rowsOfColour(page, 40 + 100, Qt::green);
        QVERIFY(!greenRows.isEmpty());
        // The frame starts at 80 + 20 + 20 = 120, and the first green row must be there: the
        // border is drawn within the box and not around it.
        QVERIFY(qAbs(greenRows.first() - boxTop) <= 1);
        // The left border covers columns 40 to 42, so column 41 meets it.
        QVERIFY(!rowsOfColour(page, 40 + 1, Qt::green).isEmpty());
    }

    void pageBreaksKeepBlocksWholeAndNeverLoop_data()
    {
        QTest::addColumn<bool>("keepTogether");
        QTest::newRow("cut between children") << false;
        QTest::newRow("kept together") << true;
    }

    void pageBreaksKeepBlocksWholeAndNeverLoop()
    {
        QFETCH(bool, keepTogether);
        const TextStyle body = style(polices().regular);
        BoxStyle tall;
        tall.height = 2000;
        // After the gap of 700 about 78 points are left. BlocA fits there, but the gap of 100
        // after it does not, so BlocB moves to page 2. When kept together, the pair needs over 100
        // points and moves as a whole.
        PdfReader pdf(renderBody(column({ gap(700),
            column({ text(QStringLiteral("BlocA"), body), gap(100), text(QStringLiteral("BlocB"), body) },
                { .keepTogether = keepTogether }),
            box(text(QStringLiteral("Géant"), body), tall), text(QStringLiteral("Fin"), body) })));
        QCOMPARE(pdf.text(0).contains(QStringLiteral("BlocA")), !keepTogether);
        QVERIFY(pdf.text(1).contains(QStringLiteral("BlocB")));
        // A block taller than a page gets a page of its own, and what follows goes on.
        QCOMPARE(pdf.pageCount(), 4);
        QVERIFY(pdf.text(2).contains(QStringLiteral("Géant")));
        QVERIFY(pdf.text(3).contains(QStringLiteral("Fin")));
    }

    void aTableInABoxFlowsAndRepeatsItsHeader()
    {
        const TextStyle body = style(polices().regular);
        QList<TableRow> rows;
        // With text of 9.5 points and 8 of padding, a row takes at least 17.5 points, so 120 rows
        // need some 2100, close to three bodies of 778 before counting the bands.
        for (const QString& label : numbered(QStringLiteral("Ligne"), 120))
            rows.append({ { text(label, body), text(QStringLiteral("1 500"), body, { .align = Align::End }) } });
        const TableRow header { { text(QStringLiteral("DÉSIGNATION"), body), text(QStringLiteral("MONTANT"), body) } };
        BoxStyle frame;
        frame.border(0.8, Qt::gray);
        frame.padding = { 10, 10, 10, 10 };
        // The table is inside a box inside a column, so the break has to pass through both to
        // reach the rows.
        const PdfReader pdf(renderBetweenBands(
            column({ text(QStringLiteral("Commande"), body), gap(10),
                box(table({ .columns = { { .flex = 3 }, { .flex = 1 } }, .cellPadding = { 4, 4, 4, 4 } }, header, rows),
                    frame) }),
            style(polices().regular, 7)));
        QVERIFY(pdf.pageCount() >= 3);
        for (int page = 0; page < pdf.pageCount(); ++page)
            QVERIFY2(pdf.text(page).contains(QStringLiteral("DÉSIGNATION")), qPrintable(QString::number(page)));
        const QStringList words = bodyWords(pdf);
        QStringList rowsRead;
        for (const QString& word : words)
            if (word.startsWith(QLatin1String("Ligne")))
                rowsRead.append(word);
        // An equal list means that no row was lost, repeated, reordered or drawn over a band.
        QCOMPARE(rowsRead, numbered(QStringLiteral("Ligne"), 120));
        // The loop above finds the heading on each page; the total being equal to the page count
        // shows that it is there once and not twice.
        QCOMPARE(words.count(QStringLiteral("DÉSIGNATION")), pdf.pageCount());
    }

    void aLongParagraphGoesOnLineByLine()
    {
        // Numbered words make a lost or doubled line at the break visible as a gap or a repeat in
        // the list.
        const QStringList words = numbered(QStringLiteral("mot"), 900);
        const PdfReader pdf(
            renderBetweenBands(column({ text(QStringLiteral("Conditions"), style(polices().bold, 12)), gap(8),
                                   text(words.join(QLatin1Char(' ')), style(polices().regular, 11)) }),
                style(polices().regular, 7)));
        QVERIFY(pdf.pageCount() >= 2);
        QCOMPARE(bodyWords(pdf), QStringList { QStringLiteral("Conditions") } + words);
        // The first page is filled before the text goes on: its last line sits near the footer.
        const QList<PdfWord> first = pdf.words(0);
        qreal lowest = 0;
        for (const PdfWord& word : first)
            if (word.text.startsWith(QLatin1String("mot")))
                lowest = std::max(lowest, word.box.bottom());
        // Of the 25 points allowed, 6 are the footer's own gap. The rest is less than two lines of
        // text at size 11, so a whole line that still fitted would be noticed.
        QVERIFY(pdf.wordBox(0, QStringLiteral("PIED")).top() - lowest < 25);
    }

    void aRowTallerThanAPageGoesOnBetweenTheLinesOfItsCells()
    {
        const TextStyle body = style(polices().regular);
        // 150 serial numbers on lines of their own at 9.5 points need over 1400 points, nearly two
        // pages for a single cell.
        const QStringList serials = numbered(QStringLiteral("IMEI"), 150);
        QList<TableRow> rows { { { text(QStringLiteral("Avant"), body), text(QStringLiteral("1"), body) } },
            { { column(
                    { text(QStringLiteral("Téléphone"), style(polices().semibold)), text(serials.join('\n'), body) }),
                  text(QStringLiteral("150"), body, { .align = Align::End }) },
                QColor(0xF7, 0xF6, 0xF2) },
            { { text(QStringLiteral("Après"), body), text(QStringLiteral("2"), body) } } };
        const TableRow header { { text(QStringLiteral("ARTICLE"), body), text(QStringLiteral("QTÉ"), body) } };
        const PdfReader pdf(renderBetweenBands(
            table({ .columns = { { .flex = 4 }, { .fixed = 60 } }, .cellPadding = { 6, 7, 6, 7 } }, header, rows),
            style(polices().regular, 7)));
        QVERIFY(pdf.pageCount() >= 2);
        const QStringList words = bodyWords(pdf);
        QStringList read;
        for (const QString& word : words)
            if (word.startsWith(QLatin1String("IMEI")))
                read.append(word);
        QCOMPARE(read, serials);
        QCOMPARE(words.count(QStringLiteral("Après")), 1);
        // The short cell belongs to the start of the row and must not be drawn again where the row
        // goes on. Whole words are counted, so "IMEI150" does not match.
        QCOMPARE(words.count(QStringLiteral("150")), 1);
        // The heading comes back even though the page starts in the middle of a row.
        QVERIFY(pdf.text(1).contains(QStringLiteral("ARTICLE")));
        // The row starts right under the first one: it is not pushed to a page of its own.
        QVERIFY(pdf.text(0).contains(QStringLiteral("IMEI001")));
    }

    void aWrapOfChipsTallerThanAPageGoesOnLineByLine_data()
    {
        QTest::addColumn<bool>("inABox");
        QTest::newRow("in the body") << false;
        QTest::newRow("in a framed box") << true;
    }

    void aWrapOfChipsTallerThanAPageGoesOnLineByLine()
    {
        QFETCH(bool, inABox);
        const TextStyle chipText = style(polices().regular, 9);
        BoxStyle chipStyle;
        chipStyle.padding = { 6, 3, 6, 3 };
        chipStyle.background = QColor(0xE8, 0xF1, 0xEC);
        chipStyle.corners(6);
        // 1200 chips fill at least three pages, and their labels show whether the order holds
        // across lines and pages.
        const QStringList labels = numbered(QStringLiteral("Puce"), 1200);
        QList<BlockPtr> chips;
        for (const QString& label : labels)
            chips.append(box(text(label, chipText), chipStyle));
        BlockPtr chipsBlock = wrap(chips, { 6, 4, Cross::Center });
        // The framed case has the same chips in a padded box, so the break must also work through
        // the box around the wrap.
        if (inABox) {
            BoxStyle frame;
            frame.border(0.8, Qt::gray);
            frame.padding = { 8, 8, 8, 8 };
            chipsBlock = box(chipsBlock, frame);
        }
        const PdfReader pdf(
            renderBetweenBands(column({ text(QStringLiteral("Légende"), style(polices().bold, 12)), gap(8), chipsBlock,
                                   text(QStringLiteral("Après"), style(polices().regular)) }),
                style(polices().regular, 7)));
        QVERIFY2(pdf.pageCount() >= 3, qPrintable(QString::number(pdf.pageCount())));
        // The words before and after the chips are in the list too, so the column is shown to
        // resume after the wrap has been cut.
        QCOMPARE(bodyWords(pdf), QStringList { QStringLiteral("Légende") } + labels + QStringList { u"Après"_qs });
        // Drawn at their own size on every page, never shrunk to make them fit on one.
        const qreal height = pdf.wordBox(0, QStringLiteral("Puce001")).height();
        // Makes sure that the reference height is that of readable text; comparing against a
        // shrunken first chip would prove nothing.
        QVERIFY(height > 6);
        for (int page = 0; page < pdf.pageCount(); ++page)
            for (const PdfWord& word : pdf.words(page))
                if (word.text.startsWith(QLatin1String("Puce")))
                    QVERIFY2(qAbs(word.box.height() - height) < 0.5,
                        qPrintable(word.text + QStringLiteral(" page %1").arg(page + 1)));
        // The first page is filled before the chips go on.
        qreal lowest = 0;
        for (const PdfWord& word : pdf.words(0))
            lowest = word.text.startsWith(QLatin1String("Puce")) ? std::max(lowest, word.box.bottom()) : lowest;
        // The 45 points cover the footer's gap of 6, the frame's padding of 8 and the chip's own
        // padding, and leave less than two lines of chips unused.
        QVERIFY(pdf.wordBox(0, QStringLiteral("PIED")).top() - lowest < 45);
    }

    void aPictureTallerThanAPageIsDrawnSmallerNeverCut()
    {
        QImage tall(100, 3000, QImage::Format_RGB32);
        tall.fill(Qt::red);
        // The last 100 of 3000 rows are blue, which marks the bottom end: if the picture were cut,
        // the blue would be missing or out of proportion.
        for (int y = 2900; y < 3000; ++y)
            for (int x = 0; x < 100; ++x)
                tall.setPixelColor(x, y, Qt::blue);
        const PdfReader pdf(
            renderBetweenBands(column({ text(QStringLiteral("Reçu"), style(polices().regular)),
                                   image(imageEncodee(tall)), text(QStringLiteral("Fin"), style(polices().regular)) }),
                style(polices().regular, 7)));
        // The picture is reduced to the height of a whole page body, which leaves no room beside
        // it: the text before is on page 1 and the text after on page 3.
        QCOMPARE(pdf.pageCount(), 3);
        QCOMPARE(bodyWords(pdf), (QStringList { QStringLiteral("Reçu"), QStringLiteral("Fin") }));
        // Page 2 holds the whole picture, from its red top to its blue bottom, between the bands.
        const QImage page = pdf.render(1, 72);
        // Reduced to about 750 points high, the picture is only some 25 wide, so this column meets
        // it only if it is centred on the page.
        const int middle = page.width() / 2;
        const QList<int> red = rowsOfColour(page, middle, Qt::red);
        const QList<int> blue = rowsOfColour(page, middle, Qt::blue);
        QVERIFY(!red.isEmpty() && !blue.isEmpty());
        QVERIFY(red.first() >= pdf.wordBox(1, QStringLiteral("ENTETE")).bottom() - 1);
        // At 72 dpi a pixel is a point, so rows can be compared directly with word boxes; one
        // point is allowed for rounding.
        QVERIFY(blue.last() <= pdf.wordBox(1, QStringLiteral("PIED")).top() + 1);
        // In proportion: the blue band is a thirtieth of the picture.
        const qreal height = blue.last() - red.first() + 1;
        QVERIFY2(
            qAbs((blue.last() - blue.first() + 1) / height - 1.0 / 30) < 0.01, qPrintable(QString::number(height)));
        // The picture is made no smaller than needed: more than 700 of the 778 points between the
        // margins, the bands taking up most of the rest.
        QVERIFY(height > 700);
    }

    void aHeadingGoesOnWithWhatFollowsIt_data()
    {
        QTest::addColumn<bool>("kept");
        QTest::newRow("kept with next") << true;
        QTest::newRow("plain") << false;
    }

    void aHeadingGoesOnWithWhatFollowsIt()
    {
        QFETCH(bool, kept);
        BoxStyle block;
        // The heights force the break at one place: 650 + 11 + 8 + 120 = 789 is more than the 778
        // points of the body, while the heading alone still fits under the first box.
        block.height = 120;
        BoxStyle above;
        above.height = 650;
        const BlockPtr heading = text(QStringLiteral("Section"), style(polices().bold, 11));
        const PdfReader pdf(
            renderBetweenBands(column({ box(text(QStringLiteral("Avant"), style(polices().regular)), above),
                                   kept ? keepWithNext(heading) : heading, gap(8),
                                   box(text(QStringLiteral("Contenu"), style(polices().regular)), block) }),
                style(polices().regular, 7)));
        QCOMPARE(pdf.pageCount(), 2);
        // On its own the heading stays at the foot of page 1; with keepWithNext it moves to page 2
        // along with the box.
        QCOMPARE(pdf.text(1).contains(QStringLiteral("Section")), kept);
        QVERIFY(pdf.text(1).contains(QStringLiteral("Contenu")));
        // What goes on starts at the top of the next page, without the gap that preceded it.
        const QRectF first = pdf.wordBox(1, kept ? QStringLiteral("Section") : QStringLiteral("Contenu"));
        // The header's gap accounts for 6 of the 10 points. Had the gap of 8 been carried over as
        // well, the distance would be at least 14.
        QVERIFY(first.top() - pdf.wordBox(1, QStringLiteral("ENTETE")).bottom() < 10);
    }

    void aPictureOnEveryPageIsEmbeddedOnceAtWhatItNeeds()
    {
        // Noise does not compress: the file's size tells how many pixels were embedded, and how often.
        QImage noise(800, 800, QImage::Format_RGB32);
        // A fixed seed gives the same picture, and so comparable file sizes, on each run.
        quint32 seed = 7;
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x) {
                // The product wraps around at 32 bits, which is well defined for unsigned values.
                // The shift drops the low bits, the least random ones in this kind of generator,
                // and leaves 24 for the three colours.
                seed = seed * 1664525u + 1013904223u;
                noise.setPixel(x, y, seed >> 8);
            }
        const QByteArray logo = imageEncodee(noise);
        auto document = [&](int pages) {
            PdfDocument pdf(QStringLiteral("Logo"));
            QList<BlockPtr> body;
            BoxStyle page;
            // Two boxes of 700 do not fit in one body, so there is one page per box. The header
            // takes 48 of the 778 points, which still leaves 730.
            page.height = 700;
            for (int i = 0; i < pages; ++i)
                body.append(box(text(QStringLiteral("Page"), style(polices().regular)), page));
            // The header is built again for every page, from the same bytes.
            pdf.add({ PageFormat::a4({ 40, 36, 40, 28 }), column(body),
                [&logo](int, int) { return row({ image(logo, 48, 48) }); }, {} });
            return pdf.render();
        };
        const QByteArray one = document(1);
        const QByteArray ten = document(10);
        QCOMPARE(PdfReader(ten).pageCount(), 10);
        // 48 points at 300 dpi: 200 × 200 pixels, 120 000 bytes of noise, instead of 800 × 800.
        QVERIFY2(one.size() < 250000, qPrintable(QString::number(one.size())));
        // Nine more copies of the picture would add about 1 080 000 bytes. The 60 000 allowed are
        // half of one copy, enough for the extra pages but not for a second picture.
        QVERIFY2(ten.size() < one.size() + 60000, qPrintable(QStringLiteral("%1 %2").arg(one.size()).arg(ten.size())));
    }

    void flowsStartNewPagesWithTheirOwnSizeAndCount()
    {
        const TextStyle small = style(polices().regular, 7);
        PdfDocument document(QStringLiteral("Étiquettes"));
        // The same callback serves as the footer of the first flow and the header of the second,
        // so both report the numbering from the same source.
        auto footer
            = [small](int page, int count) { return text(QStringLiteral("p%1/%2").arg(page).arg(count), small); };
        document.add({ PageFormat::a4(), text(QStringLiteral("Planche"), small), {}, footer });
        // 141.73 × 85.04 points is a label of 50 × 30 mm, without margins.
        document.add({ { QSizeF(141.73, 85.04), {} }, text(QStringLiteral("Rouleau"), small), footer, {} });
        PdfReader pdf(document.render());
        QCOMPARE(pdf.pageCount(), 2);
        QVERIFY(qAbs(pdf.pageSize(1).width() - 141.73) < 1);
        QVERIFY(qAbs(pdf.pageSize(1).height() - 85.04) < 1);
        QVERIFY(pdf.text(0).contains(QStringLiteral("p1/2")));
        // Numbering runs through the whole document: the second flow goes on at 2 of 2 instead of
        // starting again at 1. Its header comes before its body in the text.
        QVERIFY(wordsOf(pdf.text(1)).startsWith(QStringLiteral("p2/2 Rouleau")));
    }
};

QUARNET_TEST(TestPdfDocument)

} // namespace tst_pdf_document

#include "tst_pdf_document.moc"
