/*
 * Turns a product file or pasted text into a table of text cells with a guessed role for each
 * column. Workbooks go to the xlsx reader, other bytes are decoded and split into lines and cells,
 * and both paths meet in parseImportCells, which finds the header, drops empty columns and assigns
 * roles. Cells stay text in the table; the parse functions read single cells as numbers, dates or
 * weights. A cell carrying numericCellMarker is read in machine form, so the marker must stay in
 * the rows until then. Unusable files end in a ClasseurIllisible exception.
 */
#include "features/catalog/domain/product_import.h"

#include "features/catalog/domain/units_of_measure.h"
#include "features/catalog/domain/xlsx_reader.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <cmath>

namespace {

struct ColumnInfo
{
    ImportColumn column;
    const char* name;
    const char* title;
};

// titreDeColonne and nomDeColonne use the enum value as an index into this array, so its entries
// must stay in the order of ImportColumn. An entry out of place gives wrong titles without an
// error.
const ColumnInfo kColumns[] = {
    { ImportColumn::ignore, "ignore", "Ignorer" },
    { ImportColumn::name, "name", "Nom du produit" },
    { ImportColumn::salePrice, "salePrice", "Prix de vente" },
    { ImportColumn::purchasePrice, "purchasePrice", "Prix d'achat" },
    { ImportColumn::stock, "stock", "Stock" },
    { ImportColumn::minStock, "minStock", "Seuil d'alerte" },
    { ImportColumn::barcode, "barcode", "Code-barres" },
    { ImportColumn::category, "category", "Rayon" },
    { ImportColumn::unit, "unit", "Unité" },
    { ImportColumn::variant1, "variant1", "Variante 1" },
    { ImportColumn::variant2, "variant2", "Variante 2" },
    { ImportColumn::weight, "weight", "Poids (g)" },
    { ImportColumn::rate, "rate", "Tarif au poids" },
    { ImportColumn::description, "description", "Description" },
    { ImportColumn::wholesalePrice, "wholesalePrice", "Prix de gros" },
    { ImportColumn::wholesaleMinQuantity, "wholesaleMinQuantity", "Quantité minimale de gros" },
    { ImportColumn::expiryDate, "expiryDate", "Date de péremption" },
};

// Whether the folded title holds one of the keywords: long ones anywhere, short ones as whole words.
bool aUnMotCle(const QString& folded, const QStringList& words, std::initializer_list<const char*> keywords)
{
    for (const char* keyword : keywords) {
        const QString k = QString::fromUtf8(keyword);
        // "pa" has to be a whole word, or "paquet" would pass for a purchase price, while "achat"
        // is long enough to be found inside "prixachat". Keywords must be written as _fold leaves
        // them, in lower case and without accents.
        if (k.size() > 4 ? folded.contains(k) : words.contains(k))
            return true;
    }
    return false;
}

std::optional<double> nombreMachine(const QString& text)
{
    static const QRegularExpression forme(QStringLiteral("^[+-]?\\d+(\\.\\d+)?([eE][+-]?\\d+)?$"));
    const QString t = texteDeCellule(text).trimmed();
    if (!forme.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = t.toDouble(&ok);
    // A number such as 1e999 fits the pattern but is too large for a double, and is refused here.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// isSpace also covers the no-break spaces that French formatting puts between thousands, which a
// plain space test would leave in place.
QString sansEspaces(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (!c.isSpace())
            out.append(c);
    return out;
}

const QHash<QString, QString>& unitesParTexte()
{
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> words;
        for (const BuiltInUnit& unit : builtInUnits()) {
            words.insert(_fold(unit.code), unit.code);
            words.insert(_fold(unit.label), unit.code);
        }
        // Inserted after the built-in codes and labels, so an alias replaces a built-in entry with
        // the same folded word. The words must already be in folded form, since uniteDepuisTexte
        // looks up folded text.
        const std::pair<const char*, const char*> aliases[]
            = { { "kilo", "KG" }, { "kilogramme", "KG" }, { "l", "LITRE" }, { "lt", "LITRE" }, { "m", "METRE" },
                  { "pc", "PIECE" }, { "unite", "PIECE" }, { "u", "PIECE" }, { "paquet", "PACKET" } };
        for (const auto& [word, code] : aliases)
            words.insert(QString::fromUtf8(word), QString::fromUtf8(code));
        return words;
    }();
    return table;
}

// Name, price, stock from a line without separator: at most two numbers taken from the end.
QStringList splitFreeText(const QString& line)
{
    // "Riz parfumé 5000 FCFA 12" is read from the end: 12 is a number, FCFA is dropped because
    // 5000 stands before it, 5000 is the second number, and "Riz parfumé" remains as the name.
    static const QRegularExpression blancs(QStringLiteral("\\s+"));
    static const QRegularExpression monnaie(
        QStringLiteral("^(fcfa|xaf|xof|cfa|f)\\.?$"), QRegularExpression::CaseInsensitiveOption);
    const QStringList words = line.trimmed().split(blancs, Qt::SkipEmptyParts);
    QStringList numbers;
    qsizetype stop = words.size();
    // Stopping at index 1 leaves the first word in the name even when it is a number, so a line
    // with words does not lose its name.
    for (qsizetype i = words.size() - 1; i >= 1 && numbers.size() < 2; --i) {
        const QString& word = words.at(i);
        if (parseImportNumber(word)) {
            numbers.prepend(word);
            stop = i;
            continue;
        }
        // A currency word goes only when a number precedes it: in "Savon F" the F stays part of
        // the name.
        if (monnaie.match(word).hasMatch() && i >= 2 && parseImportNumber(words.at(i - 1))) {
            stop = i;
            continue;
        }
        break;
    }
    QStringList cells { words.mid(0, stop).join(QLatin1Char(' ')) };
    cells.append(numbers);
    return cells;
}

// Tab and semicolon are rare inside a product's text, so one line that holds them settles the
// choice, tab first. Commas also occur in prices and names, so half the lines must have one: 3 of
// 6 is enough, 2 of 5 is not. Without a separator, parseImportText splits each line with
// splitFreeText.
std::optional<QChar> separateur(const QStringList& lines)
{
    for (const QString& line : lines)
        if (line.contains(QLatin1Char('\t')))
            return QLatin1Char('\t');
    for (const QString& line : lines)
        if (line.contains(QLatin1Char(';')))
            return QLatin1Char(';');
    qsizetype withComma = 0;
    for (const QString& line : lines)
        if (line.contains(QLatin1Char(',')))
            ++withComma;
    if (withComma >= 1 && withComma * 2 >= lines.size())
        return QLatin1Char(',');
    return std::nullopt;
}

// Windows-1252, what French spreadsheets write when they do not write UTF-8: ISO 8859-1 but for 0x80 to 0x9F,
// which hold the euro sign, curly quotes, dashes and œ. The five bytes it leaves unassigned stay C1 controls.
QString depuisWindows1252(QByteArrayView bytes)
{
    static constexpr char16_t c1[32] = { 0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030,
        0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178 };
    // One byte gives exactly one character, so the loop fills the whole of this uninitialised
    // string.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes) {
        // Where char is signed, bytes from 0x80 up are negative and would miss the range test
        // below without this cast.
        const uchar b = uchar(c);
        *out++ = QChar(b >= 0x80 && b < 0xA0 ? c1[b - 0x80] : char16_t(b));
    }
    return text;
}

// Text as a person or a spreadsheet writes it: hardly a control or replacement character in it, where random
// bytes hold one in eight.
bool estUnTexteLisible(const QString& text)
{
    qsizetype douteux = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r' && u != u'\f' && u != u'\v') || (u >= 0x7F && u < 0xA0)
            || u == QChar::ReplacementCharacter)
            ++douteux;
    }
    // At most one character in twenty may be doubtful: 100 characters allow 5, and fewer than 20
    // allow none. Empty text passes.
    return douteux * 20 <= text.size();
}

// Tries the most certain reading first: a byte order mark, then strict UTF-8, then Windows-1252.
// The last accepts whatever bytes it is given, so it has to come last, and the legibility test
// after it is what turns away binary data.
QString decoderTexte(const QByteArray& bytes)
{
    QString text;
    QByteArrayView rest(bytes);
    const std::optional<QStringConverter::Encoding> marque = QStringConverter::encodingForData(bytes);
    // A UTF-8 mark takes the other branch, where it is cut off and where invalid bytes after it
    // can still fall back to Windows-1252.
    if (marque && *marque != QStringConverter::Utf8) {
        text = QStringDecoder(*marque).decode(bytes);
    } else {
        if (rest.startsWith("\xEF\xBB\xBF"))
            rest = rest.sliced(3);
        // Stateless makes a sequence cut off at the end of the data an error, instead of being
        // held back for a next call.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // The decoding takes place when the result is turned into a string, so hasError only has
        // meaning after this assignment.
        text = utf8.decode(rest);
        if (utf8.hasError())
            text = depuisWindows1252(rest);
    }
    if (!estUnTexteLisible(text))
        throw ClasseurIllisible(QStringLiteral("Ce fichier n'est pas une liste de produits lisible."));
    return text;
}

// The separator that a first line "sep=;" sets, as spreadsheet programs write it.
std::optional<QChar> separateurImpose(const QString& line)
{
    static const QRegularExpression forme(QStringLiteral("^\"?sep=(.)\"?$"), QRegularExpression::CaseInsensitiveOption);
    if (const auto match = forme.match(line); match.hasMatch())
        return match.captured(1).at(0);
    return std::nullopt;
}

// The roles of a row read as a header, variant roles made unique; none for a row that cannot be one:
// fewer than 2 cells, or a cell that reads as a number.
std::optional<QList<std::optional<ImportColumn>>> rolesDesTitres(const QStringList& row)
{
    if (row.size() < 2)
        return std::nullopt;
    // Titles are words, so one number is enough to say that the row is a product and not a header.
    for (const QString& cell : row)
        if (parseImportNumber(cell))
            return std::nullopt;
    QList<std::optional<ImportColumn>> roles;
    bool seenV1 = false, seenV2 = false;
    for (const QString& cell : row) {
        std::optional<ImportColumn> role = _columnForTitle(texteDeCellule(cell));
        // "Taille" and "Couleur" both come back as variant1: the first keeps it, the second
        // becomes variant2 and a third gets no role. Other repeated roles pass through here and
        // are settled in parseImportCells.
        if (role == ImportColumn::variant1) {
            if (!seenV1)
                seenV1 = true;
            else if (!seenV2)
                role = ImportColumn::variant2, seenV2 = true;
            else
                role.reset();
        } else if (role == ImportColumn::variant2) {
            if (!seenV2)
                seenV2 = true;
            else
                role.reset();
        }
        roles.append(role);
    }
    return roles;
}

// A row without cells counts as empty too, since all_of holds on an empty list.
bool estUneLigneVide(const QStringList& row)
{
    return std::all_of(
        row.cbegin(), row.cend(), [](const QString& cell) { return texteDeCellule(cell).trimmed().isEmpty(); });
}

// A row that shows the products have begun: two cells or more filled, one of them a number.
bool estUneLigneDeDonnees(const QStringList& row)
{
    qsizetype remplies = 0;
    bool nombre = false;
    for (const QString& cell : row) {
        if (texteDeCellule(cell).trimmed().isEmpty())
            continue;
        ++remplies;
        nombre = nombre || parseImportNumber(cell).has_value();
    }
    return remplies >= 2 && nombre;
}

} // namespace

QString titreDeColonne(ImportColumn column)
{
    return QString::fromUtf8(kColumns[static_cast<int>(column)].title);
}

QString nomDeColonne(ImportColumn column)
{
    return QString::fromUtf8(kColumns[static_cast<int>(column)].name);
}

// The marker is for the number, date and weight readers; it has to go before a cell is compared,
// tested for emptiness or used as a title.
QString texteDeCellule(const QString& text)
{
    if (!text.contains(numericCellMarker))
        return text;
    QString out = text;
    out.remove(numericCellMarker);
    return out;
}

// Gives the form in which titles and units are compared: "Prix d'achat (FCFA)" becomes "prix d
// achat fcfa".
QString _fold(const QString& text)
{
    // The two strings match position by position: é stands at index 6 of the first, and index 6 of
    // the second is e. They must keep the same length, so a letter added to one needs its partner
    // at the same place in the other.
    static const QString avec = QStringLiteral("àâäáãçéèêëíìîïñóòôöõúùûüýÿœ");
    static const QString sans = QStringLiteral("aaaaaceeeeiiiinooooouuuuyyo");
    const QString lower = text.toLower();
    QString out;
    out.reserve(lower.size());
    bool espace = false;
    for (const QChar c : lower) {
        QChar d = c;
        if (const qsizetype at = avec.indexOf(c); at >= 0)
            d = sans.at(at);
        const bool gardee
            = (d >= QLatin1Char('a') && d <= QLatin1Char('z')) || (d >= QLatin1Char('0') && d <= QLatin1Char('9'));
        if (gardee) {
            // The space is written only when a kept character follows, so a run of other
            // characters gives one space and none appears at either end.
            if (espace && !out.isEmpty())
                out.append(QLatin1Char(' '));
            espace = false;
            out.append(d);
        } else {
            espace = true;
        }
    }
    return out;
}

// The first matching test wins, so narrow meanings come before broad ones. "Prix d'achat" also
// holds "prix" and "Stock minimum" also holds "stock"; moving the sale price or stock test up
// would take these titles from their own roles.
std::optional<ImportColumn> _columnForTitle(const QString& title)
{
    const QString f = _fold(title);
    if (f.isEmpty())
        return std::nullopt;
    const QStringList w = f.split(QLatin1Char(' '));
    // Must precede the sale price and weight tests, because "Tarif au poids" satisfies both.
    if (f.contains(QLatin1String("poids"))
        && (f.contains(QLatin1String("tarif")) || f.contains(QLatin1String("cours"))))
        return ImportColumn::rate;
    // Wholesale titles split in two: "Quantité minimale de gros" is the quantity, "Prix de gros"
    // the price.
    if (aUnMotCle(f, w, { "gros", "grossiste", "wholesale" }))
        return aUnMotCle(f, w, { "quantite", "qte", "qt", "seuil", "minimum", "minimale", "min", "partir" })
            ? ImportColumn::wholesaleMinQuantity
            : ImportColumn::wholesalePrice;
    if (aUnMotCle(f, w, { "peremption", "expiration", "perime", "expire", "dlc", "dluo", "date" }))
        return ImportColumn::expiryDate;
    // "Nom et description" is left for the name test at the end, while "Description du produit" is
    // taken here.
    if (f.contains(QLatin1String("description")) && !aUnMotCle(f, w, { "nom", "designation" }))
        return ImportColumn::description;
    if (aUnMotCle(f, w, { "achat", "cout", "revient", "pa" }))
        return ImportColumn::purchasePrice;
    if (aUnMotCle(f, w, { "seuil", "alerte", "minimum", "min" }))
        return ImportColumn::minStock;
    if (aUnMotCle(f, w, { "code", "barcode", "ean", "gtin" }))
        return ImportColumn::barcode;
    if (aUnMotCle(f, w, { "rayon", "categorie", "famille", "rubrique" }))
        return ImportColumn::category;
    // Stands before the sale price so that "Unité de vente" is a unit. "Prix unitaire" is still a
    // price, because "unit" has to be a whole word.
    if (aUnMotCle(f, w, { "unite", "unit", "conditionnement" }))
        return ImportColumn::unit;
    if (aUnMotCle(f, w, { "stock", "quantite", "qte", "qt", "nombre", "reste", "effectif" }))
        return ImportColumn::stock;
    if (aUnMotCle(f, w, { "prix", "tarif", "vente", "pv" }))
        return ImportColumn::salePrice;
    if (aUnMotCle(f, w, { "poids", "weight" }))
        return ImportColumn::weight;
    // "Variante 2" has the lone word 2 and gives variant2. Every other variant title gives
    // variant1, and rolesDesTitres then tells them apart.
    if (aUnMotCle(f, w, { "taille", "pointure", "variante", "declinaison", "couleur", "coloris", "metal", "matiere" }))
        return w.contains(QLatin1String("2")) ? ImportColumn::variant2 : ImportColumn::variant1;
    if (aUnMotCle(f, w, { "nom", "produit", "designation", "article", "libelle", "description" }))
        return ImportColumn::name;
    return std::nullopt;
}

std::optional<HeaderRow> findHeaderRow(const QList<QStringList>& grid)
{
    // The row with the most recognised titles among the first rows, title lines and empty rows above it
    // skipped; the search ends at the first row that is neither a header, a title line nor empty.
    std::optional<HeaderRow> header;
    // The limit applies to the position in the grid, so empty rows use it up as well.
    for (qsizetype i = 0; i < std::min<qsizetype>(grid.size(), maxHeaderSearchRows); ++i) {
        if (estUneLigneVide(grid.at(i)))
            continue;
        const std::optional<QList<std::optional<ImportColumn>>> roles = rolesDesTitres(grid.at(i));
        const qsizetype count = roles ? std::count_if(roles->cbegin(), roles->cend(),
                                    [](const std::optional<ImportColumn>& r) { return r.has_value(); })
                                      : 0;
        // Only a higher count replaces the header found so far, so on a tie the upper row stays.
        // For "Liste du magasin", then "Nom;Prix;Stock", then "Riz;500;12", the first row scores 0
        // and is passed over, the second scores 3, and the third scores 0 and ends the search.
        if (count > (header ? header->titled : 0))
            header = HeaderRow { i, *roles, count };
        else if (count == 0 && (header || estUneLigneDeDonnees(grid.at(i))))
            break;
    }
    return header;
}

void refuseTooManyColumns(qsizetype filled)
{
    if (filled > maxImportColumns)
        throw ClasseurIllisible(QStringLiteral("Cette liste a %1 colonnes remplies : c’est trop pour les faire "
                                               "correspondre une à une (%2 au plus). Gardez les colonnes utiles "
                                               "(nom, prix, stock…), puis choisissez-la de nouveau.")
                                    .arg(filled)
                                    .arg(maxImportColumns));
}

// lineNumbers and columnNumbers carry positions in the source, so that a row or column of the
// table can be traced back after empty ones are dropped. Where a header line or column number is
// missing, the position in the grid plus one stands in.
ImportTable parseImportCells(
    const QList<QStringList>& grid, const QList<int>& lineNumbers, const QList<int>& columnNumbers)
{
    ImportTable table;
    if (grid.isEmpty())
        return table;

    const std::optional<HeaderRow> found = findHeaderRow(grid);
    // A plain index beside the flag: an optional index here makes GCC warn of a read it never does.
    const bool header = found.has_value();
    const qsizetype headerIndex = header ? found->index : 0;
    table.hasHeader = header;
    if (header)
        table.headerLine = lineNumbers.value(headerIndex, int(headerIndex) + 1);

    // Rows above the header are dropped along with it. Without a header, the first row is already
    // a product.
    const qsizetype start = header ? headerIndex + 1 : 0;
    const qsizetype available = grid.size() - start;
    const qsizetype kept = std::min<qsizetype>(available, maxImportRows);
    table.truncated = available > maxImportRows;
    table.lineNumbers = lineNumbers.mid(start, kept);

    // Only the columns with a title or a value in a row kept: a stray cell far to the right of the titles, or
    // lines padded with separators, build nothing for the thousands of empty columns between.
    const qsizetype first = headerIndex;
    // The scan runs from the header row itself, so a titled column with no values is kept. When
    // the header is the last row, kept is 0 and the scan still covers that row.
    const qsizetype end = start + kept;
    QList<int> used;
    {
        qsizetype width = 0;
        for (qsizetype i = first; i < end; ++i)
            width = std::max(width, grid.at(i).size());
        QList<bool> filled(width, false);
        for (qsizetype i = first; i < end; ++i) {
            const QStringList& row = grid.at(i);
            for (qsizetype c = 0; c < row.size(); ++c)
                if (!filled.at(c) && !texteDeCellule(row.at(c)).trimmed().isEmpty())
                    filled[c] = true;
        }
        for (qsizetype c = 0; c < width; ++c)
            if (filled.at(c))
                used.append(int(c));
    }
    // Done before the rows are built, so a refused sheet costs only the scan.
    refuseTooManyColumns(used.size());
    const auto compacted = [&used](const QStringList& row) {
        QStringList cells;
        cells.reserve(used.size());
        // A cell the row does not have becomes an empty one, which keeps later cells under their
        // own column. With columns 0, 2 and 5 in use, the row "a", "", "c" becomes "a", "c" and an
        // empty cell that is then cut off.
        for (const int c : used)
            cells.append(c < row.size() ? row.at(c) : QString());
        // Rows can therefore be shorter than the list of columns, and code that reads a cell by
        // column index must check the row's size.
        while (!cells.isEmpty() && cells.last().isEmpty())
            cells.removeLast();
        return cells;
    };
    table.rows.reserve(kept);
    for (qsizetype i = start; i < end; ++i)
        table.rows.append(compacted(grid.at(i)));
    for (const int c : used)
        table.columnNumbers.append(columnNumbers.value(c, c + 1));

    // The order assumed when there is no header. Its first three roles are those of the name,
    // price and stock that splitFreeText cuts out of a line.
    static const ImportColumn defaults[] = { ImportColumn::name, ImportColumn::salePrice, ImportColumn::stock,
        ImportColumn::purchasePrice, ImportColumn::minStock, ImportColumn::barcode };
    for (qsizetype i = 0; i < used.size(); ++i) {
        std::optional<ImportColumn> role;
        // Header roles are looked up by the column's place in the original row, the defaults below
        // by its place among the columns kept. A column beyond the last title has no role.
        if (header)
            role = used.at(i) < found->roles.size() ? found->roles.at(used.at(i)) : std::nullopt;
        else if (i < 6)
            role = defaults[i];
        // The first column with a role keeps it and later ones are ignored, so no role but ignore
        // occurs twice.
        table.columns.append(role && !table.columns.contains(*role) ? *role : ImportColumn::ignore);
    }
    // In a list titled "Description;Prix", the description is the only text that can name the
    // product.
    if (!table.columns.contains(ImportColumn::name))
        if (const qsizetype at = table.columns.indexOf(ImportColumn::description); at >= 0)
            table.columns[at] = ImportColumn::name;
    // Trailing untitled columns are cut from this list as well, so headers can be shorter than
    // columns.
    if (header)
        for (const QString& cell : compacted(grid.at(headerIndex)))
            table.headers.append(texteDeCellule(cell).trimmed());
    return table;
}

// Reads a number as people type it: "12 500 FCFA" is 12500, "1.234,5" is 1234.5 and "12,5" is
// 12.5. Text with other characters left in it gives no value, which the header search and
// splitFreeText rely on to tell words from numbers.
std::optional<double> parseImportNumber(const QString& text)
{
    if (text.contains(numericCellMarker))
        return nombreMachine(text);
    static const QRegularExpression monnaie(
        QStringLiteral("\\s*(fcfa|xaf|xof|cfa|francs?|f)\\.?$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression forme(QStringLiteral("^[+-]?[0-9.,]+$"));
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    t.remove(monnaie);
    t = sansEspaces(t);
    // A currency word alone ends up empty here and is not a number.
    if (t.isEmpty() || !forme.match(t).hasMatch())
        return std::nullopt;
    // The sign is set aside so that the length test below counts digits only: "-125.000" has 125
    // on the left and becomes -125000.
    const bool negatif = t.startsWith(QLatin1Char('-'));
    if (negatif || t.startsWith(QLatin1Char('+')))
        t.remove(0, 1);
    // The pattern also accepts text made only of commas and points, which is refused here.
    if (!std::any_of(t.cbegin(), t.cend(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    const qsizetype commas = t.count(QLatin1Char(','));
    const qsizetype points = t.count(QLatin1Char('.'));
    if (commas >= 1 && points >= 1) {
        // With both signs present, the last one is the decimal sign: "1.234,50" and "1,234.50"
        // both give 1234.5.
        if (t.lastIndexOf(QLatin1Char(',')) > t.lastIndexOf(QLatin1Char('.'))) {
            t.remove(QLatin1Char('.'));
            t.replace(QLatin1Char(','), QLatin1Char('.'));
        } else {
            t.remove(QLatin1Char(','));
        }
    } else if (commas > 1 || points > 1) {
        // The same sign more than once can only group thousands: "1.234.567" is 1234567.
        t.remove(QLatin1Char(','));
        t.remove(QLatin1Char('.'));
    } else if (commas + points == 1) {
        const qsizetype at = t.indexOf(QRegularExpression(QStringLiteral("[.,]")));
        const QString left = t.left(at);
        const QString right = t.mid(at + 1);
        // A single sign groups thousands when exactly 3 digits follow and 1 to 3 digits, not
        // starting with 0, precede. "12.500" is 12500, while "0,125" stays 0.125 and "1234,567"
        // stays 1234.567.
        const bool milliers
            = right.size() == 3 && left.size() >= 1 && left.size() <= 3 && !left.startsWith(QLatin1Char('0'));
        t = milliers ? QString(left + right) : QString(left + QLatin1Char('.') + right);
    }
    if (t.startsWith(QLatin1Char('.')))
        t.prepend(QLatin1Char('0'));
    if (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return negatif ? -value : value;
}

std::optional<QDate> parseImportDate(const QString& text)
{
    if (text.contains(numericCellMarker)) {
        const std::optional<double> day = nombreMachine(text);
        // Spreadsheets store a date as a count of days; 73050 is 31 December 2099. Numbers outside
        // the range are not taken for dates.
        if (!day || *day < 1 || *day > 73050)
            return std::nullopt;
        // The fraction is the time of day and is dropped: 45292.75 gives 1 January 2024.
        return QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(*day)));
    }
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[T ].*)?$"));
    // Day first, as in France: "03/04/25" is 3 April 2025. "04/13/2025" gives no date, since day
    // and month are not swapped to make it fit.
    static const QRegularExpression jma(QStringLiteral("^(\\d{1,2})[/\\-.](\\d{1,2})[/\\-.](\\d{4}|\\d{2})$"));
    const QString t = text.trimmed();
    int y = 0, m = 0, d = 0;
    if (const auto match = iso.match(t); match.hasMatch()) {
        y = match.captured(1).toInt(), m = match.captured(2).toInt(), d = match.captured(3).toInt();
    } else if (const auto match2 = jma.match(t); match2.hasMatch()) {
        d = match2.captured(1).toInt(), m = match2.captured(2).toInt(), y = match2.captured(3).toInt();
        // Two-digit years all fall in this century, so 99 is 2099.
        if (match2.captured(3).size() == 2)
            y += 2000;
    } else {
        return std::nullopt;
    }
    if (!QDate::isValid(y, m, d))
        return std::nullopt;
    return QDate(y, m, d);
}

// Reads grams: "12,5 g" is 12.5. Unlike in parseImportNumber, a single comma or point is the
// decimal sign whatever follows it, so "1.250" is 1.25.
std::optional<double> parseImportWeight(const QString& text)
{
    std::optional<double> value;
    if (text.contains(numericCellMarker)) {
        value = nombreMachine(text);
    } else {
        static const QRegularExpression unite(QStringLiteral("(grammes?|gr|g)\\.?$"));
        static const QRegularExpression forme(QStringLiteral("^[0-9]+([.,][0-9]+)?$"));
        QString t = sansEspaces(text.toLower().trimmed());
        // Only the gram suffix goes, so "2 kg" becomes "2k", fails the pattern and is refused
        // instead of being read as 2 grams.
        t.remove(unite);
        if (!forme.match(t).hasMatch())
            return std::nullopt;
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        value = t.toDouble(&ok);
        if (!ok)
            return std::nullopt;
    }
    // Zero and negative weights are refused, as is a marked cell that holds no valid number.
    if (!value || !(*value > 0))
        return std::nullopt;
    return value;
}

std::optional<QString> uniteDepuisTexte(const QString& text)
{
    const QString f = _fold(text);
    if (f.isEmpty())
        return std::nullopt;
    const auto& words = unitesParTexte();
    if (const auto it = words.constFind(f); it != words.cend())
        return *it;
    // "Paquets" is not found as written, then matches as "paquet". Whole words are tried first
    // because a known unit may itself end in s, and the length test keeps two-letter words from
    // shrinking to one-letter aliases.
    if (f.size() >= 3 && f.endsWith(QLatin1Char('s')))
        if (const auto it = words.constFind(f.chopped(1)); it != words.cend())
            return *it;
    return std::nullopt;
}

ImportTable parseImportText(const QString& text)
{
    QString t = text;
    // The pair must be replaced before the lone carriage return, or each Windows line end would
    // count as two and throw the line numbers off.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Lines are taken one by one up to what the table can use, so that a huge text costs no more.
    QStringList lines;
    QList<int> numbers;
    std::optional<QChar> sep;
    qsizetype from = 0;
    // The number also counts blank lines and the "sep=" line, so it agrees with what an editor
    // shows; only the lines kept count towards the limit. Going on while from equals the size is
    // harmless, as the blank line it yields is skipped.
    for (int number = 1; from <= t.size() && lines.size() < maxImportGridRows; ++number) {
        qsizetype end = t.indexOf(QLatin1Char('\n'), from);
        if (end < 0)
            end = t.size();
        const QString line = t.mid(from, end - from);
        from = end + 1;
        // Only the first line can set the separator. It is then not kept as a row, and its choice
        // replaces the guess made below.
        if (number == 1 && (sep = separateurImpose(line)))
            continue;
        if (line.trimmed().isEmpty())
            continue;
        lines.append(line);
        numbers.append(number);
    }
    if (lines.isEmpty())
        return {};
    if (!sep)
        sep = separateur(lines);
    QList<QStringList> grid;
    grid.reserve(lines.size());
    for (const QString& line : lines) {
        if (!sep) {
            grid.append(splitFreeText(line));
            continue;
        }
        // A line padded with separators to the spreadsheet's last column keeps only what it holds: the empty
        // cells at its end are never made.
        qsizetype end = line.size();
        // "Riz;500;;;" is cut to "Riz;500", while the gap in "Riz;;12" stays, so 12 keeps its
        // column.
        while (end > 0 && (line.at(end - 1) == *sep || line.at(end - 1).isSpace()))
            --end;
        QStringList cells = QStringView(line).left(end).toString().split(*sep);
        for (QString& cell : cells)
            cell = cell.trimmed();
        grid.append(cells);
    }
    return parseImportCells(grid, numbers);
}

ImportTable lireFichierDeProduits(const QString& fileName, const QByteArray& bytes)
{
    if (bytes.isEmpty())
        throw ClasseurIllisible(QStringLiteral("Ce fichier est vide."));
    // Checked before decoding or unpacking, so an oversized file costs no further work. A file of
    // exactly the limit passes.
    if (bytes.size() > maxImportFileBytes)
        throw ClasseurIllisible(QStringLiteral(
            "Ce fichier est trop gros (5 Mo au plus). Une liste de produits est bien plus légère : vérifiez "
            "que vous avez choisi le bon fichier."));
    const QString lower = fileName.toLower();
    // The leading bytes are those of a zip archive, which an xlsx file is, and of the older Excel
    // container. Either the content or the file name is enough, so a workbook with another
    // extension is still recognised.
    const bool classeur = bytes.startsWith("PK") || bytes.startsWith("\xD0\xCF\x11\xE0")
        || lower.endsWith(QLatin1String(".xlsx")) || lower.endsWith(QLatin1String(".xls"));
    if (classeur) {
        const GrilleDeClasseur grille = lireClasseurXlsx(bytes);
        // The reader's own line and column numbers go along, since rows and columns of its grid
        // need not sit at the same place in the sheet.
        return parseImportCells(grille.rows, grille.lineNumbers, grille.columnNumbers);
    }
    return parseImportText(decoderTexte(bytes));
}
