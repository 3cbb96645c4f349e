/*
 * Checks how a product list is read from pasted text, from grid cells and from the bytes of a
 * file. Small parsers turn a cell into a number, a date, a weight or a unit. Titles are matched to
 * column roles, and a table is built with its header, kept rows and line numbers. File reading
 * first settles whether the bytes are text and in which encoding, then ends in the same kind of
 * table. Refusals arrive as exceptions whose French message is compared.
 */
#include "features/catalog/domain/product_import.h"
#include "test_registry.h"

#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTest>

namespace tst_product_import {

namespace {

// Put before a cell's text, this makes the parsers read it as a raw number, where the point is a
// decimal point: "1.100" is 1100 when typed but 1.1 when marked.
const QString M = QString(numericCellMarker);

// Takes titles joined by "|" and returns the role given to each column. The row holding "x" gives
// the titles some data to stand above.
QList<ImportColumn> roles(const QString& titles)
{
    const ImportTable table = parseImportCells({ titles.split(QLatin1Char('|')), { QStringLiteral("x") } }, { 1, 2 });
    return table.columns;
}

} // namespace

class TestProductImport : public QObject
{
    Q_OBJECT

private slots:
    void numbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected"); // NaN: none
        // The column holds plain doubles, so NaN stands for "no number is read", and the test
        // branches on it before comparing.
        const double none = qQNaN();
        QTest::newRow("espace") << u"1 500"_qs << 1500.0;
        // A single separator followed by three digits marks thousands. The rows below give the
        // exceptions: a leading 0 (0,500) or four digits in front (1234,567) make it a decimal
        // separator.
        QTest::newRow("virgule de milliers") << u"1,500"_qs << 1500.0;
        QTest::newRow("point de milliers") << u"1.500"_qs << 1500.0;
        QTest::newRow("zéro virgule") << u"0,500"_qs << 0.5;
        QTest::newRow("1.100") << u"1.100"_qs << 1100.0;
        QTest::newRow("1234,567") << u"1234,567"_qs << 1234.567;
        // When both separators occur, the last one is the decimal one, which lets the European and
        // the English forms both give 12500.75.
        QTest::newRow("européen") << u"12.500,75"_qs << 12500.75;
        QTest::newRow("anglais") << u"12,500.75"_qs << 12500.75;
        // A separator that repeats is taken for grouping even when the groups are not three digits
        // long: 1,2,3 gives 123.
        QTest::newRow("groupes") << u"1,2,3"_qs << 123.0;
        QTest::newRow("5,") << u"5,"_qs << 5.0;
        QTest::newRow(",5") << u",5"_qs << 0.5;
        QTest::newRow("négatif") << u"-3"_qs << -3.0;
        QTest::newRow("FCFA") << u"1500 FCFA"_qs << 1500.0;
        QTest::newRow("francs") << u"1 500 francs"_qs << 1500.0;
        QTest::newRow("f.") << u"250 f."_qs << 250.0;
        QTest::newRow("espace fine") << u"18\u202F000"_qs << 18000.0;
        // Currency words are dropped in the rows above, but a measure is not: "25kg" gives no
        // number instead of 25.
        QTest::newRow("kg") << u"25kg"_qs << none;
        QTest::newRow("vide") << u"  "_qs << none;
        QTest::newRow("marqué") << M + u"0.1"_qs << 0.1;
        QTest::newRow("marqué 1.100") << M + u"1.100"_qs << 1.1;
        QTest::newRow("marqué exposant") << M + u"1.5e-7"_qs << 1.5e-7;
        // The thousands spaces accepted in typed text are refused after the marker.
        QTest::newRow("marqué illisible") << M + u"1 500"_qs << none;
    }
    void numbers()
    {
        QFETCH(QString, text);
        QFETCH(double, expected);
        const std::optional<double> value = parseImportNumber(text);
        if (qIsNaN(expected))
            QVERIFY2(!value, qPrintable(QString::number(value.value_or(0))));
        else {
            // QVERIFY leaves the function when it fails, so the dereference below is reached only
            // with a value.
            QVERIFY(value);
            QCOMPARE(*value, expected);
        }
    }

    void dates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("expected");
        // A marked number is a spreadsheet day, counted from 30 December 1899: 46752 is 31
        // December 2027. In the next row .75 is the time of day and is dropped.
        QTest::newRow("jour marqué") << M + u"46752"_qs << QDate(2027, 12, 31);
        QTest::newRow("jour marqué avec heure") << M + u"46752.75"_qs << QDate(2027, 12, 31);
        // By the same count this is 1 January 2100, and it is refused, as is day 0 below. An
        // invalid QDate stands for "no date" in this table.
        QTest::newRow("73051") << M + u"73051"_qs << QDate();
        QTest::newRow("0") << M + u"0"_qs << QDate();
        QTest::newRow("iso") << u"2027-12-31T08:00:00"_qs << QDate(2027, 12, 31);
        // A two-digit year is placed in this century: 27 gives 2027.
        QTest::newRow("points") << u"31.12.27"_qs << QDate(2027, 12, 31);
        QTest::newRow("barres") << u"31/12/2027"_qs << QDate(2027, 12, 31);
        // A day that does not exist gives no date and is not carried over to 1 March. 2028 is a
        // leap year, so the next row is accepted.
        QTest::newRow("29 février 2027") << u"29/02/2027"_qs << QDate();
        QTest::newRow("29 février 2028") << u"29/02/2028"_qs << QDate(2028, 2, 29);
        QTest::newRow("31 avril") << u"31/04/2027"_qs << QDate();
        QTest::newRow("année d'abord avec barres") << u"2027/12/31"_qs << QDate();
        // A time may follow the ISO form, as in the "iso" row, but not this short day-first form.
        QTest::newRow("heure après jj-mm-aa") << u"31-12-27 10:00"_qs << QDate();
    }
    void dates()
    {
        QFETCH(QString, text);
        QFETCH(QDate, expected);
        QCOMPARE(parseImportDate(text).value_or(QDate()), expected);
    }

    void weightsAndUnits()
    {
        QCOMPARE(parseImportWeight(u"3,5"_qs), 3.5);
        QCOMPARE(parseImportWeight(u"3.5 g"_qs), 3.5);
        QCOMPARE(parseImportWeight(u"12 grammes"_qs), 12.0);
        QCOMPARE(parseImportWeight(u"0,8gr"_qs), 0.8);
        // Kilograms are refused, not converted, so a weight cannot come out a thousand times too
        // small. "1.000,5" is refused too, although parseImportNumber accepts both separators
        // together, and so is a weight of 0.
        for (const QString& bad : { u"1 kg"_qs, u"1/2"_qs, u"-3"_qs, u"1.000,5"_qs, u"0"_qs })
            QVERIFY2(!parseImportWeight(bad), qPrintable(bad));

        // Case, accents and plural endings do not matter, and common short forms share one code.
        const QList<std::pair<QString, QString>> units
            = { { u"Kg"_qs, u"KG"_qs }, { u"kilo"_qs, u"KG"_qs }, { u"KILOGRAMME"_qs, u"KG"_qs },
                  { u"kgs"_qs, u"KG"_qs }, { u"Litres"_qs, u"LITRE"_qs }, { u"lt"_qs, u"LITRE"_qs },
                  { u"Pièces"_qs, u"PIECE"_qs }, { u"boîtes"_qs, u"BOITE"_qs }, { u"sachets"_qs, u"SACHET"_qs },
                  { u"m"_qs, u"METRE"_qs }, { u"Pots"_qs, u"POT"_qs }, { u"Fût"_qs, u"FUT"_qs } };
        for (const auto& [text, code] : units)
            QCOMPARE(uniteDepuisTexte(text).value_or(QString()), code);
        // Grams have no unit code here, and "ms" must not be read as the plural of "m".
        QVERIFY(!uniteDepuisTexte(u"gramme"_qs));
        QVERIFY(!uniteDepuisTexte(u"ms"_qs));
    }

    void titles_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("expected"); // -1: none
        using C = ImportColumn;
        // The title doubles as the row's name, so a failure shows at once which title was misread.
        const auto row = [](const char* t, int c) { QTest::newRow(t) << QString::fromUtf8(t) << c; };
        row("Désignation", int(C::name));
        row("PV", int(C::salePrice));
        row("Qté", int(C::stock));
        // The title also holds "prix", which alone would mean the sale price, so the more precise
        // role has to win. The same goes for the minimum stock and the two wholesale titles below.
        row("Prix d'achat", int(C::purchasePrice));
        row("Stock minimum", int(C::minStock));
        row("Prix de gros", int(C::wholesalePrice));
        row("Quantité minimale de gros", int(C::wholesaleMinQuantity));
        row("Date d'arrivée", int(C::expiryDate));
        row("Description du produit", int(C::description));
        // When a title names two roles, the name comes before the description.
        row("Nom et description", int(C::name));
        row("Couleur 2", int(C::variant2));
        row("Pointure", int(C::variant1));
        row("Poids (g)", int(C::weight));
        row("Tarif au poids", int(C::rate));
        row("Cours du poids", int(C::rate));
        row("Code-barres", int(C::barcode));
        // Short keywords only count as whole words: "pa" is not found inside "papier".
        row("Papier", -1);
        row("Ignorer", -1);
        // The title the program shows for a role must be read back as that same role. The loop
        // goes by the enum's numbers, so a role placed after expiryDate is not covered and needs
        // its own row above.
        for (int c = 1; c <= int(C::expiryDate); ++c)
            QTest::newRow(qPrintable(u"titre "_qs + titreDeColonne(C(c)))) << titreDeColonne(C(c)) << c;
    }
    void titles()
    {
        QFETCH(QString, title);
        QFETCH(int, expected);
        // The missing role is turned into -1 to match the table, which holds plain ints.
        const std::optional<ImportColumn> column = _columnForTitle(title);
        QCOMPARE(column ? int(*column) : -1, expected);
    }

    void table()
    {
        using C = ImportColumn;
        QCOMPARE(roles(u"Désignation|PV|Qté"_qs), (QList<C> { C::name, C::salePrice, C::stock }));
        // There are two variant roles: size takes the first, colour the second, and the third
        // title finds none left.
        QCOMPARE(roles(u"Taille|Couleur|Pointure"_qs), (QList<C> { C::variant1, C::variant2, C::ignore }));
        // A title that names its variant number is served as written, so "Taille" gets the first
        // place and "Couleur" is left without one.
        QCOMPARE(roles(u"Variante 2|Taille|Couleur"_qs), (QList<C> { C::variant2, C::variant1, C::ignore }));
        // A role is given to one column only: the first "Prix" keeps it and the second is ignored.
        QCOMPARE(roles(u"Nom|Prix|Prix"_qs), (QList<C> { C::name, C::salePrice, C::ignore }));
        // A list with no name column uses its description as the name, though the same title gives
        // description when matched alone.
        QCOMPARE(roles(u"Description|Prix"_qs), (QList<C> { C::name, C::salePrice }));

        // A first row with a number is data: the default order applies, a seventh column is ignored.
        const ImportTable data = parseImportCells(
            { { u"Riz"_qs, u"1500"_qs, u"10"_qs }, { u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs, u"e"_qs, u"f"_qs, u"g"_qs } },
            { 1, 2 });
        QVERIFY(!data.hasHeader);
        QCOMPARE(data.rows.size(), 2);
        QCOMPARE(data.columns,
            (QList<C> { C::name, C::salePrice, C::stock, C::purchasePrice, C::minStock, C::barcode, C::ignore }));
        // Words that match no role do not make a header, even in the first row.
        QVERIFY(!parseImportCells({ { u"Foo"_qs, u"Bar"_qs }, { u"x"_qs } }, { 1, 2 }).hasHeader);

        QList<QStringList> grid { { u"Nom"_qs, u"Prix"_qs } };
        QList<int> lines { 1 };
        for (int i = 0; i < 5001; ++i) {
            grid.append({ u"P"_qs + QString::number(i), u"1"_qs });
            lines.append(i + 2);
        }
        // The last row, the one that will be cut, gets a third cell to check that columns are
        // counted from the kept rows only.
        grid.last().append(u"large"_qs);
        const ImportTable cut = parseImportCells(grid, lines);
        QCOMPARE(cut.rows.size(), 5000);
        QVERIFY(cut.truncated);
        QCOMPARE(cut.columns.size(), 2); // the wide row is not kept: its column is not either
        QCOMPARE(cut.headers, (QStringList { u"Nom"_qs, u"Prix"_qs }));
        grid.removeLast();
        // Exactly 5000 products: the limit itself is not a cut.
        QVERIFY(!parseImportCells(grid, lines).truncated);

        // A list saved as CSV with its lines padded to the spreadsheet's last column: the empty columns go.
        const QString pad(16384 - 3, u';');
        // The empty columns must go before the column limit applies, or a list with three real
        // columns would be refused for having thousands.
        const ImportTable padded = parseImportText(
            u"Nom;Prix;Stock"_qs + pad + u"\nSavon;500;3"_qs + pad + u"\nRiz;1500;;"_qs + pad + u"\n"_qs);
        QCOMPARE(padded.columns, (QList<C> { C::name, C::salePrice, C::stock }));
        // The row for "Riz" ends in an empty cell, which is trimmed, so it has two cells where the
        // other has three. Code that reads rows by column must allow for short ones.
        QCOMPARE(padded.rows, (QList<QStringList> { { u"Savon"_qs, u"500"_qs, u"3"_qs }, { u"Riz"_qs, u"1500"_qs } }));

        // A column without a title but with a value is kept, under its place in the file; an empty one between is not.
        const ImportTable sparse = parseImportText(u"Nom;;;Prix\nSavon;;;500\nSel;;x;100\n"_qs);
        QCOMPARE(sparse.columns, (QList<C> { C::name, C::ignore, C::salePrice }));
        QCOMPARE(sparse.columnNumbers, (QList<int> { 1, 3, 4 }));
    }

    // More real columns than a person can match one by one: refused in French before anything is shown.
    void tooManyColumnsAreRefused()
    {
        QStringList header;
        QStringList values;
        // "<=" makes one column more than the limit, 61 in all. Removing one further down gives
        // the largest list that is accepted.
        for (int i = 0; i <= maxImportColumns; ++i) {
            header.append(u"Colonne "_qs + QString::number(i));
            values.append(QString::number(i));
        }
        // Stays empty if nothing is thrown, and the check on the beginning of the message then
        // fails.
        QString message;
        try {
            parseImportText(header.join(u';') + u"\n"_qs + values.join(u';'));
        } catch (const ClasseurIllisible& refus) {
            message = refus.message();
        }
        QVERIFY(message.startsWith(u"Cette liste a 61 colonnes remplies"_qs));
        header.removeLast();
        values.removeLast();
        QCOMPARE(parseImportText(header.join(u';') + u"\n"_qs + values.join(u';')).columns.size(), maxImportColumns);
    }

    void headerFoundBelowTitleLines()
    {
        using C = ImportColumn;
        const ImportTable titled = parseImportCells(
            { { u"Stock au 31/12"_qs }, { u"Nom"_qs, u"Prix"_qs }, { u"Riz"_qs, u"100"_qs } }, { 1, 3, 4 });
        QVERIFY(titled.hasHeader);
        QCOMPARE(titled.rows, (QList<QStringList> { { u"Riz"_qs, u"100"_qs } }));
        QCOMPARE(titled.lineNumbers, QList<int> { 4 });
        QCOMPARE(titled.columns, (QList<C> { C::name, C::salePrice }));
        QCOMPARE(titled.headers, (QStringList { u"Nom"_qs, u"Prix"_qs }));

        // A title holding a column word, an empty row, then the header: the header is found below both.
        const ImportTable belowAnEmptyRow
            = parseImportText(u"Liste des prix décembre;;\n;;\nNom;Prix;Stock\nRiz;1500;10"_qs);
        QVERIFY(belowAnEmptyRow.hasHeader);
        QCOMPARE(belowAnEmptyRow.headerLine, 3);
        QCOMPARE(belowAnEmptyRow.columns, (QList<C> { C::name, C::salePrice, C::stock }));
        QCOMPARE(belowAnEmptyRow.rows, (QList<QStringList> { { u"Riz"_qs, u"1500"_qs, u"10"_qs } }));

        // Products before a row of words: that row is a product too, not a header.
        const ImportTable data
            = parseImportCells({ { u"Riz"_qs, u"1500"_qs }, { u"Produit"_qs, u"Code"_qs } }, { 1, 2 });
        QVERIFY(!data.hasHeader);
        QCOMPARE(data.rows.size(), 2);
        // A header followed by products: a later row of words does not take its place.
        const ImportTable header = parseImportCells(
            { { u"Nom"_qs, u"Foo"_qs }, { u"Riz"_qs, u"100"_qs }, { u"Produit"_qs, u"Prix"_qs } }, { 1, 2, 3 });
        QCOMPARE(header.headers, (QStringList { u"Nom"_qs, u"Foo"_qs }));
        QCOMPARE(header.rows.size(), 2);
    }

    void pastedText()
    {
        // With no separator, a line is split at its trailing numbers: "Riz 1 500 20" becomes "Riz
        // 1", 500 and 20, since the spaces are not read as thousands. "Riz 25 kg" ends in a word
        // and stays whole. The three kinds of line ending each count as one line, so the empty
        // second line explains 1, 3, 4.
        const ImportTable free = parseImportText(u"Savon 500 F 20\r\n\r\nRiz 1 500 20\rRiz 25 kg"_qs);
        QCOMPARE(free.rows,
            (QList<QStringList> {
                { u"Savon"_qs, u"500"_qs, u"20"_qs }, { u"Riz 1"_qs, u"500"_qs, u"20"_qs }, { u"Riz 25 kg"_qs } }));
        QCOMPARE(free.lineNumbers, (QList<int> { 1, 3, 4 }));
        QVERIFY(parseImportText(u"  \n\t\n"_qs).columns.isEmpty());

        // One comma in three lines is too few for a separator; in two lines it is enough.
        QCOMPARE(parseImportText(u"Riz,5 100\nSel 200\nSucre 300"_qs).rows.at(0).size(), 2);
        QCOMPARE(parseImportText(u"Riz,100\nSel 200"_qs).rows.at(0), (QStringList { u"Riz"_qs, u"100"_qs }));
        // A tab anywhere wins over ";", and quotes do not protect a separator.
        QCOMPARE(parseImportText(u"a;b\tc\nd;e"_qs).rows.at(0), (QStringList { u"a;b"_qs, u"c"_qs }));
        // The quotes stay in the cells as ordinary characters. The empty cell in the middle of
        // "Sel;;200" is kept so that 200 stays in its column.
        QCOMPARE(parseImportText(u"\"Riz; long\";100\nSel;;200"_qs).rows,
            (QList<QStringList> { { u"\"Riz"_qs, u"long\""_qs, u"100"_qs }, { u"Sel"_qs, QString(), u"200"_qs } }));

        // A long list is read up to what the table keeps.
        QString longue = u"Nom;Prix\n"_qs;
        for (int i = 0; i < 20'000; ++i)
            longue += u"P"_qs + QString::number(i) + u";100\n"_qs;
        const ImportTable cut = parseImportText(longue);
        QCOMPARE(cut.rows.size(), 5000);
        QVERIFY(cut.truncated);
        QCOMPARE(cut.lineNumbers.last(), 5001);
    }

    void files()
    {
        // Returns the message of the refusal, or an empty string when the file is accepted.
        const auto refus = [](const QString& name, const QByteArray& bytes) {
            try {
                lireFichierDeProduits(name, bytes);
            } catch (const ClasseurIllisible& e) {
                return e.message();
            }
            return QString();
        };
        QCOMPARE(refus(u"a.csv"_qs, {}), u"Ce fichier est vide."_qs);
        // The limit is 5 x 1024 x 1024 = 5,242,880 bytes. One byte more is refused, and the next
        // line shows that the limit itself is read, as one long row.
        QVERIFY(refus(u"a.csv"_qs, QByteArray(5'242'881, 'a')).startsWith(u"Ce fichier est trop gros"_qs));
        QCOMPARE(lireFichierDeProduits(u"a.csv"_qs, QByteArray(5'242'880, 'a')).rows.size(), 1);
        // Either the ending of the name, in upper or lower case, or the first letters "PK" of a
        // zip file is enough for the bytes to be treated as a workbook, even in a .txt.
        QVERIFY(refus(u"liste.XLSX"_qs, "Riz;100").startsWith(u"Ce fichier n’est pas un classeur"_qs));
        QVERIFY(refus(u"liste.txt"_qs, "PK Riz;100").startsWith(u"Ce fichier n’est pas un classeur"_qs));
        QVERIFY(refus(u"vieux.xls"_qs, QByteArray("\xD0\xCF\x11\xE0", 4) + "data")
                    .startsWith(u"Ce fichier est un ancien"_qs));

        // The three leading bytes are the UTF-8 byte order mark. They must be removed, or they
        // would stay stuck to the first title, "Nom".
        const ImportTable bom = lireFichierDeProduits(u"a.csv"_qs, "\xEF\xBB\xBFNom;Prix\nCaf\xC3\xA9;100");
        QVERIFY(bom.hasHeader);
        QCOMPARE(bom.rows.at(0).at(0), u"Café"_qs);
    }

    void spreadsheetTextFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QList<int>>("lines");
        // The encoder writes the byte order mark first, which states the byte order of what
        // follows.
        const auto utf16 = [](QStringConverter::Encoding encoding, const QString& text) {
            return QByteArray(QStringEncoder(encoding, QStringConverter::Flag::WriteBom).encode(text));
        };
        const QList<QStringList> savon { { u"Savon"_qs, u"500"_qs, u"20"_qs } };
        QTest::newRow("sep= line") << QByteArray("sep=;\r\nNom du produit;Stock;Prix de vente\r\nSavon;20;500\r\n")
                                   << QList<QStringList> { { u"Savon"_qs, u"20"_qs, u"500"_qs } } << QList<int> { 3 };
        // The declared comma wins, so the semicolon inside the product name is left alone.
        QTest::newRow("sep= sets the separator")
            << QByteArray("sep=,\nNom,Prix\nSavon; parfum,500")
            << QList<QStringList> { { u"Savon; parfum"_qs, u"500"_qs } } << QList<int> { 3 };
        QTest::newRow("title line above the header")
            << QByteArray("Inventaire boutique Awa\n\nNom;Prix;Stock\nSavon;500;20") << savon << QList<int> { 4 };
        QTest::newRow("title line with a column word")
            << QByteArray("Liste des produits;;\nDate : 31/12/2027;;\nNom;Prix;Stock\nSavon;500;20") << savon
            << QList<int> { 4 };
        // The literal is cut into pieces because a hex escape takes in every hex digit after it:
        // "\xE9" followed directly by "ch" would swallow the c. The non-breaking space stays in
        // the price cell, to be handled when the number is parsed.
        QTest::newRow("Windows-1252") << QByteArray("Nom;Prix;Stock\nB\x9C"
                                                    "uf s\xE9"
                                                    "ch\xE9 \x93"
                                                    "extra\x94;1\xA0"
                                                    "500;20")
                                      << QList<QStringList> { { u"Bœuf séché “extra”"_qs, u"1\u00A0500"_qs, u"20"_qs } }
                                      << QList<int> { 2 };
        QTest::newRow("UTF-16 little end")
            << utf16(QStringConverter::Utf16LE, u"Nom;Prix;Stock\r\nSavon;500;20"_qs) << savon << QList<int> { 2 };
        QTest::newRow("UTF-16 big end") << utf16(QStringConverter::Utf16BE, u"Nom\tPrix\tStock\nSavon\t500\t20"_qs)
                                        << savon << QList<int> { 2 };
    }
    void spreadsheetTextFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<QStringList>, rows);
        QFETCH(QList<int>, lines);
        const ImportTable table = lireFichierDeProduits(u"liste.csv"_qs, bytes);
        QVERIFY(table.hasHeader);
        QCOMPARE(table.rows, rows);
        QCOMPARE(table.lineNumbers, lines);
        // In these samples the first product comes right after the header, so the header line is
        // one less.
        QCOMPARE(table.headerLine, lines.first() - 1);
        QCOMPARE(table.columns.at(0), ImportColumn::name);
    }

    void bytesThatAreNoTextAreRefused()
    {
        // A fixed seed gives the same bytes on each run, so a failure can be repeated.
        QRandomGenerator random(53);
        for (const int size : { 256, 4096, 300'000 }) {
            QByteArray bytes(size, Qt::Uninitialized);
            // fillRange counts in 32-bit words, hence size / 4. The sizes must stay multiples of
            // 4, or the last bytes would be left uninitialised.
            random.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
            bytes[0] = 'x'; // not taken for a workbook
            try {
                lireFichierDeProduits(u"liste.csv"_qs, bytes);
                QFAIL("random bytes were read as a list");
            } catch (const ClasseurIllisible& e) {
                QCOMPARE(e.message(), u"Ce fichier n'est pas une liste de produits lisible."_qs);
            }
        }
        // A stray control character does not make a list unreadable.
        QCOMPARE(lireFichierDeProduits(u"a.csv"_qs, "Nom;Prix\nSavon;500\x1A\nRiz;1500\nSel;100").rows.size(), 3);
    }
};

QUARNET_GUILESS_TEST(TestProductImport)

} // namespace tst_product_import

#include "tst_product_import.moc"
