/*
 * Replays unsent operations over catalogue records to give the stock they lead to. Each correcting
 * function has PendingStockEffects turn the operations into effects, works out which records those
 * effects name, and applies them in operation order. That order matters because a count replaces
 * the stock, while sales and arrivals add to or subtract from what is there. Products, variants
 * and parts go through Corrections, which holds the working list; batches keep a separate list of
 * remaining quantities instead. The same sale may touch a product, its variant, its parts and its
 * batches, each corrected by its own function.
 */
#include "features/catalog/domain/pending_stock.h"

#include "features/catalog/domain/pending_stock_effects.h"

#include <QHash>
#include <QJsonArray>
#include <QSet>
#include <algorithm>

namespace {

// The records indexed by identifier; a copy is made only at the first correction, and none when the list was
// handed over whole.
template <typename T> class Corrections
{
public:
    explicit Corrections(QList<T> records) : m_travail(std::move(records))
    {
        m_positions.reserve(m_travail.size());
        for (qsizetype i = 0; i < m_travail.size(); ++i)
            m_positions.insert(m_travail.at(i).id, i);
    }
    // Only the records named in `nommes` can be corrected: a long list is walked once, not indexed whole.
    Corrections(QList<T> records, const QSet<QString>& nommes) : m_travail(std::move(records))
    {
        // Should two records share an identifier, the later position replaces the earlier one and
        // only that record is corrected.
        for (qsizetype i = 0; i < m_travail.size(); ++i) {
            if (nommes.contains(m_travail.at(i).id))
                m_positions.insert(m_travail.at(i).id, i);
        }
    }

    // Null for an identifier that was not indexed. The pointer leads into the working list, so do
    // not use it after a call to remplacer or resultat.
    const T* trouver(const QString& id) const
    {
        const auto it = m_positions.constFind(id);
        return it == m_positions.cend() ? nullptr : &m_travail.at(*it);
    }
    // An identifier that was not indexed is ignored. Writing through operator[] is what detaches a
    // list shared with the caller; records are never added or removed, so the indexed positions
    // stay right.
    void remplacer(const QString& id, T record)
    {
        const auto it = m_positions.constFind(id);
        if (it == m_positions.cend())
            return;
        m_travail[*it] = std::move(record);
    }
    // Moves the list out, so this must be the last call on the object.
    QList<T> resultat() { return std::move(m_travail); }

private:
    QList<T> m_travail;
    QHash<QString, qsizetype> m_positions;
};

Product avecStock(const Product& p, double stock)
{
    ProductChanges changes;
    changes.currentStock = stock;
    return p.copy(changes);
}

// Complete units arriving (positive) or leaving: a composed product moves its parts.
Product avecUnites(const Product& p, double unites)
{
    return p.composed ? p.copyWithPartsDelta(unites) : avecStock(p, p.currentStock + unites);
}

// Applies one sale to the product's own record. The part is tested first, so a sale naming both a
// part and a variant counts as a sale of the part. The variant's own record is left to
// variantsAvecStockEnAttente; here only the product's total over its variants moves.
void appliquerVente(Corrections<Product>& produits, const StockEffects::Sold& sold)
{
    const Product* p = produits.trouver(sold.productId);
    if (!p || sold.quantity == 0)
        return;
    const double q = sold.quantity;
    if (sold.partId) {
        produits.remplacer(sold.productId, p->copyWithPartStock(*sold.partId, -q));
    } else if (!sold.variantId) {
        produits.remplacer(sold.productId, avecUnites(*p, -q));
    } else if (p->variantStock) {
        // A total of 12 with 3 sold becomes 9. A product without a variant total is left as it is,
        // rather than being given a negative one.
        ProductChanges changes;
        changes.variantStock = *p->variantStock - q;
        changes.variantCount = p->variantCount.value_or(0);
        produits.remplacer(sold.productId, p->copy(changes));
    }
}

// Applies one movement. Only `arrived` goes through avecUnites and so reaches the parts of a
// composed product; `left` and `counted` act on the product's own stock even when it is composed.
void appliquerMouvement(Corrections<Product>& produits, const StockEffects::Moved& moved)
{
    const Product* p = produits.trouver(moved.productId);
    if (!p)
        return;
    switch (moved.kind) {
    case StockEffects::Kind::arrived:
        // Nothing arrived yet (a product a reception lists at 0) changes nothing; it is still a gesture waiting.
        if (moved.quantity != 0)
            produits.remplacer(moved.productId, avecUnites(*p, moved.quantity));
        break;
    case StockEffects::Kind::left:
        produits.remplacer(moved.productId, avecStock(*p, p->currentStock - moved.quantity));
        break;
    case StockEffects::Kind::counted:
        // A count overwrites whatever earlier operations did: with a stock of 10, 2 sold, 5
        // counted, then 1 sold, the result is 4.
        produits.remplacer(moved.productId, avecStock(*p, moved.quantity));
        break;
    case StockEffects::Kind::completeUnitsCounted:
        // A count of complete units has no meaning for a product without parts, and is ignored
        // there.
        if (p->composed)
            produits.remplacer(moved.productId, p->copyWithCountedCompleteUnits(moved.quantity));
        break;
    }
}

bool sansRienACorriger(const QList<PendingOperation>& operations, qsizetype records)
{
    return operations.isEmpty() || records == 0;
}

QList<StockEffects> effectsOf(const QList<PendingOperation>& operations)
{
    return PendingStockEffects::instance().effectsOf(operations);
}

// What the sales waiting name: a shop's 40,000 variants or parts are indexed only by the few the sales sold, never
// whole, and not at all when they sell none.
struct NamedBySales
{
    QSet<QString> products; // sold as complete units: no variant, no part
    QSet<QString> variants;
    QSet<QString> parts;
};

// Files each sale under one set only, testing part, then variant, then product, in the same order
// as appliquerVente. A sale of a part therefore never counts as complete units of its product.
NamedBySales namedBySales(const QList<StockEffects>& effects)
{
    NamedBySales named;
    for (const StockEffects& effect : effects) {
        for (const StockEffects::Sold& sold : effect.sold) {
            if (sold.partId)
                named.parts.insert(*sold.partId);
            else if (sold.variantId)
                named.variants.insert(*sold.variantId);
            else if (!sold.productId.isEmpty())
                named.products.insert(sold.productId);
        }
    }
    return named;
}

// Wider than namedBySales: sales of a variant or a part bring in their product too, since
// appliquerVente changes the product's record for them.
QSet<QString> touchedProducts(const QList<StockEffects>& effects)
{
    QSet<QString> ids;
    for (const StockEffects& effect : effects) {
        for (const StockEffects::Sold& sold : effect.sold)
            if (!sold.productId.isEmpty())
                ids.insert(sold.productId);
        for (const StockEffects::Moved& moved : effect.moved)
            if (!moved.productId.isEmpty())
                ids.insert(moved.productId);
    }
    return ids;
}

} // namespace

QList<Product> produitsAvecStockEnAttente(const QList<PendingOperation>& operations, QList<Product> produits)
{
    if (sansRienACorriger(operations, produits.size()))
        return produits;
    const QList<StockEffects> effects = effectsOf(operations);
    // Moving the list in keeps it unshared when the caller gave it up, so the corrections are then
    // written without copying it.
    Corrections<Product> travail(std::move(produits), touchedProducts(effects));
    for (const StockEffects& effect : effects) {
        // Within one operation the sales are applied before the movements, so a count in the same
        // operation has the last word.
        for (const StockEffects::Sold& sold : effect.sold)
            appliquerVente(travail, sold);
        for (const StockEffects::Moved& moved : effect.moved)
            appliquerMouvement(travail, moved);
    }
    return travail.resultat();
}

QList<ProductVariant> variantsAvecStockEnAttente(
    const QList<PendingOperation>& operations, const QList<ProductVariant>& variantes)
{
    if (sansRienACorriger(operations, variantes.size()))
        return variantes;
    const QList<StockEffects> effects = effectsOf(operations);
    const QSet<QString> nommees = namedBySales(effects).variants;
    if (nommees.isEmpty())
        return variantes;
    Corrections<ProductVariant> travail(variantes, nommees);
    for (const StockEffects& effect : effects) {
        for (const StockEffects::Sold& sold : effect.sold) {
            // A sale that names a part is skipped even if it names a variant, to agree with
            // namedBySales.
            const ProductVariant* v = sold.variantId && !sold.partId ? travail.trouver(*sold.variantId) : nullptr;
            if (!v || sold.quantity == 0)
                continue;
            ProductVariant corrigee = *v;
            // The result is not held at 0: 2 in stock with 3 sold shows -1.
            corrigee.currentStock -= sold.quantity;
            travail.remplacer(*sold.variantId, std::move(corrigee));
        }
    }
    return travail.resultat();
}

QList<ProductPart> morceauxAvecStockEnAttente(
    const QList<PendingOperation>& operations, const QList<ProductPart>& morceaux)
{
    if (sansRienACorriger(operations, morceaux.size()))
        return morceaux;
    const QList<StockEffects> effects = effectsOf(operations);
    const NamedBySales named = namedBySales(effects);
    // A part moves when it is sold itself, or when its product is sold as complete units.
    QSet<QString> touches = named.parts;
    // Part identifiers by product, kept only for products sold as complete units, so that each
    // such sale finds its parts without walking the list again.
    QHash<QString, QStringList> parProduit;
    for (const ProductPart& part : morceaux) {
        if (named.products.contains(part.productId)) {
            parProduit[part.productId].append(part.id);
            touches.insert(part.id);
        }
    }
    if (touches.isEmpty())
        return morceaux;
    Corrections<ProductPart> travail(morceaux, touches);
    // Takes a quantity from one part, and does nothing when the part is not among the records
    // given.
    auto retirer = [&travail](const QString& id, double quantite) {
        if (const ProductPart* part = travail.trouver(id)) {
            ProductPart corrige = *part;
            corrige.currentStock -= quantite;
            travail.remplacer(id, std::move(corrige));
        }
    };
    for (const StockEffects& effect : effects) {
        for (const StockEffects::Sold& sold : effect.sold) {
            const double q = sold.quantity;
            if (q == 0)
                continue;
            if (sold.partId) {
                retirer(*sold.partId, q);
                continue;
            }
            if (sold.variantId || sold.productId.isEmpty())
                continue;
            // A complete unit sold consumes one set of its parts.
            for (const QString& id : parProduit.value(sold.productId)) {
                // Never null: every identifier in parProduit was also put in `touches`, which is
                // what `travail` indexes. With 2 of the part per unit and 3 units sold, 6 are
                // removed.
                const ProductPart* part = travail.trouver(id);
                retirer(id, part->quantityPerUnit * q);
            }
        }
    }
    return travail.resultat();
}

QList<StockBatch> lotsAvecStockEnAttente(const QList<PendingOperation>& operations, const QList<StockBatch>& lots)
{
    if (sansRienACorriger(operations, lots.size()))
        return lots;
    const QList<StockEffects> effects = effectsOf(operations);
    // Only the batches of the products the sales name are walked for them.
    QSet<QString> vendus;
    for (const StockEffects& effect : effects)
        for (const StockEffects::Sold& sold : effect.sold)
            if (!sold.productId.isEmpty())
                vendus.insert(sold.productId);
    if (vendus.isEmpty())
        return lots;
    // Remaining quantities, at the same positions as `lots`. They carry over from sale to sale, so
    // a later sale sees what earlier ones took, while `lots` itself stays unchanged.
    QList<double> reste;
    reste.reserve(lots.size());
    QHash<QString, QList<qsizetype>> parProduit;
    for (qsizetype i = 0; i < lots.size(); ++i) {
        reste.append(lots.at(i).quantity);
        if (vendus.contains(lots.at(i).productId))
            parProduit[lots.at(i).productId].append(i);
    }
    bool pris = false;
    for (const StockEffects& effect : effects) {
        for (const StockEffects::Sold& sold : effect.sold) {
            double q = sold.quantity;
            // Written as a negation so that NaN is rejected along with 0 and negative quantities;
            // a negative sale puts nothing back into a batch.
            if (!(q > 0) || sold.partId || sold.productId.isEmpty())
                continue;
            QList<qsizetype> candidats;
            for (qsizetype i : parProduit.value(sold.productId)) {
                // A sale of one variant never draws on the batches of another, and a sale without
                // a variant does not draw on those of a variant.
                if (lots.at(i).variantId == sold.variantId)
                    candidats.append(i);
            }
            // The stable sort keeps batches that rank equal in the order of the list, so the same
            // input always empties the same batch first.
            std::stable_sort(candidats.begin(), candidats.end(),
                [&lots](qsizetype a, qsizetype b) { return premierExpirePremierSorti(lots.at(a), lots.at(b)); });
            for (qsizetype i : candidats) {
                if (!(q > 0))
                    break;
                if (!(reste.at(i) > 0))
                    continue;
                // For a sale of 6 over batches holding 4 and 10, the first gives 4 and the second
                // 2, leaving 0 and 8.
                const double prise = std::min(q, reste.at(i));
                reste[i] -= prise;
                q -= prise;
                pris = true;
            }
        }
    }
    // Sales that found no batch to draw on leave the list as it came, without rebuilding it.
    if (!pris)
        return lots;
    QList<StockBatch> out;
    out.reserve(lots.size());
    for (qsizetype i = 0; i < lots.size(); ++i)
        out.append(lots.at(i).copyWithQuantity(reste.at(i)));
    return out;
}

QSet<QString> produitsTouchesParLesGestes(const QList<PendingOperation>& operations)
{
    return touchedProducts(effectsOf(operations));
}

// Gathers the numbers from every sale of the product, whether of complete units, a variant or a
// part.
QSet<QString> numerosVendusEnAttente(const QList<PendingOperation>& operations, const QString& productId)
{
    QSet<QString> vendus;
    for (const StockEffects& effect : effectsOf(operations))
        for (const StockEffects::Sold& sold : effect.sold)
            if (sold.productId == productId)
                for (const QString& numero : sold.serialNumbers)
                    vendus.insert(numero);
    return vendus;
}

QStringList typesDesGestesDeStock()
{
    return PendingStockEffects::instance().operationTypes();
}
