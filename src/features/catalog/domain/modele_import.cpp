/*
 * Builds an .xlsx workbook by hand: each sheet is written as an XML string, and the strings are
 * zipped with QuaZip into a byte array in memory. construireModeleXlsx settles the lists of rayons
 * and units once, then gives the same two lists to the product sheet, whose dropdowns point at
 * cell ranges of "Listes", and to the sheet that fills those ranges. The columns and their order
 * come from the caller's list, which colonnesChoisies can produce in template order. Cell text is
 * escaped in _texte, while the markup around it is joined as it stands.
 */
#include "features/catalog/domain/modele_import.h"

#include "features/catalog/domain/product_category.h"
#include "features/catalog/domain/units_of_measure.h"

#include <QBuffer>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>
#include <stdexcept>

namespace {

using C = ImportColumn;

const QString kEntete = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");
// These are XML namespace names that readers compare to the letter, not pages to fetch. kRel also
// serves as the prefix of the relationship types, such as the ones for worksheets and styles.
const QString kMain = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
const QString kRel = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString kPkgRel = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");

// Widths are in the spreadsheet's own unit, about one character of the default font. A column
// without a case of its own gets 16, so a new ImportColumn needs no entry here to be written.
int largeur(C column)
{
    switch (column) {
    case C::name:
        return 34;
    case C::stock:
        return 10;
    case C::category:
        return 24;
    case C::unit:
        return 14;
    case C::barcode:
        return 18;
    case C::description:
        return 40;
    case C::wholesaleMinQuantity:
        return 20;
    case C::expiryDate:
        return 18;
    case C::weight:
        return 12;
    case C::rate:
        return 18;
    default:
        return 16;
    }
}

// Turns a zero-based index into a column letter: 0 gives A, and 15 gives P, the last of the
// sixteen template columns. It holds only for 0 to 25, since two-letter names such as AA are not
// built.
QString lettre(qsizetype k)
{
    return QString(QChar(char16_t(65 + k)));
}

// Writes one dropdown rule for the cells of sqref, with its choices read from the range in
// formula. Only erreur is escaped here, so titre, erreurTitre and formula must hold no character
// that is special in XML. With avertissement, the spreadsheet warns but lets the user keep a value
// outside the list; without it, the default style refuses the value.
QString validation(const QString& sqref, const QString& formula, const QString& titre, const QString& erreurTitre,
    const QString& erreur, bool avertissement)
{
    QString error = _echapper(erreur);
    // _echapper leaves quotes alone, which suits the text of an element, but this message sits
    // inside a quoted attribute and a bare quote would end it.
    error.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    return QStringLiteral("<dataValidation type=\"list\"")
        + (avertissement ? QStringLiteral(" errorStyle=\"warning\"") : QString())
        + QStringLiteral(" allowBlank=\"1\" showInputMessage=\"1\" showErrorMessage=\"1\" promptTitle=\"") + titre
        + QStringLiteral("\" prompt=\"Choisissez dans la liste.\" errorTitle=\"") + erreurTitre
        + QStringLiteral("\" error=\"") + error + QStringLiteral("\" sqref=\"") + sqref
        + QStringLiteral("\"><formula1>") + formula + QStringLiteral("</formula1></dataValidation>");
}

// Writes the sheet to fill in: a frozen title row, no data rows, and dropdowns on the rayon and
// unit columns when these are chosen. The order of the elements is fixed by the format
// (sheetViews, cols, sheetData, dataValidations), and Excel can report a damaged file when it is
// not kept.
QString feuilleProduits(const QList<C>& colonnes, const QStringList& rayons, const QStringList& unites)
{
    QString x = kEntete + QStringLiteral("<worksheet xmlns=\"") + kMain + QStringLiteral("\">")
        + QStringLiteral(
            "<sheetViews><sheetView workbookViewId=\"0\" tabSelected=\"1\"><pane ySplit=\"1\" "
            "topLeftCell=\"A2\" activePane=\"bottomLeft\" state=\"frozen\"/></sheetView></sheetViews><cols>");
    // Columns are numbered from 1 here, and min equals max so that each element sets a single
    // column. One arg call fills both uses of %1.
    for (qsizetype k = 0; k < colonnes.size(); ++k)
        x += QStringLiteral("<col min=\"%1\" max=\"%1\" width=\"%2\" customWidth=\"1\"/>")
                 .arg(k + 1)
                 .arg(QString::number(largeur(colonnes.at(k)), 'f', 1));
    x += QStringLiteral("</cols><sheetData><row r=\"1\">");
    // Style 1 is the second cellXfs entry of styles.xml, counted from 0: bold on a coloured fill.
    for (qsizetype k = 0; k < colonnes.size(); ++k)
        x += _texte(lettre(k) + QLatin1Char('1'), titreDeColonne(colonnes.at(k)), 1);
    x += QStringLiteral("</row></sheetData>");
    QStringList validations;
    for (qsizetype k = 0; k < colonnes.size(); ++k) {
        // Covers 5,000 rows under the titles: for the fourth column, k = 3, this is D2:D5001. Rows
        // further down get no dropdown.
        const QString sqref = lettre(k) + QStringLiteral("2:") + lettre(k) + QStringLiteral("5001");
        // The list starts in row 2 under its title, so its last row is the size plus 1: 12 rayons
        // fill A2 to A13. An empty list gets no rule, as its range would run backwards from A2 to
        // A1.
        if (colonnes.at(k) == C::category && !rayons.isEmpty())
            validations.append(validation(sqref, QStringLiteral("Listes!$A$2:$A$") + QString::number(rayons.size() + 1),
                QStringLiteral("Rayon"), QStringLiteral("Rayon absent de la liste"),
                QStringLiteral("Ce rayon n’est pas dans la liste. Vous pouvez le garder, mais choisissez de préférence "
                               "dans la liste pour éviter un doublon."),
                true));
        // No warning style here, unlike for rayons: a unit outside the list is refused.
        if (colonnes.at(k) == C::unit && !unites.isEmpty())
            validations.append(validation(sqref, QStringLiteral("Listes!$B$2:$B$") + QString::number(unites.size() + 1),
                QStringLiteral("Unité"), QStringLiteral("Unité inconnue"),
                QStringLiteral("Choisissez une unité de la liste (Pièce, Kg, Litre…)."), false));
    }
    // The element is left out when there is no rule, because the format wants at least one rule
    // inside it.
    if (!validations.isEmpty())
        x += QStringLiteral("<dataValidations count=\"%1\">").arg(validations.size()) + validations.join(QString())
            + QStringLiteral("</dataValidations>");
    return x + QStringLiteral("\n</worksheet>");
}

// r counts from 1 and must agree with the row number in the references already written in cells;
// nothing here compares them.
QString ligne(int r, const QString& cells)
{
    return QStringLiteral("<row r=\"%1\">").arg(r) + cells + QStringLiteral("</row>");
}

// A cell without a type attribute is a number, so the example shows prices and stocks as real
// numbers, the way the user should type them.
QString nombreModeleImport(const QString& reference, int value)
{
    return QStringLiteral("<c r=\"%1\"><v>%2</v></c>").arg(reference).arg(value);
}

// Writes the help sheet: the instructions down column A, then a small example table. The row
// numbers are counted while writing, so a line can be added to the list without touching the rows
// after it.
QString feuilleModeDEmploi(bool prixAuPoids)
{
    // The first value of each pair is a style index of styles.xml: 2 is bold, for headings, and 0
    // is plain. The step numbers are typed in the texts, so the steps appended below must go on
    // from 7.
    QList<std::pair<int, QString>> lignes = {
        { 2, QStringLiteral("Comment remplir la feuille « Produits »") },
        { 0, QStringLiteral("1. Une ligne par produit. Ne changez pas les titres de la première ligne.") },
        { 0,
            QStringLiteral("2. « Nom du produit » et « Prix de vente » sont obligatoires. Les autres colonnes sont "
                           "facultatives : laissez-les vides ou supprimez-les.") },
        { 0, QStringLiteral("3. Écrivez les prix en chiffres, sans texte : 1500, pas « mille cinq cents ».") },
        { 0, QStringLiteral("4. « Stock » : la quantité que vous avez en rayon aujourd’hui.") },
        { 0,
            QStringLiteral(
                "5. « Rayon » et « Unité » : cliquez dans la cellule et choisissez dans la liste déroulante. "
                "Les valeurs proposées sont sur la feuille « Listes ».") },
        { 0,
            QStringLiteral(
                "6. Autres champs de la fiche : « Description » (texte libre), « Prix de gros » ET « Quantité "
                "minimale de gros » (les deux ensemble, ou aucun des deux : le prix de gros s’applique à "
                "partir de cette quantité), « Date de péremption » (jour/mois/année, jamais dans le passé). "
                "Le gros et la péremption ne s’appliquent pas aux produits avec variantes.") },
        { 0,
            QStringLiteral("7. Produits avec variantes (taille, métal, couleur…) : une ligne PAR variante, le nom du "
                           "produit se répète. Renommez le titre « Variante 1 » comme vous voulez (Taille, Pointure, "
                           "Métal…) : il devient le nom de la variante. Le stock et le code-barres sont ceux de chaque "
                           "variante.") },
    };
    // The saving step comes last in both cases, so it is numbered 9 after the weight step and 8
    // without it. Its text differs too, as only the first one speaks of weights.
    if (prixAuPoids) {
        lignes.append({ 0,
            QStringLiteral("8. Prix au poids (bijoux) : créez d’abord vos tarifs dans « Tarifs au poids » "
                           "(Catalogue). Puis remplissez « Poids (g) » et « Tarif au poids » (le nom du "
                           "tarif, par exemple Or jaune) : le prix de vente se calcule tout seul, laissez "
                           "alors « Prix de vente » vide.") });
        lignes.append({ 0,
            QStringLiteral("9. Enregistrez le fichier, puis dans Zelvora : Catalogue, Importer une liste, "
                           "Choisir un fichier. Les variantes et les poids demandent une connexion Internet.") });
    } else {
        lignes.append({ 0,
            QStringLiteral("8. Enregistrez le fichier, puis dans Zelvora : Catalogue, Importer une liste, "
                           "Choisir un fichier. Les variantes demandent une connexion Internet.") });
    }
    // An empty text still takes a row, which leaves a blank line before the example.
    lignes.append({ 0, QString() });
    lignes.append({ 2, QStringLiteral("Exemple (à ne pas recopier dans la feuille « Produits ») :") });

    QString rows;
    int r = 0;
    // r is raised before use because rows start at 1. After the loop it holds the last row
    // written, and the example goes on from there: without weight pricing there are 11 lines, so
    // the example's titles are in row 12 and its products in rows 13 to 15.
    for (const auto& [style, text] : lignes) {
        ++r;
        rows += ligne(r, _texte(QStringLiteral("A%1").arg(r), text, style));
    }
    ++r;
    // The titles come from titreDeColonne, so they match those of the product sheet. This order
    // must stay that of the cells A to E written for each product below.
    const C exemple[] = { C::name, C::salePrice, C::stock, C::category, C::unit };
    QString entete;
    for (int k = 0; k < 5; ++k)
        entete += _texte(lettre(k) + QString::number(r), titreDeColonne(exemple[k]), 1);
    rows += ligne(r, entete);
    const struct
    {
        const char* name;
        int price, stock;
        const char *rayon, *unit;
    } produits[] = { { "Riz 25 kg", 18000, 10, "Alimentation", "Sac" },
        { "Huile 1 L", 1500, 24, "Alimentation", "Litre" }, { "Savon Dovra", 500, 40, "Hygiène & Santé", "Pièce" } };
    for (const auto& p : produits) {
        ++r;
        const QString n = QString::number(r);
        // The texts are narrow literals with accents, hence fromUtf8. The & of "Hygiène & Santé"
        // can be written plainly because _texte escapes it.
        rows += ligne(r,
            _texte(QLatin1Char('A') + n, QString::fromUtf8(p.name)) + nombreModeleImport(QLatin1Char('B') + n, p.price)
                + nombreModeleImport(QLatin1Char('C') + n, p.stock)
                + _texte(QLatin1Char('D') + n, QString::fromUtf8(p.rayon))
                + _texte(QLatin1Char('E') + n, QString::fromUtf8(p.unit)));
    }
    return kEntete + QStringLiteral("<worksheet xmlns=\"") + kMain
        + QStringLiteral(
            "\"><cols><col min=\"1\" max=\"1\" width=\"110\" customWidth=\"1\"/><col min=\"2\" max=\"3\" "
            "width=\"16\" customWidth=\"1\"/><col min=\"4\" max=\"5\" width=\"22\" customWidth=\"1\"/></cols>"
            "<sheetData>")
        + rows + QStringLiteral("</sheetData>\n</worksheet>");
}

// Puts the rayons in column A and the units in column B, both from row 2. The formulas in
// feuilleProduits name these columns and this first row, so a change of layout here must be made
// there too.
QString feuilleListes(const QStringList& rayons, const QStringList& unites)
{
    QString rows = ligne(1,
        _texte(QStringLiteral("A1"), QStringLiteral("Rayons"), 1)
            + _texte(QStringLiteral("B1"), QStringLiteral("Unités"), 1));
    // Runs to the end of the longer list, and the shorter one leaves its cells out: with 3 rayons
    // and 5 units, rows 5 and 6 hold only a B cell.
    for (qsizetype i = 0; i < std::max(rayons.size(), unites.size()); ++i) {
        const QString n = QString::number(i + 2);
        QString cells;
        if (i < rayons.size())
            cells += _texte(QLatin1Char('A') + n, rayons.at(i));
        if (i < unites.size())
            cells += _texte(QLatin1Char('B') + n, unites.at(i));
        rows += ligne(static_cast<int>(i + 2), cells);
    }
    return kEntete + QStringLiteral("<worksheet xmlns=\"") + kMain
        + QStringLiteral("\"><cols><col min=\"1\" max=\"1\" width=\"36\" customWidth=\"1\"/><col min=\"2\" max=\"2\" "
                         "width=\"18\" customWidth=\"1\"/></cols><sheetData>")
        + rows + QStringLiteral("</sheetData>\n</worksheet>");
}

} // namespace

// The list is built on the first call and shared afterwards, so callers can keep the reference.
// Its order becomes the order of the sheet's columns through colonnesChoisies, which cannot return
// a column absent from here.
const QList<ImportColumn>& colonnesDuModele()
{
    static const QList<C> all = { C::name, C::salePrice, C::stock, C::category, C::unit, C::purchasePrice, C::minStock,
        C::barcode, C::description, C::wholesalePrice, C::wholesaleMinQuantity, C::expiryDate, C::variant1, C::variant2,
        C::weight, C::rate };
    return all;
}

QList<ImportColumn> colonnesChoisies(const QSet<ImportColumn>& cochees)
{
    QList<C> out;
    // Walks the template list rather than the set, whose order is not defined, so the same ticks
    // give the same sheet. Ticking only stock gives name, sale price, stock; an empty set still
    // gives the first two.
    for (const C column : colonnesDuModele())
        if (column == C::name || column == C::salePrice || cochees.contains(column))
            out.append(column);
    return out;
}

QStringList titresDuModele(const QList<ImportColumn>& colonnes)
{
    QStringList titles;
    for (const C column : colonnes)
        titles.append(titreDeColonne(column));
    return titles;
}

QString ligneDeTitres(const QList<ImportColumn>& colonnes)
{
    return titresDuModele(colonnes).join(QLatin1Char('\t'));
}

QStringList unitesProposees()
{
    QStringList labels;
    // Labels rather than codes, since these are the words the user picks in the dropdown.
    for (const BuiltInUnit& unit : builtInUnits())
        labels.append(unit.label);
    return labels;
}

QStringList rayonsProposes(const QStringList& rayonsDeLaBoutique)
{
    QStringList list = mergeCategoryOptions(rayonsDeLaBoutique);
    // Removed after the merge, so it goes whether it came from the shop or from the default
    // rayons. The match is exact: "autres" in lower case would stay.
    list.removeAll(QStringLiteral("Autres"));
    return list;
}

QString _echapper(const QString& text)
{
    QString out = text;
    // The ampersand must go first: replaced last, it would also catch the ones that the other two
    // replacements add, and a < would show in the cell as its escape code.
    out.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    out.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    out.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return out;
}

// Writes the text inside the cell itself, so the workbook needs no shared strings part. The
// xml:space attribute keeps spaces at either end of the text. style is an index into the cellXfs
// of styles.xml, left out when 0, the default. reference is not escaped and must be a plain cell
// name such as B3.
QString _texte(const QString& reference, const QString& text, int style)
{
    return QStringLiteral("<c r=\"") + reference + QStringLiteral("\" t=\"inlineStr\"")
        + (style != 0 ? QStringLiteral(" s=\"%1\"").arg(style) : QString())
        + QStringLiteral("><is><t xml:space=\"preserve\">") + _echapper(text) + QStringLiteral("</t></is></c>");
}

// Returns the complete workbook, or throws std::runtime_error when the archive or one of its
// entries cannot be opened.
QByteArray construireModeleXlsx(
    bool prixAuPoids, const QList<ImportColumn>& colonnes, const std::optional<QStringList>& rayons)
{
    // No list means the default rayons. A list that is given is used as it stands, even empty, in
    // which case the rayon column has no dropdown.
    const QStringList listeRayons = rayons ? *rayons : rayonsProposes();
    const QStringList unites = unitesProposees();
    const QString ct = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.");
    // The parts refer to one another by name and id. A new sheet needs its content type in
    // [Content_Types].xml, a sheet element in workbook.xml, a relationship with the same id in
    // workbook.xml.rels, and an entry at the path this one targets. In styles.xml, Excel reserves
    // the first two fills, so the titles' colour is the third, fillId 2.
    const QList<std::pair<QString, QString>> entries = {
        { QStringLiteral("[Content_Types].xml"),
            kEntete
                + QStringLiteral("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                                 "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package."
                                 "relationships+xml\"/><Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                                 "<Override PartName=\"/xl/workbook.xml\" ContentType=\"")
                + ct
                + QStringLiteral("sheet.main+xml\"/><Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"")
                + ct
                + QStringLiteral("worksheet+xml\"/><Override PartName=\"/xl/worksheets/sheet2.xml\" ContentType=\"")
                + ct
                + QStringLiteral("worksheet+xml\"/><Override PartName=\"/xl/worksheets/sheet3.xml\" ContentType=\"")
                + ct + QStringLiteral("worksheet+xml\"/><Override PartName=\"/xl/styles.xml\" ContentType=\"") + ct
                + QStringLiteral("styles+xml\"/></Types>") },
        { QStringLiteral("_rels/.rels"),
            kEntete + QStringLiteral("<Relationships xmlns=\"") + kPkgRel
                + QStringLiteral("\"><Relationship Id=\"rId1\" Type=\"") + kRel
                + QStringLiteral("/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>") },
        { QStringLiteral("xl/workbook.xml"),
            kEntete + QStringLiteral("<workbook xmlns=\"") + kMain + QStringLiteral("\" xmlns:r=\"") + kRel
                + QStringLiteral("\"><sheets><sheet name=\"Produits\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Mode "
                                 "d’emploi\" sheetId=\"2\" r:id=\"rId2\"/><sheet name=\"Listes\" sheetId=\"3\" "
                                 "r:id=\"rId3\"/></sheets></workbook>") },
        { QStringLiteral("xl/_rels/workbook.xml.rels"),
            kEntete + QStringLiteral("<Relationships xmlns=\"") + kPkgRel
                + QStringLiteral("\"><Relationship Id=\"rId1\" Type=\"%1/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                                 "<Relationship Id=\"rId2\" Type=\"%1/worksheet\" Target=\"worksheets/sheet2.xml\"/>"
                                 "<Relationship Id=\"rId3\" Type=\"%1/worksheet\" Target=\"worksheets/sheet3.xml\"/>"
                                 "<Relationship Id=\"rId4\" Type=\"%1/styles\" Target=\"styles.xml\"/></Relationships>")
                      .arg(kRel) },
        { QStringLiteral("xl/styles.xml"),
            kEntete + QStringLiteral("<styleSheet xmlns=\"") + kMain
                + QStringLiteral(
                    "\"><fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font><font><b/><sz "
                    "val=\"11\"/><name val=\"Calibri\"/></font></fonts><fills count=\"3\"><fill><patternFill "
                    "patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill><fill>"
                    "<patternFill patternType=\"solid\"><fgColor rgb=\"FFE8F1EA\"/><bgColor indexed=\"64\"/>"
                    "</patternFill></fill></fills><borders count=\"1\"><border/></borders><cellStyleXfs "
                    "count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
                    "<cellXfs count=\"3\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" "
                    "xfId=\"0\"/><xf numFmtId=\"0\" fontId=\"1\" fillId=\"2\" borderId=\"0\" xfId=\"0\" "
                    "applyFont=\"1\" applyFill=\"1\"/><xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" "
                    "borderId=\"0\" xfId=\"0\" applyFont=\"1\"/></cellXfs></styleSheet>") },
        { QStringLiteral("xl/worksheets/sheet1.xml"), feuilleProduits(colonnes, listeRayons, unites) },
        { QStringLiteral("xl/worksheets/sheet2.xml"), feuilleModeDEmploi(prixAuPoids) },
        { QStringLiteral("xl/worksheets/sheet3.xml"), feuilleListes(listeRayons, unites) },
    };

    QByteArray bytes;
    {
        // zip is declared after the buffer it writes to, so it is destroyed first, while its
        // device still exists.
        QBuffer buffer(&bytes);
        QuaZip zip(&buffer);
        zip.setUtf8Enabled(true);
        if (!zip.open(QuaZip::mdCreate))
            throw std::runtime_error("template archive cannot be created");
        for (const auto& [name, content] : entries) {
            // An archive being written has one open entry at a time, so each file is closed before
            // the next one opens.
            QuaZipFile file(&zip);
            if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(name)))
                throw std::runtime_error("template entry cannot be written");
            file.write(content.toUtf8());
            file.close();
        }
        // Closing writes the archive's central directory, without which it cannot be read, so
        // bytes is complete only from here on.
        zip.close();
    }
    return bytes;
}
