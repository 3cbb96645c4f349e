#include "features/catalog/domain/product.h"

#include "core/errors/app_errors.h"
#include "core/validation/record_fields.h"
#include "features/catalog/domain/units_of_measure.h"

#include <QJsonArray>
#include <cmath>

using namespace champs;

namespace {

QList<ProductPart> partsFromJson(const QJsonObject& json)
{
    const QJsonValue valeur = json.value(QStringLiteral("parts"));
    if (valeur.isUndefined() || valeur.isNull())
        return {};
    if (!valeur.isArray())
        throw ArgumentError(QStringLiteral("Le champ « parts » n'a pas le type attendu."));
    QList<ProductPart> parts;
    for (const QJsonValue& element : valeur.toArray()) {
        if (!element.isObject())
            throw ArgumentError(QStringLiteral("Le champ « parts » n'a pas le type attendu."));
        parts << ProductPart::fromJson(element.toObject());
    }
    return parts;
}

} // namespace

Product Product::fromJson(const QJsonObject& json)
{
    Product p;
    p.id = texte(json, QStringLiteral("id"));
    p.shopId = texte(json, QStringLiteral("shopId"));
    p.name = texte(json, QStringLiteral("name"));
    p.salePrice = nombre(json, QStringLiteral("salePrice"));
    p.purchasePrice = nombreOptionnel(json, QStringLiteral("purchasePrice"));
    p.currency = texte(json, QStringLiteral("currency"));
    p.currentStock = nombre(json, QStringLiteral("currentStock"));
    p.minStock = nombreOu(json, QStringLiteral("minStock"), 0);
    p.category = texteOptionnel(json, QStringLiteral("category"));
    p.barcode = texteOptionnel(json, QStringLiteral("barcode"));
    p.expiryDate = instantOptionnel(json, QStringLiteral("expiryDate"));
    p.expiringSoon = drapeau(json, QStringLiteral("expiringSoon"), false);
    p.active = drapeau(json, QStringLiteral("active"), true);
    p.unitOfMeasure = texteOu(json, QStringLiteral("unitOfMeasure"), QStringLiteral("PIECE"));
    p.description = texteOptionnel(json, QStringLiteral("description"));
    p.packagingSize = nombreOptionnel(json, QStringLiteral("packagingSize"));
    p.hasPhoto = drapeau(json, QStringLiteral("hasPhoto"), false);
    p.wholesalePrice = nombreOptionnel(json, QStringLiteral("wholesalePrice"));
    p.wholesaleMinQuantity = nombreOptionnel(json, QStringLiteral("wholesaleMinQuantity"));
    p.tracksSerialNumbers = drapeau(json, QStringLiteral("tracksSerialNumbers"), false);
    p.variantAxis1Label = texteOptionnel(json, QStringLiteral("variantAxis1Label"));
    p.variantAxis2Label = texteOptionnel(json, QStringLiteral("variantAxis2Label"));
    p.tracksBatches = drapeau(json, QStringLiteral("tracksBatches"), false);
    p.isService = drapeau(json, QStringLiteral("isService"), false);
    p.freePrice = drapeau(json, QStringLiteral("freePrice"), false);
    p.composed = drapeau(json, QStringLiteral("composed"), false);
    p.parts = partsFromJson(json);
    return p;
}

Product Product::fromRow(const QVariantMap& row)
{
    Product p;
    p.id = texte(row, QStringLiteral("id"));
    p.shopId = texte(row, QStringLiteral("shop_id"));
    p.name = texte(row, QStringLiteral("name"));
    p.salePrice = nombre(row, QStringLiteral("sale_price"));
    p.purchasePrice = nombreOptionnel(row, QStringLiteral("purchase_price"));
    p.currency = texte(row, QStringLiteral("currency"));
    p.currentStock = nombre(row, QStringLiteral("current_stock"));
    p.minStock = nombreOu(row, QStringLiteral("min_stock"), 0);
    p.category = texteOptionnel(row, QStringLiteral("category"));
    p.barcode = texteOptionnel(row, QStringLiteral("barcode"));
    p.expiryDate = instantOptionnel(row, QStringLiteral("expiry_date"));
    p.expiringSoon = drapeauNonNul(row, QStringLiteral("expiring_soon"), false);
    p.active = drapeauNonNul(row, QStringLiteral("active"), true);
    p.unitOfMeasure = texteOu(row, QStringLiteral("unit_of_measure"), QStringLiteral("PIECE"));
    p.description = texteOptionnel(row, QStringLiteral("description"));
    p.packagingSize = nombreOptionnel(row, QStringLiteral("packaging_size"));
    p.hasPhoto = drapeauNonNul(row, QStringLiteral("has_photo"), false);
    p.wholesalePrice = nombreOptionnel(row, QStringLiteral("wholesale_price"));
    p.wholesaleMinQuantity = nombreOptionnel(row, QStringLiteral("wholesale_min_quantity"));
    p.tracksSerialNumbers = drapeauNonNul(row, QStringLiteral("tracks_serial_numbers"), false);
    p.variantAxis1Label = texteOptionnel(row, QStringLiteral("variant_axis1_label"));
    p.variantAxis2Label = texteOptionnel(row, QStringLiteral("variant_axis2_label"));
    p.tracksBatches = drapeauNonNul(row, QStringLiteral("tracks_batches"), false);
    p.isService = drapeauNonNul(row, QStringLiteral("is_service"), false);
    p.freePrice = drapeauNonNul(row, QStringLiteral("free_price"), false);
    p.composed = drapeauNonNul(row, QStringLiteral("composed"), false);
    return p;
}

QVariantMap Product::toRow() const
{
    return {
        { QStringLiteral("id"), id },
        { QStringLiteral("shop_id"), shopId },
        { QStringLiteral("name"), name },
        { QStringLiteral("sale_price"), salePrice },
        { QStringLiteral("purchase_price"), ouNul(purchasePrice) },
        { QStringLiteral("currency"), currency },
        { QStringLiteral("current_stock"), currentStock },
        { QStringLiteral("min_stock"), minStock },
        { QStringLiteral("category"), ouNul(category) },
        { QStringLiteral("barcode"), ouNul(barcode) },
        // The calendar date as written, without conversion to local time.
        { QStringLiteral("expiry_date"),
            expiryDate ? QVariant(expiryDate->toString(Qt::ISODate).left(10)) : QVariant() },
        { QStringLiteral("expiring_soon"), enDrapeau(expiringSoon) },
        { QStringLiteral("active"), enDrapeau(active) },
        { QStringLiteral("unit_of_measure"), unitOfMeasure },
        { QStringLiteral("description"), ouNul(description) },
        { QStringLiteral("packaging_size"), ouNul(packagingSize) },
        { QStringLiteral("has_photo"), enDrapeau(hasPhoto) },
        { QStringLiteral("wholesale_price"), ouNul(wholesalePrice) },
        { QStringLiteral("wholesale_min_quantity"), ouNul(wholesaleMinQuantity) },
        { QStringLiteral("tracks_serial_numbers"), enDrapeau(tracksSerialNumbers) },
        { QStringLiteral("variant_axis1_label"), ouNul(variantAxis1Label) },
        { QStringLiteral("variant_axis2_label"), ouNul(variantAxis2Label) },
        { QStringLiteral("tracks_batches"), enDrapeau(tracksBatches) },
        { QStringLiteral("is_service"), enDrapeau(isService) },
        { QStringLiteral("free_price"), enDrapeau(freePrice) },
        { QStringLiteral("composed"), enDrapeau(composed) },
    };
}

double Product::stockOnHand() const
{
    if (composed)
        return completeStockFromParts(parts);
    if (!variantAxis1Label)
        return currentStock;
    return variantStock.value_or(0);
}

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
        const double reste = part.currentStock - part.quantityPerUnit * unites;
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

Product Product::copyWithPartsDelta(double completeUnits) const
{
    QList<ProductPart> nouvelles = parts;
    for (ProductPart& part : nouvelles)
        part.currentStock += part.quantityPerUnit * completeUnits;
    ProductChanges changes;
    changes.parts = std::move(nouvelles);
    return copy(changes);
}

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

Product Product::copyWithCountedCompleteUnits(double counted) const
{
    return copyWithPartsDelta(counted - stockOnHand());
}
