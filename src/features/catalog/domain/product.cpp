/*
 * Moves products between server JSON, rows of the local table and memory, and derives stock
 * figures from them. Reading and writing walk one shared field list, so a field added there
 * reaches fromJson, fromRow and toRow together. stockOnHand picks the source of the stock by kind
 * of product; isLowStock and copyWithCountedCompleteUnits build on its answer. A row brings
 * neither parts nor variant stock, so these must be filled in before the stock of a composed or
 * variant product means anything. The copy methods change a copy and leave the original as it was.
 */
#include "features/catalog/domain/product.h"

#include "core/validation/champs_declares.h"
#include "features/catalog/domain/units_of_measure.h"
#include "platform/errors/app_errors.h"

#include <QJsonArray>
#include <cmath>

using namespace champs;

namespace {

// The expiry date as written: read without conversion to local time, kept as its calendar date alone.
champs_declares::Champ<Product> dateDePeremption()
{
    // The lambdas below capture these by value, since they live on in the static field list after
    // this function has returned.
    const QString cle = QStringLiteral("expiryDate"), colonne = QStringLiteral("expiry_date");
    // The first 10 characters of the ISO text are the date: 2025-03-31T23:30:00Z gives 2025-03-31,
    // whatever the local zone.
    const auto jour = [](const std::optional<QDateTime>& date) {
        return date ? std::optional<QString>(date->toString(Qt::ISODate).left(10)) : std::nullopt;
    };
    // In order: read JSON, read a row, write a row, write JSON. Both writes drop the time of day.
    return { [=](Product& p, const QJsonObject& j) { p.expiryDate = instantOptionnel(j, cle); },
        [=](Product& p, const QVariantMap& l) { p.expiryDate = instantOptionnel(l, colonne); },
        [=](const Product& p, QVariantMap& l) { l.insert(colonne, ouNul(jour(p.expiryDate))); },
        [=](const Product& p, QJsonObject& j) {
            const std::optional<QString> texte = jour(p.expiryDate);
            // An absent date is written as an explicit null, not left out.
            j.insert(cle, texte ? QJsonValue(*texte) : QJsonValue());
        } };
}

// Read and written alike from the server and the local table (the repository owns `pending_sync`); the parts
// come from the server only, the local copy keeps them in their own table.
const QList<champs_declares::Champ<Product>>& champsDuProduit()
{
    using namespace champs_declares;
    static const QList<Champ<Product>> liste {
        texte("id", "id", &Product::id),
        texte("shopId", "shop_id", &Product::shopId),
        texte("name", "name", &Product::name),
        nombre("salePrice", "sale_price", &Product::salePrice),
        nombreOptionnel("purchasePrice", "purchase_price", &Product::purchasePrice),
        texte("currency", "currency", &Product::currency),
        nombre("currentStock", "current_stock", &Product::currentStock),
        nombreOu("minStock", "min_stock", &Product::minStock, 0),
        texteOptionnel("category", "category", &Product::category),
        texteOptionnel("barcode", "barcode", &Product::barcode),
        dateDePeremption(),
        drapeau("expiringSoon", "expiring_soon", &Product::expiringSoon, false, Drapeau::nonNul),
        drapeau("active", "active", &Product::active, true, Drapeau::nonNul),
        texteOu("unitOfMeasure", "unit_of_measure", &Product::unitOfMeasure, "PIECE"),
        texteOptionnel("description", "description", &Product::description),
        nombreOptionnel("packagingSize", "packaging_size", &Product::packagingSize),
        drapeau("hasPhoto", "has_photo", &Product::hasPhoto, false, Drapeau::nonNul),
        nombreOptionnel("wholesalePrice", "wholesale_price", &Product::wholesalePrice),
        nombreOptionnel("wholesaleMinQuantity", "wholesale_min_quantity", &Product::wholesaleMinQuantity),
        drapeau("tracksSerialNumbers", "tracks_serial_numbers", &Product::tracksSerialNumbers, false, Drapeau::nonNul),
        texteOptionnel("variantAxis1Label", "variant_axis1_label", &Product::variantAxis1Label),
        texteOptionnel("variantAxis2Label", "variant_axis2_label", &Product::variantAxis2Label),
        drapeau("tracksBatches", "tracks_batches", &Product::tracksBatches, false, Drapeau::nonNul),
        drapeau("isService", "is_service", &Product::isService, false, Drapeau::nonNul),
        drapeau("freePrice", "free_price", &Product::freePrice, false, Drapeau::nonNul),
        drapeau("composed", "composed", &Product::composed, false, Drapeau::nonNul),
        // The parts come inside the product; the local table keeps them apart.
        serverOnlyReadBy("parts", &Product::parts,
            [](const QJsonValue& v, const QString& cle) {
                return lireListe<ProductPart>(v, cle, &ProductPart::fromJson);
            }),
    };
    return liste;
}

} // namespace

Product Product::fromJson(const QJsonObject& json)
{
    return champs_declares::depuisJson(json, champsDuProduit());
}

Product Product::fromRow(const QVariantMap& row)
{
    return champs_declares::depuisLigne(row, champsDuProduit());
}

QVariantMap Product::toRow() const
{
    return champs_declares::versLigne(*this, champsDuProduit());
}

// Composed is tested before variants, so it wins when both are set. The first axis label alone
// marks a product with variants, and until variantStock is filled such a product shows 0 whatever
// its currentStock says.
double Product::stockOnHand() const
{
    if (composed)
        return completeStockFromParts(parts);
    if (!variantAxis1Label)
        return currentStock;
    return variantStock.value_or(0);
}

// Reaching the minimum already counts as low: with minStock 0, an active product is low once its
// stock is 0.
bool Product::isLowStock() const
{
    if (!active || isService)
        return false;
    // A stock that is not a number never compares as low.
    return stockOnHand() <= minStock;
}

bool Product::isDivisibleForRetail() const
{
    // A stored size of 0 or less counts as none: nothing may divide by it.
    return unitAllowsRetailSplitting(unitOfMeasure) && packagingSize && *packagingSize > 0;
}

std::optional<QString> Product::retailUnitLabel() const
{
    if (!isDivisibleForRetail())
        return std::nullopt;
    return retailUnitLabelFor(unitOfMeasure);
}

QString Product::quantityUnitLabel() const
{
    return retailUnitLabel().value_or(unitLabelFor(unitOfMeasure));
}

// A stock of 25 with a packaging size of 10 gives 2 whole packagings and 5 left. floor rounds down
// below zero too, so -3 gives -1 packaging and a remainder of 7. An infinite size is refused
// because multiplying it by 0 packagings would make the remainder not a number.
std::optional<PackagingEquivalent> Product::packagingEquivalent() const
{
    if (!isDivisibleForRetail() || !std::isfinite(*packagingSize))
        return std::nullopt;
    const double entiers = std::floor(currentStock / *packagingSize);
    return PackagingEquivalent { entiers, currentStock - *packagingSize * entiers };
}

QList<QPair<QString, double>> Product::orphanParts() const
{
    QList<QPair<QString, double>> restes;
    if (!composed)
        return restes;
    const double unites = completeStockFromParts(parts);
    for (const ProductPart& part : parts) {
        // With 2 complete units, a part used 4 at a time and stocked at 11 leaves 3.
        const double reste = part.currentStock - part.quantityPerUnit * unites;
        // Written as a negation so that a leftover that is not a number is skipped along with zero
        // and negative ones.
        if (!(reste > 0))
            continue;
        auto it = std::find_if(restes.begin(), restes.end(), [&](const auto& r) { return r.first == part.name; });
        if (it != restes.end())
            it->second = reste;
        else
            restes.append({ part.name, reste });
    }
    return restes;
}

// An absent change means "keep", so this cannot turn a label or a variant figure back into an
// absent one.
Product Product::copy(const ProductChanges& changes) const
{
    Product p = *this;
    if (changes.currentStock)
        p.currentStock = *changes.currentStock;
    if (changes.parts)
        p.parts = *changes.parts;
    if (changes.variantAxis1Label)
        p.variantAxis1Label = changes.variantAxis1Label;
    if (changes.variantAxis2Label)
        p.variantAxis2Label = changes.variantAxis2Label;
    if (changes.variantCount)
        p.variantCount = changes.variantCount;
    if (changes.variantStock)
        p.variantStock = changes.variantStock;
    return p;
}

// For a part used 3 at a time, -2 units removes 6. Nothing stops at 0, so a part's stock can go
// negative.
Product Product::copyWithPartsDelta(double completeUnits) const
{
    QList<ProductPart> nouvelles = parts;
    for (ProductPart& part : nouvelles)
        part.currentStock += part.quantityPerUnit * completeUnits;
    ProductChanges changes;
    changes.parts = std::move(nouvelles);
    return copy(changes);
}

// An id that matches no part gives back an equal product.
Product Product::copyWithPartStock(const QString& partId, double delta) const
{
    QList<ProductPart> nouvelles = parts;
    for (ProductPart& part : nouvelles) {
        if (part.id == partId)
            part.currentStock += delta;
    }
    ProductChanges changes;
    changes.parts = std::move(nouvelles);
    return copy(changes);
}

// Moves the parts by the gap between the count and the stock on hand, so leftovers survive: with 5
// units on hand and 7 counted, a part used 4 at a time goes from 23 to 31 and still has 3 over.
// currentStock stays as it is.
Product Product::copyWithCountedCompleteUnits(double counted) const
{
    return copyWithPartsDelta(counted - stockOnHand());
}
