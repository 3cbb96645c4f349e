/*
 * Turns products and saved count entries into what a guided count shows: the rayons to go through,
 * the products in each, the discrepancy totals and the French lines describing them.
 * rayonDInventaire gives the grouping key to both the rayon list and the product filter, which
 * also share the secompteEnRayon test, so a listed rayon has at least one product. bilanDeRayon
 * computes the figures that lignesDuBilan words. The functions keep no results between calls.
 */
#include "features/inventory/domain/inventaire_guide.h"

#include "core/formatting/money_format.h"
#include "features/catalog/domain/rayons.h"
#include "features/catalog/domain/units_of_measure.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

QString rayonDInventaire(const Product& product)
{
    // A missing, empty or blank category ends as an empty text and so falls under kSansCategorie.
    // Case is kept: " Boissons " becomes "Boissons", which is a different rayon from "boissons".
    const QString rayon = product.category.value_or(QString()).trimmed();
    return rayon.isEmpty() ? kSansCategorie : rayon;
}

QStringList rayonsAInventorier(const QList<Product>& products)
{
    QSet<QString> seen;
    QStringList rayons;
    // Kept as a flag outside the list, so that the sort cannot place this rayon among the named
    // ones.
    bool sansCategorie = false;
    for (const Product& p : products) {
        if (!secompteEnRayon(p))
            continue;
        const QString rayon = rayonDInventaire(p);
        if (rayon == kSansCategorie)
            sansCategorie = true;
        else if (!seen.contains(rayon)) {
            seen.insert(rayon);
            rayons.append(rayon);
        }
    }
    // QString compares UTF-16 code units: the order of character codes.
    std::sort(rayons.begin(), rayons.end());
    if (sansCategorie)
        rayons.append(kSansCategorie);
    return rayons;
}

QList<Product> produitsDuRayonDInventaire(const QList<Product>& products, const QString& rayon)
{
    QList<Product> out;
    for (const Product& p : products) {
        if (secompteEnRayon(p) && rayonDInventaire(p) == rayon)
            out.append(p);
    }
    return out;
}

bool ressembleAUnCodeBarres(const QString& texte, const IndexDesCodes& index)
{
    static const QRegularExpression quantite(QStringLiteral("^\\d{1,3}([.,]\\d{1,3})?$"));
    static const QRegularExpression longNombre(QStringLiteral("^\\d{8,}$"));
    // The quantity test comes first and wins even over a known code: "12" or "12,5" is a quantity
    // whatever the index holds. "1234" fits neither pattern, so it is a code only if the index has
    // it, while "12345678" is a code even when unknown.
    if (texte.isEmpty() || quantite.match(texte).hasMatch())
        return false;
    return index.contient(texte) || longNombre.match(texte).hasMatch();
}

BilanDeRayon bilanDeRayon(const QList<CountProgressEntry>& entries, const QList<Product>& products)
{
    BilanDeRayon bilan;
    // Counts the entries without a discrepancy too, so this figure can be larger than ecarts.
    bilan.comptes = int(entries.size());
    for (const CountProgressEntry& entry : entries) {
        if (!entry.hasDiscrepancy())
            continue;
        ++bilan.ecarts;
        const auto found = std::find_if(
            products.cbegin(), products.cend(), [&](const Product& p) { return p.id == entry.productId; });
        // A product that is no longer in the list is treated like one without a purchase price:
        // its discrepancy is counted but adds nothing to the value. Otherwise the signed
        // differences add up: 8 counted for 10 at 500 gives -1000, 13 for 10 at 200 gives +600,
        // and the total is -400.
        if (found != products.cend() && found->purchasePrice)
            bilan.valeur += (entry.countedQuantity - entry.systemQuantity) * *found->purchasePrice;
        else
            ++bilan.sansPrixDAchat;
    }
    return bilan;
}

QStringList lignesDuBilan(const BilanDeRayon& bilan, const QString& currency)
{
    QStringList lines { QString::number(bilan.comptes) + QStringLiteral(" produit(s) compté(s)."),
        QString::number(bilan.ecarts) + QStringLiteral(" écart(s) constaté(s).") };
    // Without a discrepancy the summary stops at two lines. The value line also says how many
    // discrepancies it leaves out for want of a price, so that the total is not read as complete.
    if (bilan.ecarts > 0) {
        QString value = QStringLiteral("Valeur totale des écarts (au prix d'achat) : ")
            + formatMoneyForDocument(bilan.valeur, currency);
        if (bilan.sansPrixDAchat > 0)
            value += QStringLiteral(" (hors ") + QString::number(bilan.sansPrixDAchat)
                + QStringLiteral(" produit(s) sans prix d'achat renseigné)");
        lines.append(value);
    }
    return lines;
}

std::optional<QString> equivalenceEnConditionnements(const Product& p)
{
    if (!p.isDivisibleForRetail())
        return std::nullopt;
    const std::optional<PackagingEquivalent> eq = p.packagingEquivalent();
    if (!eq)
        return std::nullopt;
    return formatQuantity(eq->wholePackagings) + QLatin1Char(' ') + unitLabelFor(p.unitOfMeasure).toLower()
        + QStringLiteral(" + ") + formatQuantity(eq->remainder) + QLatin1Char(' ')
        + p.retailUnitLabel().value_or(QString());
}

QString ligneDuProduitAInventorier(const Product& p)
{
    QString quantite = formatQuantity(p.stockOnHand());
    if (const std::optional<QString> unit = p.retailUnitLabel())
        quantite += QLatin1Char(' ') + *unit;
    // The order of these tests decides the text when several flags are set: variants come first,
    // then kits, batches and serial numbers. A variant product shows no stock figure at all.
    if (p.variantAxis1Label)
        return QStringLiteral("Décliné — touchez pour voir les déclinaisons");
    if (p.composed)
        return QStringLiteral("Stock système : ") + formatQuantity(p.stockOnHand())
            + QStringLiteral(" complets — touchez pour compter");
    if (p.tracksBatches)
        return QStringLiteral("Stock système : ") + quantite
            + QStringLiteral(" — suivi par lots, géré depuis la fiche produit");
    if (p.tracksSerialNumbers)
        return QStringLiteral("Stock système : ") + formatQuantity(p.stockOnHand())
            + QStringLiteral(" — suivi par IMEI : on le compte en scannant les appareils");
    QString line = QStringLiteral("Stock système : ") + quantite;
    // Only a product that none of the cases above caught gets the packaging equivalent, and only
    // when it can be computed; otherwise the line ends after the quantity.
    if (const std::optional<QString> equivalence = equivalenceEnConditionnements(p))
        line += QStringLiteral(" (= ") + *equivalence + QLatin1Char(')');
    return line;
}
