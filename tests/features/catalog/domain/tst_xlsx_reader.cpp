/*
 * Builds small workbooks in memory, as zip archives of hand-written XML, and checks what the
 * reader makes of them. lireClasseurXlsx() gives the raw grid with the row and column numbers of
 * the sheet; lireFichierDeProduits() goes on to the import table with its header, column roles and
 * truncation flag. Refusals are compared by the message shown to the user, through refus(). Size
 * limits are tried from both sides: content that must be refused, and large but nearly empty
 * sheets that must still be read. BlankRowFilter is also fed by itself, on raw bytes cut at
 * arbitrary places.
 */
#include "features/catalog/domain/blank_row_filter.h"
#include "features/catalog/domain/modele_import.h"
#include "features/catalog/domain/product_import.h"
#include "features/catalog/domain/xlsx_reader.h"
#include "test_registry.h"

#include <QBuffer>
#include <QTest>
#include <QXmlStreamReader>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>
#include <vector>

namespace tst_xlsx_reader {

namespace {

// Stands in front of the text of a numeric cell in the grid, so a number 1500 can be told from the
// text "1500".
const QString M = QString(numericCellMarker);

// Packs the entries in the order given, which matters to the test where sheets are stored out of
// order.
QByteArray zip(const QList<std::pair<QString, QByteArray>>& entries)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QuaZip archive(&buffer);
    archive.open(QuaZip::mdCreate);
    for (const auto& [name, content] : entries) {
        QuaZipFile file(&archive);
        file.open(QIODevice::WriteOnly, QuaZipNewInfo(name));
        file.write(content);
        // The archive writes one entry at a time, so each is closed before the next one opens.
        file.close();
    }
    // Closing writes the zip's directory; before that the bytes are not yet a readable archive.
    archive.close();
    return bytes;
}

// Takes rows that are already XML and escapes nothing.
QByteArray sheet(const QByteArray& rows)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
           "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
        + rows + "</sheetData></worksheet>";
}

QByteArray row(int r, const QByteArray& cells)
{
    return "<row r=\"" + QByteArray::number(r) + "\">" + cells + "</row>";
}

// An inline text cell, which needs no shared string table. The text is pasted in unescaped, so it
// must hold no "<" or "&".
QByteArray inl(const QByteArray& ref, const QByteArray& text)
{
    return QByteArray("<c r=\"") + ref + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

// The tabs stand in the opposite order to their file numbers: "Vide" is first and leads to
// sheet2.xml through rId7, "Liste" is second and leads to sheet1.xml through rId3. A reader going
// by file names would pick them the wrong way round.
const QByteArray kWorkbook = "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                             "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
                             "<sheet name=\"Vide\" sheetId=\"1\" r:id=\"rId7\"/><sheet name=\"Liste\" sheetId=\"2\" "
                             "r:id=\"rId3\"/></sheets></workbook>";
// One target is relative to the xl folder and the other starts at the root of the package, so both
// ways of writing a path get resolved.
const QByteArray kRels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                         "<Relationship Id=\"rId3\" Target=\"worksheets/sheet1.xml\"/>"
                         "<Relationship Id=\"rId7\" Target=\"/xl/worksheets/sheet2.xml\"/></Relationships>";

// Gives the refusal's message, or an empty string when the workbook is read. Other kinds of
// exception pass through and fail the test.
QString refus(const QByteArray& bytes)
{
    try {
        lireClasseurXlsx(bytes);
    } catch (const ClasseurIllisible& e) {
        return e.message();
    }
    return QString();
}

// Each row holding a cell, with its number as the sheet's reader counts it: its own, else the one before's plus one.
QList<std::pair<int, QString>> numberedRows(const QByteArray& xml)
{
    QList<std::pair<int, QString>> rows;
    QXmlStreamReader reader(xml);
    int previous = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement() || reader.qualifiedName() != QLatin1String("row"))
            continue;
        // The conversion fails when the attribute is missing or is no number, and then the count
        // goes on from the row before: after row 1, a bare row is 2.
        bool ok = false;
        const int r = reader.attributes().value(QStringLiteral("r")).toInt(&ok);
        previous = ok ? r : previous + 1;
        // Reads up to the row's end tag, so nested cells are not met again by the loop. A row
        // without text is not listed, though it has already moved the count on.
        const QString text = reader.readElementText(QXmlStreamReader::IncludeChildElements);
        if (!text.isEmpty())
            rows.append({ previous, text });
    }
    // A damaged document adds its error as a last entry, so two inputs match only if they also
    // fail in the same way.
    if (reader.hasError())
        rows.append({ -1, reader.errorString() });
    return rows;
}

} // namespace

class TestXlsxReader : public QObject
{
    Q_OBJECT

private slots:
    void tabOrderAndRowNumbers()
    {
        // The first tab (sheet2.xml by its relationship) is empty; the second holds rows 1, 3 and 4.
        const QByteArray bytes
            = zip({ { u"xl/workbook.xml"_qs, kWorkbook }, { u"xl/_rels/workbook.xml.rels"_qs, kRels },
                { u"xl/worksheets/sheet2.xml"_qs, sheet(row(1, inl("A1", "  "))) },
                { u"xl/worksheets/sheet1.xml"_qs,
                    sheet(row(1, inl("A1", "Nom") + inl("B1", "Prix")) + row(2, "")
                        + row(3, inl("A3", "Riz") + "<c r=\"B3\"><v>1500</v></c>")
                        + row(4, inl("A4", "Sel") + "<c r=\"B4\"><v>12.5</v></c>")) } });
        // The first tab holds nothing but two spaces, which count as empty, so the reader moves on
        // to the second. Its row 2 has no cell and gives no grid row, yet the rows after it keep
        // the numbers 3 and 4.
        const GrilleDeClasseur grid = lireClasseurXlsx(bytes);
        QCOMPARE(grid.lineNumbers, (QList<int> { 1, 3, 4 }));
        QCOMPARE(grid.rows.at(1), (QStringList { u"Riz"_qs, M + u"1500"_qs }));
        QCOMPARE(grid.rows.at(2).at(1), M + u"12.5"_qs);
        // The name says CSV but the bytes are a workbook: the content decides how the file is
        // read.
        const ImportTable table = lireFichierDeProduits(u"liste.csv"_qs, bytes);
        QVERIFY(table.hasHeader);
        QCOMPARE(table.lineNumbers, (QList<int> { 3, 4 }));
    }

    void fallbackOrderWithoutWorkbook()
    {
        // Without a workbook part the sheets are taken by their number, not by their place in the
        // archive or as text, where "sheet10" would sort before "sheet2". Sheet 1 is empty, so
        // sheet 2 is the one read.
        const GrilleDeClasseur grid
            = lireClasseurXlsx(zip({ { u"xl/worksheets/sheet10.xml"_qs, sheet(row(1, inl("A1", "dix"))) },
                { u"xl/worksheets/sheet2.xml"_qs, sheet(row(1, inl("A1", "deux"))) },
                { u"xl/worksheets/sheet1.xml"_qs, sheet("") } }));
        QCOMPARE(grid.rows, (QList<QStringList> { { u"deux"_qs } }));
    }

    void cellKinds()
    {
        // The first string is split into runs that must be joined with their spaces kept, while
        // the phonetic text in rPh is left out. The table holds two strings, so index 9 used
        // further down points past its end.
        const QByteArray shared
            = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><r><t>Riz "
              "</t></r><r><rPr><b/></rPr>"
              "<t>parfumé</t></r><r><t xml:space=\"preserve\"> 5kg</t></r><rPh sb=\"0\" eb=\"1\"><t>ruby</t></rPh></si>"
              "<si><t>Sel</t></si></sst>";
        const QByteArray cells = "<c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"C1\" t=\"b\"><v>1</v></c>"
                                 "<c r=\"D1\" t=\"e\"><v>#DIV/0!</v></c><c r=\"E1\" t=\"str\"><f>A1</f><v>calc</v></c>"
                                 "<c r=\"F1\" t=\"s\"><v>9</v></c><c r=\"G1\"><v>46752</v></c>";
        const GrilleDeClasseur grid = lireClasseurXlsx(zip({ { u"xl/sharedStrings.xml"_qs, shared },
            { u"xl/worksheets/sheet1.xml"_qs,
                sheet(row(1, cells) + "<row><c><v>1</v></c><c t=\"b\"><v>0</v></c></row>") } }));
        // Only the columns that hold something (D holds an error, F a string out of the table), with their places.
        QCOMPARE(grid.rows.at(0),
            (QStringList { u"Riz parfumé 5kg"_qs, QString(), u"VRAI"_qs, u"calc"_qs, M + u"46752"_qs }));
        // This row and its cells carry no reference, so they are placed by position: row 2,
        // columns 1 and 2. That is why column 2 is kept and row 1 shows an empty string there. The
        // row stops at its last filled cell and is not padded to five columns.
        QCOMPARE(grid.rows.at(1), (QStringList { M + u"1"_qs, u"FAUX"_qs }));
        QCOMPARE(grid.columnNumbers, (QList<int> { 1, 2, 3, 5, 7 }));
        QCOMPARE(grid.lineNumbers, (QList<int> { 1, 2 }));
        // Excel counts days from 30 December 1899, so 46752 is 31 December 2027; the date parser
        // has to accept the marked number.
        QCOMPARE(parseImportDate(grid.rows.at(0).at(4)), QDate(2027, 12, 31));
    }

    void exactNumbers()
    {
        // Spaces around the number go, and the marker is added.
        QCOMPARE(_nombreExact(u" 18000 "_qs), M + u"18000"_qs);
        // Minus zero loses its sign.
        QCOMPARE(_nombreExact(u"-0"_qs), M + u"0"_qs);
        QCOMPARE(_nombreExact(u"0.1"_qs), M + u"0.1"_qs);
        // The written form depends on the size: 1E15 is spelled out with a trailing ".0", while
        // 1e21 on the next line keeps an exponent and gains its plus sign.
        QCOMPARE(_nombreExact(u"1E15"_qs), M + u"1000000000000000.0"_qs);
        QCOMPARE(_nombreExact(u"1e21"_qs), M + u"1e+21"_qs);
        QCOMPARE(_nombreExact(u"1.5E-7"_qs), M + u"1.5e-7"_qs);
        // Text that is no number comes back as it was, without the marker.
        QCOMPARE(_nombreExact(u"abc"_qs), u"abc"_qs);
    }

    void refusals()
    {
        // The first two letters are those of a zip, but no archive follows.
        QVERIFY(refus("PKnot a zip").startsWith(u"Ce fichier n’est pas un classeur Excel lisible"_qs));
        // A sound archive without anything under xl/ is not taken for a workbook.
        QVERIFY(refus(zip({ { u"docProps/app.xml"_qs, "<x/>" } })).startsWith(u"Ce fichier n’est pas un classeur"_qs));
        // Here there is something under xl/ but no sheet, which earns a message of its own.
        QCOMPARE(
            refus(zip({ { u"xl/styles.xml"_qs, "<x/>" } })), u"Ce classeur ne contient aucune feuille lisible."_qs);
        // XFD, column 16384, is the last one a sheet can have; XFE is one too far, and the whole
        // file is refused.
        QVERIFY(refus(zip({ { u"xl/worksheets/sheet1.xml"_qs, sheet(row(1, inl("XFE1", "trop loin"))) } }))
                    .startsWith(u"Ce fichier n’est pas un classeur Excel lisible"_qs));
        // The XML stops in the middle of a cell: the reader must throw rather than return what it
        // has so far.
        QVERIFY_THROWS_EXCEPTION(
            std::runtime_error, lireClasseurXlsx(zip({ { u"xl/worksheets/sheet1.xml"_qs, "<worksheet><row><c>" } })));
    }

    void inflationIsBounded()
    {
        // A few hundred kilobytes that inflate past the bound: refused (how fast is measured in bench/).
        const QByteArray bomb
            = zip({ { u"xl/worksheets/sheet1.xml"_qs, QByteArray(maxInflatedWorkbookBytes + 1024, ' ') } });
        // Spaces pack so well that the archive stays under a megabyte; its size gives no warning,
        // so the bound has to hold for the inflated bytes.
        QVERIFY(bomb.size() < 1'000'000);
        QCOMPARE(refus(bomb),
            u"Ce classeur est trop volumineux une fois décompressé. Enregistrez-le en CSV, puis choisissez ce fichier."_qs);

        // One text longer than any cell holds.
        QVERIFY(refus(zip({ { u"xl/sharedStrings.xml"_qs,
                                "<sst><si><t>" + QByteArray(maxWorkbookTextRun + 1, 'a') + "</t></si></sst>" },
                          { u"xl/worksheets/sheet1.xml"_qs, sheet(row(1, "<c r=\"A1\" t=\"s\"><v>0</v></c>")) } }))
                    .startsWith(u"Ce classeur est trop volumineux"_qs));

        // A few kilobytes with a title and values in column XFD: the empty span before it costs nothing.
        QByteArray rows = row(1, inl("A1", "Nom") + inl("XFD1", "Code"));
        // Rows 2 to 123 each fill the first and the last column and nothing in between.
        for (int r = 2; r <= 123; ++r) {
            const QByteArray n = QByteArray::number(r);
            rows += row(r, inl("A" + n, "P" + n) + inl("XFD" + n, "611" + n));
        }
        const QByteArray bytes = zip({ { u"xl/worksheets/sheet1.xml"_qs, sheet(rows) } });
        // An empty message means the workbook was read, not refused.
        QCOMPARE(refus(bytes), QString());
        const ImportTable table = lireFichierDeProduits(u"liste.xlsx"_qs, bytes);
        // Two columns are kept, each with its true place in the sheet, instead of 16,384 mostly
        // empty ones.
        QCOMPARE(table.columnNumbers, (QList<int> { 1, 16384 }));
        QCOMPARE(table.rows.last(), (QStringList { u"P123"_qs, u"611123"_qs }));
    }

    // Values with no title in the last column of every row: kept as a column of its own, as a CSV keeps it, and the
    // empty span between costs nothing.
    void valuesBeyondTheLastTitleAreKept()
    {
        QByteArray rows = row(1, inl("A1", "Nom") + inl("B1", "Prix") + inl("C1", "Stock"));
        // A hundred products, each with a fourth value far to the right, in a column the header
        // row says nothing about.
        for (int r = 2; r <= 101; ++r) {
            const QByteArray n = QByteArray::number(r);
            rows += row(r,
                "<c r=\"A" + n + "\" t=\"inlineStr\"><is><t>P" + n + "</t></is></c><c r=\"B" + n + "\"><v>1500</v></c>"
                    + "<c r=\"C" + n + "\"><v>4</v></c><c r=\"XFD" + n + "\" t=\"inlineStr\"><is><t>x</t></is></c>");
        }
        const QByteArray bytes = zip({ { u"xl/worksheets/sheet1.xml"_qs, sheet(rows) } });
        QCOMPARE(refus(bytes), QString());
        const ImportTable table = lireFichierDeProduits(u"liste.xlsx"_qs, bytes);
        QCOMPARE(table.rows.size(), 100);
        // The untitled column gets the role "ignore", but its values stay in the rows, as the last
        // check shows with "x".
        QCOMPARE(table.columns,
            (QList<ImportColumn> {
                ImportColumn::name, ImportColumn::salePrice, ImportColumn::stock, ImportColumn::ignore }));
        QCOMPARE(table.columnNumbers, (QList<int> { 1, 2, 3, 16384 }));
        QCOMPARE(table.rows.last(), (QStringList { u"P101"_qs, M + u"1500"_qs, M + u"4"_qs, u"x"_qs }));
    }

    // One list saved as a workbook and as CSV gives the same table: the same columns (a barcode column without a
    // title, right of the last title, and a blank column between dropped), the same rows, the same headers.
    void aWorkbookAndItsCsvGiveTheSameTable()
    {
        // A title line comes first, so the header has to be found on the second line in both
        // files.
        QByteArray rows = row(1, inl("A1", "Inventaire de mars"));
        rows += row(2, inl("A2", "Nom") + inl("B2", "Prix") + inl("C2", "Stock"));
        // The two trailing separators add columns 4 and 5 to the header line, both without a
        // title.
        QByteArray csv = "Inventaire de mars\nNom;Prix;Stock;;\n";
        for (int r = 3; r <= 12; ++r) {
            const QByteArray n = QByteArray::number(r);
            // Price and stock are text cells here: a numeric cell would come back with the marker
            // in front. Column D is skipped, which matches the empty field in the CSV line below.
            rows += row(
                r, inl("A" + n, "Savon " + n) + inl("B" + n, "500") + inl("C" + n, n) + inl("E" + n, "61100" + n));
            csv += "Savon " + n + ";500;" + n + ";;61100" + n + "\n";
        }
        const ImportTable workbook
            = lireFichierDeProduits(u"liste.xlsx"_qs, zip({ { u"xl/worksheets/sheet1.xml"_qs, sheet(rows) } }));
        const ImportTable text = lireFichierDeProduits(u"liste.csv"_qs, csv);
        QCOMPARE(workbook.rows, text.rows);
        QCOMPARE(workbook.columns, text.columns);
        QCOMPARE(workbook.columnNumbers, text.columnNumbers);
        // Column 4 is blank throughout and is dropped; column 5 has no title either, but it holds
        // the barcodes and stays.
        QCOMPARE(workbook.columnNumbers, (QList<int> { 1, 2, 3, 5 }));
        QCOMPARE(workbook.headers, text.headers);
        // Line numbers agree because row r of the sheet is written as line r of the CSV.
        QCOMPARE(workbook.lineNumbers, text.lineNumbers);
        // The row numbered 3 gives "61100" followed by "3".
        QCOMPARE(workbook.rows.first().last(), u"611003"_qs);
    }

    // A stray cell at XFD1, on the header row, and a million formatted blank rows below the list (some 80 MB
    // once inflated): read, with one column for the stray title and none for the 16,378 empty ones between.
    void strayHeaderCellAndBlankRowsBelowAreRead()
    {
        // The lone "x" lies in the last possible column of the header row, 16,381 places to the
        // right of "Stock".
        QByteArray rows = row(1, inl("A1", "Nom") + inl("B1", "Prix") + inl("C1", "Stock") + inl("XFD1", "x"));
        for (int r = 2; r <= 101; ++r) {
            const QByteArray n = QByteArray::number(r);
            rows += row(r,
                "<c r=\"A" + n + "\" t=\"inlineStr\"><is><t>P" + n + "</t></is></c><c r=\"B" + n + "\"><v>1500</v></c>"
                    + "<c r=\"C" + n + "\"><v>4</v></c>");
        }
        // Goes down to 1,048,576, the last row a sheet can have. These rows carry formatting and
        // no cell.
        for (int r = 102; r <= 1'048'576; ++r)
            rows += "<row r=\"" + QByteArray::number(r)
                + "\" spans=\"1:5\" s=\"3\" customFormat=\"1\" ht=\"15\" dyDescent=\"0.25\"/>";
        const QByteArray inflated = sheet(rows);
        // This sheet is past the bound that gets the one full of spaces refused in
        // inflationIsBounded(), so the bytes of blank rows cannot simply be counted against it.
        QVERIFY(inflated.size() > maxInflatedWorkbookBytes);
        const QByteArray bytes = zip({ { u"xl/worksheets/sheet1.xml"_qs, inflated } });
        const ImportTable table = lireFichierDeProduits(u"liste.xlsx"_qs, bytes);
        // The blank rows add nothing: the hundred products are the whole table.
        QCOMPARE(table.rows.size(), 100);
        QCOMPARE(table.columns,
            (QList<ImportColumn> {
                ImportColumn::name, ImportColumn::salePrice, ImportColumn::stock, ImportColumn::ignore }));
        QCOMPARE(table.columnNumbers, (QList<int> { 1, 2, 3, 16384 }));
        QCOMPARE(table.headers, (QStringList { u"Nom"_qs, u"Prix"_qs, u"Stock"_qs, u"x"_qs }));
    }

    void readNoFurtherThanTheImportKeeps()
    {
        // Rows past what the import keeps are not read, down to a damaged end.
        QByteArray rows;
        // Neither rows nor cells carry a reference, so their numbers come from counting.
        for (int r = 1; r <= 20'000; ++r)
            rows += "<row><c t=\"inlineStr\"><is><t>P" + QByteArray::number(r) + "</t></is></c></row>";
        // The sheet breaks off inside a cell, which throws in refusals(). Reading it without an
        // error proves that the reader stopped before the end.
        const QByteArray bytes = zip({ { u"xl/worksheets/sheet1.xml"_qs,
            "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" + rows
                + "<row><c>" } });
        // There are two limits: the grid stops at maxImportGridRows, and the table made from it
        // keeps maxImportRows and reports the cut in its truncated flag.
        QCOMPARE(lireClasseurXlsx(bytes).rows.size(), maxImportGridRows);
        const ImportTable table = lireFichierDeProduits(u"liste.xlsx"_qs, bytes);
        QCOMPARE(table.rows.size(), maxImportRows);
        QVERIFY(table.truncated);

        // Shared strings past their bound: refused.
        QByteArray strings = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
        // The loop runs to the bound included, so it writes one string too many. The strings are
        // empty: it is their number that counts here, not their length.
        for (qsizetype i = 0; i <= maxSharedStrings; ++i)
            strings += "<si/>";
        strings += "</sst>";
        QCOMPARE(refus(zip({ { u"xl/sharedStrings.xml"_qs, strings },
                     { u"xl/worksheets/sheet1.xml"_qs, sheet(row(1, "<c r=\"A1\" t=\"s\"><v>0</v></c>")) } })),
            u"Ce classeur est trop volumineux une fois décompressé. Enregistrez-le en CSV, puis choisissez ce fichier."_qs);
    }

    void partsAreReadAsUtf8WhateverTheyDeclare()
    {
        // C5 93 is "œ" in UTF-8 but would be two separate characters in the declared ISO-8859-1.
        // FF occurs nowhere in valid UTF-8 and must turn into the replacement character without
        // the file being refused.
        const QByteArray shared = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><sst><si><t>B\xC5\x93uf</t></si>"
                                  "<si><t>Sel \xFF</t></si></sst>";
        const GrilleDeClasseur grid = lireClasseurXlsx(zip({ { u"xl/sharedStrings.xml"_qs, shared },
            { u"xl/worksheets/sheet1.xml"_qs,
                sheet(row(1, "<c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>")) } }));
        QCOMPARE(grid.rows.at(0), (QStringList { u"Bœuf"_qs, u"Sel \uFFFD"_qs }));
    }

    void titleRowsAndRepeatedRowNumbers()
    {
        // Row 1 is a title, row 2 is absent, the header is on row 3, and two products both claim
        // row 4.
        const QByteArray bytes = zip({ { u"xl/worksheets/sheet1.xml"_qs,
            sheet(row(1, inl("A1", "Inventaire du magasin")) + row(3, inl("A3", "Nom") + inl("B3", "Prix"))
                + row(4, inl("A4", "Riz") + "<c r=\"B4\"><v>1500</v></c>")
                + row(4, inl("A4", "Huile") + "<c r=\"B4\"><v>900</v></c>")) } });
        const ImportTable table = lireFichierDeProduits(u"liste.xlsx"_qs, bytes);
        QVERIFY(table.hasHeader);
        // A repeated number neither merges nor replaces rows: both stay, in file order, under the
        // number they carry.
        QCOMPARE(table.lineNumbers, (QList<int> { 4, 4 }));
        QCOMPARE(texteDeCellule(table.rows.at(1).at(0)), u"Huile"_qs);
    }

    // Each case gives the bytes fed to the filter and the bytes expected to pass. A blank row may
    // go only if the rows after it keep the numbers a reader would give them.
    void rowsWithoutACellAreLeftOutWhereNoNumberDependsOnThem_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QByteArray>("passed");
        const QByteArray a = "<row r=\"1\"><c><v>1</v></c></row>";
        const auto s = [](const QByteArray& rows) -> QByteArray { return "<s>" + rows + "</s>"; };
        // Row 4 states its own number, so rows 2 and 3 can go, along with the white space around
        // them.
        QTest::newRow("a run of them, up to a numbered row")
            << s(a + "<row r=\"2\" s=\"3\"/> <row r=\"3\" ht=\"15\" />\n<row r=\"4\"><c>x</c></row>")
            << s(a + "<row r=\"4\"><c>x</c></row>");
        // No numbered row follows the run, so its last row stays to hold the count at 3.
        QTest::newRow("the last of a run stays") << s(a + "<row r=\"2\"/><row r=\"3\"/>") << s(a + "<row r=\"3\"/>");
        // The row holding "x" is number 3 only because row 2 comes before it; without row 2 it
        // would become 2.
        QTest::newRow("the next row has no number of its own")
            << s(a + "<row r=\"2\"/><row><c>x</c></row>") << s(a + "<row r=\"2\"/><row><c>x</c></row>");
        // Each bare row moves the count by one, which makes "x" row 4; dropping them would make it
        // row 2.
        QTest::newRow("unnumbered blank rows count")
            << s(a + "<row/><row/><row><c>x</c></row>") << s(a + "<row/><row/><row><c>x</c></row>");
        // The XML reader turns "&#51;" into 3 and accepts the space in " 4", so "x" is row 5.
        // Numbers written in such forms are passed on untouched, and the plain row before them as
        // well.
        QTest::newRow("a number the reader reads otherwise")
            << s(a + "<row r=\"2\"/><row r=\"&#51;\"/><row r=\" 4\"/><row><c>x</c></row>")
            << s(a + "<row r=\"2\"/><row r=\"&#51;\"/><row r=\" 4\"/><row><c>x</c></row>");
        // A ">" between quotes does not end the tag; the row ends at its own "/>" and is dropped
        // whole.
        QTest::newRow("a quoted > in a tag")
            << s(a + "<row r=\"2\" x=\"a>b\"/><row r=\"3\"/>") << s(a + "<row r=\"3\"/>");
        // Anything but white space between two rows breaks the run, so both rows stay.
        QTest::newRow("text between") << s(a + "<row r=\"2\"/>x<row r=\"3\"/>")
                                      << s(a + "<row r=\"2\"/>x<row r=\"3\"/>");
        // An attribute given twice is an XML error. The tag goes through so that the XML reader
        // still meets the error and reports it.
        QTest::newRow("a damaged tag goes through")
            << s(a + "<row r=\"2\" r=\"5\"/><row r=\"3\"/>") << s(a + "<row r=\"2\" r=\"5\"/><row r=\"3\"/>");
        // "rows" and "x:row" merely begin or end like a row. They pass, and they cut the run, so
        // the plain rows beside them stay too.
        QTest::newRow("other elements") << s("<rows r=\"1\"/><row r=\"2\"/><x:row r=\"3\"/><row r=\"4\"/>")
                                        << s("<rows r=\"1\"/><row r=\"2\"/><x:row r=\"3\"/><row r=\"4\"/>");
        // Inside these constructs a row is plain text, and removing one would alter the content.
        const QByteArray quoted
            = s("<t><![CDATA[<row r=\"2\"/><row r=\"3\"/>]]></t><!-- <row r=\"2\"/><row r=\"3\"/> -->"
                "<?p <row r=\"2\"/><row r=\"3\"/> ?>");
        QTest::newRow("inside a section, a comment or an instruction") << quoted << quoted;
        // Without the document type the first of these two rows would be dropped; with it, both
        // pass.
        const QByteArray declared = "<!DOCTYPE s><s><row r=\"2\"/><row r=\"3\"/></s>";
        QTest::newRow("after a document type") << declared << declared;
    }

    void rowsWithoutACellAreLeftOutWhereNoNumberDependsOnThem()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QByteArray, passed);
        // Whole, cut in two at every byte, and a byte at a time: the same bytes pass.
        const QByteArrayView whole(xml);
        // The pieces are views into xml, which has to outlive the loop below.
        QList<QList<QByteArrayView>> cuts;
        cuts.append(QList<QByteArrayView>() << whole);
        for (qsizetype at = 1; at < whole.size(); ++at)
            cuts.append(QList<QByteArrayView>() << whole.first(at) << whole.sliced(at));
        QList<QByteArrayView> bytes;
        for (qsizetype at = 0; at < whole.size(); ++at)
            bytes << whole.sliced(at, 1);
        cuts.append(bytes);
        for (const QList<QByteArrayView>& pieces : std::as_const(cuts)) {
            // The filter carries its state from one piece to the next, so each way of cutting
            // starts with a new one.
            BlankRowFilter filter;
            QByteArray out;
            qint64 left = 0;
            // feed() appends what passes to out and returns the number of bytes it left out.
            for (const QByteArrayView piece : pieces)
                left += filter.feed(piece, out);
            // Lets go of what was held back while waiting for more input, so the output is
            // complete only after this call.
            filter.finish(out);
            QCOMPARE(out, passed);
            // The reported count has to match the bytes really missing, however the input was cut.
            QCOMPARE(left, xml.size() - passed.size());
        }
        // The rule behind the table: with or without the filter, rows that hold something keep the
        // same numbers, and a damaged input gives the same error.
        QCOMPARE(numberedRows(passed), numberedRows(xml));
    }

    void templateReadsBackWithItsRoles()
    {
        using C = ImportColumn;
        // A choice of three optional columns, the standard template, and no optional column at
        // all.
        const QList<QList<C>> choices
            = { colonnesChoisies({ C::stock, C::category, C::unit }), colonnesDuModele(), colonnesChoisies({}) };
        for (const QList<C>& columns : choices) {
            // The "&" in the category name would break the XML if it were written as it stands.
            const ImportTable table = lireFichierDeProduits(u"modele-produits-zelvora.xlsx"_qs,
                construireModeleXlsx(true, columns, QStringList { u"Hygiène & Santé"_qs }));
            QVERIFY(table.hasHeader);
            // The template must come back with its header alone: nothing else in it may be taken
            // for a product.
            QVERIFY(table.rows.isEmpty());
            QCOMPARE(table.columns, columns);
        }
        // Name and sale price are there although stock alone was chosen, and they come first.
        QCOMPARE(ligneDeTitres(colonnesChoisies({ C::stock })), u"Nom du produit\tPrix de vente\tStock"_qs);
    }
};

QUARNET_GUILESS_TEST(TestXlsxReader)

} // namespace tst_xlsx_reader

#include "tst_xlsx_reader.moc"
