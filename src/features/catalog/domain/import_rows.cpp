/*
 * Turns an imported table into checked rows, then into products ready to import. buildImportRows
 * reads each cell by the role of its column, converts it and collects every problem of the row as
 * French messages, errors or warnings, rather than stopping at the first. It goes over the table
 * twice: once to learn which names have variants, once to build the rows. regrouperPourImport then
 * gathers the valid rows by name, and the ProduitAImporter methods derive the product's price and
 * axis labels from those rows. Names are matched by importNameKey throughout.
 */
#include "features/catalog/domain/import_rows.h"

#include "core/formatting/money_format.h"
#include "features/catalog/domain/import_names.h"
#include "features/catalog/domain/units_of_measure.h"

#include <QHash>
#include <QRegularExpression>
#include <cmath>

namespace {

const QString kVariante = QStringLiteral("Variante");
const QString kOption = QStringLiteral("Option");

QString guillemets(const QString& text)
{
    return QStringLiteral("« ") + text + QStringLiteral(" »");
}

QString simplifie(const QString& cell)
{
    return texteDeCellule(cell).simplified();
}

// Only KG, LITRE and METRE let a quantity carry a fraction; any other code, even an unknown one,
// is counted in whole numbers.
bool entier(const QString& unit)
{
    return unit != QLatin1String("KG") && unit != QLatin1String("LITRE") && unit != QLatin1String("METRE");
}

// The axis takes its name from the column heading, cut to 30 characters. A heading such as
// "Variante" or "variante 2" says nothing about the axis, so it gives the default, as do an empty
// heading and a role without a column (-1).
QString nomDAxe(const ImportTable& table, qsizetype column, const QString& parDefaut)
{
    static const QRegularExpression modele(
        QStringLiteral("^variante( \\d)?$"), QRegularExpression::CaseInsensitiveOption);
    if (column < 0 || column >= table.headers.size())
        return parDefaut;
    const QString text = table.headers.at(column).simplified();
    if (text.isEmpty() || modele.match(text).hasMatch())
        return parDefaut;
    return text.left(30);
}

// Reads the cells of one row by role: the first column with the role, empty beyond the row's end.
class Lecteur
{
public:
    explicit Lecteur(const QList<ImportColumn>& roles)
    {
        // QHash::insert replaces the value of an existing key, so walking backwards leaves the
        // lowest index. If columns 0 and 2 share a role, 2 is stored first and 0 then takes its
        // place.
        for (qsizetype i = roles.size() - 1; i >= 0; --i)
            m_colonnes.insert(roles.at(i), i);
    }
    bool a(ImportColumn role) const { return m_colonnes.contains(role); }
    qsizetype colonne(ImportColumn role) const { return m_colonnes.value(role, -1); }
    QString cellule(const QStringList& row, ImportColumn role) const
    {
        const qsizetype at = colonne(role);
        return at >= 0 && at < row.size() ? row.at(at).trimmed() : QString();
    }

private:
    QHash<ImportColumn, qsizetype> m_colonnes;
};

QString montantEntier(double value)
{
    // The cast to qint64 prints every digit: QString::number on a double would show 1500000 as
    // 1.5e+06.
    return QString::number(qint64(arrondiEntier(value)));
}

// A stock-like quantity: none when the cell is empty, 0 after a refusal.
double quantite(const QString& cell, const QString& unit, ImportRow& row, const QString& titre, const QString& negatif,
    const QString& fraction)
{
    if (cell.isEmpty())
        return 0;
    const std::optional<double> value = parseImportNumber(cell);
    if (!value) {
        row.errors.append(titre + QStringLiteral(" illisible : ") + guillemets(cell) + QLatin1Char('.'));
        return 0;
    }
    if (*value < 0) {
        row.errors.append(negatif);
        return 0;
    }
    // Depends on the row's unit, so the caller must have settled row.unit first. A value of 2.5
    // passes for KG and is refused for a unit counted in whole numbers.
    if (entier(unit) && hasFractionalPart(*value)) {
        row.errors.append(titre + QLatin1Char(' ') + guillemets(cell) + QStringLiteral(" impossible en ")
            + unitLabelFor(unit) + fraction);
        return 0;
    }
    return *value;
}

} // namespace

// Labels missing from the row fall back to the defaults. Size M in red may read "Taille M ·
// Couleur Rouge"; without a second value the text stops after "Taille M".
std::optional<QString> ImportRow::variantText() const
{
    if (!axis1Value)
        return std::nullopt;
    QString text = axis1Label.value_or(kVariante) + QLatin1Char(' ') + *axis1Value;
    if (axis2Value)
        text += QStringLiteral(" · ") + axis2Label.value_or(kOption) + QLatin1Char(' ') + *axis2Value;
    return text;
}

// A single row with a first axis value is enough to make the whole product one with variants.
bool ProduitAImporter::decline() const
{
    return std::any_of(rows.cbegin(), rows.cend(), [](const ImportRow& row) { return row.axis1Value.has_value(); });
}

// The lowest price among the rows. A row without a price hands back the current minimum and
// changes nothing: 1500, none and 1200 give 1200. If the minimum is still infinite, because no row
// has a price, the result is 0.
double ProduitAImporter::prixDeVente() const
{
    double lowest = std::numeric_limits<double>::infinity();
    for (const ImportRow& row : rows)
        lowest = std::min(lowest, row.salePrice.value_or(lowest));
    return std::isfinite(lowest) ? lowest : 0;
}

// The first row speaks for the group: once one row of a name has a second value, buildImportRows
// demands it of the other rows of that name and gives them all the same label.
std::optional<QString> ProduitAImporter::axis2Label() const
{
    const bool some
        = std::any_of(rows.cbegin(), rows.cend(), [](const ImportRow& row) { return row.axis2Value.has_value(); });
    if (!some || rows.isEmpty())
        return std::nullopt;
    return rows.first().axis2Label;
}

QString ProduitAImporter::axis1Label() const
{
    return rows.isEmpty() ? kVariante : rows.first().axis1Label.value_or(kVariante);
}

// Returns one row for each table row, in the same order, refused ones included. The numbered steps
// depend on each other: the weight must come before the sale price, the unit before the
// quantities, and the sale price before the wholesale check. The names in existants and desactives
// must already be in importNameKey form, since they are looked up by that key.
QList<ImportRow> buildImportRows(const ImportTable& table, const QList<ImportColumn>& roles,
    const QSet<QString>& existants, const QSet<QString>& desactives, const QStringList& rayons,
    const QList<WeightRate>& rates, const QDate& today)
{
    using C = ImportColumn;
    const Lecteur lire(roles);

    // Maps the _fold form of each category to the spelling in the user's list, so a match can be
    // stored under that spelling. When two entries share a form, the later one wins.
    QHash<QString, QString> rayonsParForme;
    for (const QString& rayon : rayons)
        rayonsParForme.insert(_fold(rayon), rayon);
    QHash<QString, WeightRate> tarifsParForme;
    for (const WeightRate& rate : rates)
        tarifsParForme.insert(_fold(rate.name), rate);

    const QString axe1 = nomDAxe(table, lire.colonne(C::variant1), kVariante);
    const QString axe2 = nomDAxe(table, lire.colonne(C::variant2), kOption);

    // A name's first line may lack a variant that a later line has, so this must be known for the
    // whole table before any row is judged. Otherwise the first line would pass as a plain product
    // and the later ones as variants of it.
    QSet<QString> nomsAvecAxe1, nomsAvecAxe2;
    // Without a first variant column both sets stay empty, so a second variant column on its own
    // has no effect.
    if (lire.a(C::variant1)) {
        for (const QStringList& cells : table.rows) {
            const QString key = importNameKey(texteDeCellule(lire.cellule(cells, C::name)));
            if (key.isEmpty())
                continue;
            if (!simplifie(lire.cellule(cells, C::variant1)).isEmpty())
                nomsAvecAxe1.insert(key);
            if (!simplifie(lire.cellule(cells, C::variant2)).isEmpty())
                nomsAvecAxe2.insert(key);
        }
    }

    // Both maps hold the line number where a name or variant was first seen, quoted in the message
    // about a repeat.
    QHash<QString, int> premiersNoms;
    QHash<QString, int> premieresVariantes;
    QList<ImportRow> result;
    result.reserve(table.rows.size());
    for (qsizetype index = 0; index < table.rows.size(); ++index) {
        const QStringList& cells = table.rows.at(index);
        ImportRow row;
        row.position = int(index);
        // QList::value gives 0 instead of failing when there are fewer line numbers than rows.
        row.lineNumber = table.lineNumbers.value(index);
        row.name = simplifie(lire.cellule(cells, C::name));

        // 1 Name
        if (!lire.a(C::name))
            row.errors.append(QStringLiteral("Aucune colonne de nom : choisissez-la plus haut."));
        else if (row.name.isEmpty())
            row.errors.append(QStringLiteral("Nom manquant."));
        else if (row.name.size() > 120)
            row.errors.append(QStringLiteral("Nom trop long (120 caractères au plus)."));

        // 2 Weight
        const QString poids = lire.cellule(cells, C::weight);
        const QString tarif = simplifie(lire.cellule(cells, C::rate));
        // The price worked out from weight and rate. It stays empty if either is missing or
        // refused, and step 3 uses it as the price or compares it with the file's.
        std::optional<double> calcule;
        if (!poids.isEmpty() || !tarif.isEmpty()) {
            if (!poids.isEmpty()) {
                const std::optional<double> grams = parseImportWeight(poids);
                if (!grams)
                    row.errors.append(QStringLiteral("Poids illisible : ") + guillemets(poids)
                        + QStringLiteral(" (en grammes, par exemple 3,5)."));
                else if (*grams > 10000)
                    row.errors.append(QStringLiteral("Poids invraisemblable : ") + guillemets(poids)
                        + QStringLiteral(" (il s’écrit en grammes)."));
                else
                    row.weightGrams = grams;
            }
            // A named rate must exist in the list. A weight alone is enough only when there is
            // exactly one rate, since with several the choice would be a guess.
            std::optional<WeightRate> rate;
            if (!tarif.isEmpty()) {
                // The rate is still looked up after this error, so a row with no weight and an
                // unknown rate reports both problems at once.
                if (poids.isEmpty())
                    row.errors.append(QStringLiteral("Poids manquant : le tarif ") + guillemets(tarif)
                        + QStringLiteral(" en a besoin."));
                if (const auto it = tarifsParForme.constFind(_fold(tarif)); it != tarifsParForme.cend())
                    rate = *it;
                else
                    row.errors.append(QStringLiteral("Tarif au poids ") + guillemets(tarif)
                        + QStringLiteral(" inconnu : créez-le dans « Tarifs au poids » puis relisez le fichier."));
            } else if (row.weightGrams) {
                if (rates.isEmpty())
                    row.errors.append(QStringLiteral(
                        "Aucun tarif au poids : créez-en un dans « Tarifs au poids » puis relisez le fichier."));
                else if (rates.size() > 1)
                    row.errors.append(QStringLiteral(
                        "Quel tarif au poids pour cette ligne ? Ajoutez la colonne « Tarif au poids »."));
                else
                    rate = rates.first();
            }
            // Kept even when the weight is missing or refused; only the price calculation needs
            // both.
            if (rate)
                row.weightRateId = rate->id;
            if (rate && row.weightGrams) {
                calcule = rate->priceFor(*row.weightGrams);
                if (!calcule)
                    row.errors.append(QStringLiteral("Le prix calculé est nul : vérifiez le poids et le tarif."));
            }
        }

        // 3 Sale price
        const QString prix = lire.cellule(cells, C::salePrice);
        if (!prix.isEmpty()) {
            // The file's price wins over the calculated one. With 5000 in the file and 5200
            // calculated, the row keeps 5000 and gets a warning; a gap of up to 1e-9 is taken as
            // rounding noise.
            row.salePrice = parseImportNumber(prix);
            if (!row.salePrice)
                row.errors.append(QStringLiteral("Prix de vente illisible : ") + guillemets(prix) + QLatin1Char('.'));
            else if (*row.salePrice <= 0)
                row.errors.append(QStringLiteral("Le prix de vente doit être supérieur à zéro."));
            else if (calcule && std::fabs(*calcule - *row.salePrice) > 1e-9)
                row.warnings.append(QStringLiteral("Le prix du fichier (") + montantEntier(*row.salePrice)
                    + QStringLiteral(") diffère du calcul (") + montantEntier(*calcule)
                    + QStringLiteral(") : « Recalculer les prix » le remplacera."));
        } else if (calcule) {
            row.salePrice = calcule;
            // Marks a price that came from the calculation and not from the file.
            row.priceFromWeight = true;
        } else if (poids.isEmpty() && tarif.isEmpty()) {
            // Reached only when the row has neither weight nor rate. If it has one of them and
            // still no calculated price, step 2 has already recorded why, and a second message
            // would only repeat it.
            row.errors.append(lire.a(C::salePrice)
                    ? QStringLiteral("Prix de vente manquant.")
                    : QStringLiteral("Aucune colonne de prix de vente : choisissez-la plus haut, ou ajoutez le prix "
                                     "après le nom."));
        }

        // 4 Purchase price
        if (const QString achat = lire.cellule(cells, C::purchasePrice); !achat.isEmpty()) {
            // A price of exactly zero is accepted but leaves the field unset, as an empty cell
            // does.
            const std::optional<double> value = parseImportNumber(achat);
            if (!value)
                row.errors.append(QStringLiteral("Prix d'achat illisible : ") + guillemets(achat) + QLatin1Char('.'));
            else if (*value < 0)
                row.errors.append(QStringLiteral("Le prix d'achat ne peut pas être négatif."));
            else if (*value > 0)
                row.purchasePrice = value;
        }

        // 5 Unit
        if (const QString unite = lire.cellule(cells, C::unit); !unite.isEmpty()) {
            // An unknown unit is only a warning and leaves row.unit at its default, which the
            // quantity checks below then use.
            if (const std::optional<QString> code = uniteDepuisTexte(unite))
                row.unit = *code;
            else
                row.warnings.append(QStringLiteral("Unité ") + guillemets(texteDeCellule(unite))
                    + QStringLiteral(" inconnue : Pièce sera utilisée. Choisissez dans la liste (Pièce, Kg, Litre…)."));
        }

        // 6, 7 Stock and alert threshold
        row.stock = quantite(lire.cellule(cells, C::stock), row.unit, row, QStringLiteral("Stock"),
            QStringLiteral("Le stock ne peut pas être négatif."),
            QStringLiteral(" : ce produit se compte en nombre entier. Choisissez une unité comme Kg ou Litre."));
        row.minStock = quantite(lire.cellule(cells, C::minStock), row.unit, row, QStringLiteral("Seuil d'alerte"),
            QStringLiteral("Le seuil d'alerte ne peut pas être négatif."), QStringLiteral(" : nombre entier attendu."));

        // 8 Barcode
        if (const QString code = texteDeCellule(lire.cellule(cells, C::barcode)).trimmed(); !code.isEmpty()) {
            if (code.size() > 64)
                row.errors.append(QStringLiteral("Code-barres trop long."));
            else
                row.barcode = code;
        }

        // 9 Rayon
        if (const QString rayon = simplifie(lire.cellule(cells, C::category)); !rayon.isEmpty()) {
            if (rayon.size() > 100) {
                row.errors.append(QStringLiteral("Rayon trop long (100 caractères au plus)."));
            } else if (const auto it = rayonsParForme.constFind(_fold(rayon)); it != rayonsParForme.cend()) {
                // Stores the list's spelling and not the file's, so a variation in typing does not
                // create a second category.
                row.category = *it;
            } else {
                // With no list there is nothing to compare against, so a new category is taken
                // without a warning.
                if (!rayons.isEmpty())
                    row.warnings.append(QStringLiteral("Rayon ") + guillemets(rayon)
                        + QStringLiteral(" absent de votre liste : il sera utilisé tel quel. Choisissez dans la "
                                         "liste pour éviter un doublon."));
                row.category = rayon;
            }
        }

        // 10 Description
        if (const QString description = simplifie(lire.cellule(cells, C::description)); !description.isEmpty()) {
            if (description.size() > 500)
                row.errors.append(QStringLiteral("Description trop longue (500 caractères au plus)."));
            else
                row.description = description;
        }

        // 11 Wholesale
        const QString gros = lire.cellule(cells, C::wholesalePrice);
        const QString grosQte = lire.cellule(cells, C::wholesaleMinQuantity);
        if (!gros.isEmpty() || !grosQte.isEmpty()) {
            // Both cells are parsed before the checks, but an empty one is caught by isEmpty, so
            // the result of parsing it does not matter.
            const std::optional<double> price = parseImportNumber(gros);
            const std::optional<double> quantity = parseImportNumber(grosQte);
            // The order of the tests matters: the first three branches catch unreadable and
            // missing cells, so those after them can dereference both price and quantity. Only the
            // first refusal is reported.
            QString refus;
            if (!gros.isEmpty() && !price)
                refus = QStringLiteral("Prix de gros illisible : ") + guillemets(gros) + QLatin1Char('.');
            else if (!grosQte.isEmpty() && !quantity)
                refus = QStringLiteral("Quantité de gros illisible : ") + guillemets(grosQte) + QLatin1Char('.');
            else if (gros.isEmpty() || grosQte.isEmpty())
                refus = QStringLiteral("Le prix de gros et la quantité minimale vont ensemble : renseignez les deux, "
                                       "ou aucun des deux.");
            else if (*price <= 0)
                refus = QStringLiteral("Le prix de gros doit être supérieur à zéro.");
            else if (*quantity <= 0)
                refus = QStringLiteral("La quantité minimale de gros doit être supérieure à zéro.");
            else if (row.salePrice && *price > *row.salePrice)
                refus = QStringLiteral("Le prix de gros ne peut pas dépasser le prix de vente : colonnes inversées ?");
            else if (entier(row.unit) && hasFractionalPart(*quantity))
                refus = QStringLiteral("Quantité de gros ") + guillemets(grosQte) + QStringLiteral(" impossible en ")
                    + unitLabelFor(row.unit) + QStringLiteral(" : nombre entier attendu.");
            // The two fields are set together or not at all, so no row carries a wholesale price
            // without its minimum quantity.
            if (refus.isEmpty()) {
                row.wholesalePrice = price;
                row.wholesaleMinQuantity = quantity;
            } else {
                row.errors.append(refus);
            }
        }

        // 12 Expiry
        if (const QString peremption = lire.cellule(cells, C::expiryDate); !peremption.isEmpty()) {
            // A date equal to today is accepted; only earlier ones are refused.
            const std::optional<QDate> date = parseImportDate(peremption);
            const QString shown = texteDeCellule(peremption);
            if (!date)
                row.errors.append(QStringLiteral("Date de péremption illisible : ") + guillemets(shown)
                    + QStringLiteral(" (jour/mois/année, par exemple 31/12/2027)."));
            else if (*date < today)
                row.errors.append(
                    QStringLiteral("Date de péremption dépassée : ") + guillemets(shown) + QLatin1Char('.'));
            else
                row.expiryDate = date;
        }

        // 13, 14 The same product or variant twice, and the catalogue
        if (!row.name.isEmpty()) {
            const QString key = importNameKey(row.name);
            // A name without variants may appear once. Its line is recorded even when the row
            // already has errors, so a repeat of a refused row is refused as well.
            if (!nomsAvecAxe1.contains(key)) {
                if (const auto it = premiersNoms.constFind(key); it != premiersNoms.cend())
                    row.errors.append(
                        QStringLiteral("Déjà dans la liste (ligne ") + QString::number(*it) + QStringLiteral(")."));
                else
                    premiersNoms.insert(key, row.lineNumber);
            } else {
                const QString v1 = simplifie(lire.cellule(cells, C::variant1));
                const QString v2 = simplifie(lire.cellule(cells, C::variant2));
                const bool avecAxe2 = nomsAvecAxe2.contains(key);
                const QString suite = QStringLiteral(" » manquant : les autres lignes de « ") + row.name
                    + QStringLiteral(" » en ont un.");
                // A row without a required value keeps axis1Value empty, so it gets no axis labels
                // and is not recorded as a first occurrence.
                if (v1.isEmpty()) {
                    row.errors.append(QStringLiteral("« ") + axe1 + suite);
                } else if (avecAxe2 && v2.isEmpty()) {
                    row.errors.append(QStringLiteral("« ") + axe2 + suite);
                } else {
                    row.axis1Value = v1;
                    if (avecAxe2)
                        row.axis2Value = v2;
                    if (v1.size() > 60 || (avecAxe2 && v2.size() > 60))
                        row.errors.append(QStringLiteral("Variante trop longue (60 caractères au plus)."));
                    // The null character between the parts keeps different splits apart: "ab" with
                    // "c" and "a" with "bc" would otherwise join into the same key. The second
                    // part stays empty for a name without a second axis.
                    const QString variante = key + QChar(0) + _fold(v1) + QChar(0) + (avecAxe2 ? _fold(v2) : QString());
                    if (const auto it = premieresVariantes.constFind(variante); it != premieresVariantes.cend())
                        row.errors.append(QStringLiteral("Déjà dans la liste (ligne ") + QString::number(*it)
                            + QStringLiteral(") : même variante de « ") + row.name + QStringLiteral(" »."));
                    else
                        premieresVariantes.insert(variante, row.lineNumber);
                }
            }
            // Compares the name alone, so a new variant of a product already in the catalogue is
            // refused too.
            if (existants.contains(key))
                row.errors.append(QStringLiteral("Déjà dans votre catalogue."));
            else if (desactives.contains(key))
                row.errors.append(QStringLiteral("Désactivé dans votre catalogue : réactivez-le plutôt."));
        }
        // Labels are set only beside a value, so variantText and axis2Label see a label only where
        // there is something to name.
        if (row.axis1Value)
            row.axis1Label = axe1;
        if (row.axis2Value)
            row.axis2Label = axe2;

        // 15 Variant extras, 16 prices
        if (row.axis1Value && (row.wholesalePrice || row.expiryDate))
            row.warnings.append(QStringLiteral("Tarif de gros et date de péremption ne s’appliquent pas à un produit "
                                               "décliné : ils seront ignorés pour « ")
                + row.name + QStringLiteral(" »."));
        // Only a warning, and only when both prices are known; equal prices pass.
        if (row.salePrice && row.purchasePrice && *row.salePrice < *row.purchasePrice)
            row.warnings.append(QStringLiteral("Prix d'achat supérieur au prix de vente : colonnes inversées ?"));
        result.append(std::move(row));
    }
    return result;
}

// Drops invalid rows and groups the others by name, in the order each name first appears among the
// valid ones. Rows for Robe M, Sac and robe L give two products: the first with two rows under the
// key "robe", the second with one.
QList<ProduitAImporter> regrouperPourImport(const QList<ImportRow>& rows)
{
    QList<ProduitAImporter> products;
    // Holds list indexes and not pointers, because appending to products may move its elements.
    QHash<QString, qsizetype> positions;
    for (const ImportRow& row : rows) {
        if (!row.isValid())
            continue;
        const QString key = importNameKey(row.name);
        if (const auto it = positions.constFind(key); it != positions.cend()) {
            products[*it].rows.append(row);
            continue;
        }
        positions.insert(key, products.size());
        products.append({ key, { row } });
    }
    return products;
}
