/*
 * Checks and converts the quantities and prices typed for a product counted in packages or in
 * retail units. The two resolve functions for quantity and price bring a package figure down to
 * the retail unit, both behind the test in packagingUnitChoiceApplies, and the checks call them so
 * that limits are judged on converted values. Each validate function returns the message to show,
 * or nothing when the text is accepted. resolveWholesaleInput checks no ranges, so its texts
 * should have passed the wholesale checks first.
 */
#include "features/catalog/domain/packaging_rules.h"

#include "core/formatting/money_format.h"
#include "core/validation/nombre_saisi.h"
#include "features/catalog/domain/tolerance_de_stock.h"
#include "features/catalog/domain/units_of_measure.h"

// Also guards the division in resolveRetailPrice: a size that is missing, zero or negative means
// no conversion.
bool packagingUnitChoiceApplies(std::optional<double> packagingSize, const QString& unitCode)
{
    return unitAllowsRetailSplitting(unitCode) && packagingSize && *packagingSize > 0;
}

double resolveRetailQuantity(
    const QString& mode, std::optional<double> packagingSize, const QString& unitCode, double quantity)
{
    // In package mode with a size of 25, 2 packages become 50. In any other mode, or when the unit
    // cannot be split, the quantity comes back unchanged.
    return mode == kModePackage && packagingUnitChoiceApplies(packagingSize, unitCode) ? quantity * *packagingSize
                                                                                       : quantity;
}

double resolveRetailPrice(
    const QString& mode, std::optional<double> packagingSize, const QString& unitCode, double price)
{
    // Divides where the quantity is multiplied, so the total stays the same: 18000 for a package
    // of 25 becomes 720 per retail unit.
    return mode == kModePackage && packagingUnitChoiceApplies(packagingSize, unitCode) ? price / *packagingSize : price;
}

std::optional<QString> validateRetailQuantity(const QString& mode, std::optional<double> packagingSize,
    const QString& text, const QString& unitCode, bool allowZero, std::optional<double> maxQuantity)
{
    const std::optional<double> typed = lireNombreSaisi(text);
    if (!typed || *typed < 0 || (*typed == 0 && !allowZero))
        return allowZero ? QStringLiteral("Entrez une quantité valide (0 ou plus).")
                         : QStringLiteral("Entrez une quantité valide.");
    const double retail = resolveRetailQuantity(mode, packagingSize, unitCode, *typed);
    // The whole-number rule applies after conversion: for a unit without decimals, half a package
    // of 12 gives 6 and passes, while half a package of 25 gives 12.5 and is refused.
    if (!effectiveQuantityAllowsDecimal(packagingSize, unitCode) && hasFractionalPart(retail)) {
        const std::optional<QString> subUnit = retailUnitLabelFor(unitCode);
        if (mode == kModePackage && subUnit)
            return QStringLiteral("Cette quantité ne correspond pas à un nombre entier de ") + *subUnit
                + QStringLiteral("(s) une fois convertie.");
        return QStringLiteral("Cette unité ne permet pas de quantité décimale.");
    }
    // maxQuantity is compared with the converted figure, so it must be given in retail units.
    // Without it, no stock limit applies.
    if (maxQuantity && depasseLeStock(retail, *maxQuantity))
        return QStringLiteral("Stock insuffisant : il ne reste que ") + formatQuantity(*maxQuantity)
            + QStringLiteral(" en stock.");
    return std::nullopt;
}

std::optional<QString> validatePackagingSize(const QString& text)
{
    // The size is optional, so an empty text is accepted.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<double> size = lireNombreSaisi(text);
    if (!size || *size <= 0)
        return QStringLiteral("Entrez une valeur valide.");
    return std::nullopt;
}

std::optional<QString> validateWholesalePriceField(const QString& minQuantityText, const QString& mode,
    std::optional<double> packagingSize, const QString& priceText, std::optional<double> retailPrice,
    const QString& unitCode)
{
    // Price and minimum quantity go together: an empty price passes only when the quantity is
    // empty too. validateWholesaleMinQuantityField has the mirror rule, so the message comes from
    // the check of the field left empty.
    if (priceText.trimmed().isEmpty()) {
        if (!minQuantityText.trimmed().isEmpty())
            return QStringLiteral("Indiquez aussi le prix de gros, ou videz la quantité minimale.");
        return std::nullopt;
    }
    const std::optional<double> price = lireNombreSaisi(priceText);
    if (!price || *price <= 0)
        return QStringLiteral("Entrez un prix de gros valide.");
    // retailPrice is per retail unit, so a package price is divided before the two are compared.
    if (retailPrice && resolveRetailPrice(mode, packagingSize, unitCode, *price) > *retailPrice)
        return QStringLiteral("Le prix de gros doit être inférieur au prix de détail.");
    return std::nullopt;
}

std::optional<QString> validateWholesaleMinQuantityField(const QString& minQuantityText, const QString& mode,
    std::optional<double> packagingSize, const QString& priceText, const QString& unitCode)
{
    if (minQuantityText.trimmed().isEmpty()) {
        if (!priceText.trimmed().isEmpty())
            return QStringLiteral("Indiquez à partir de quelle quantité ce prix s'applique.");
        return std::nullopt;
    }
    const std::optional<double> quantity = lireNombreSaisi(minQuantityText);
    if (!quantity || *quantity <= 0)
        return QStringLiteral("Entrez une quantité valide.");
    if (!effectiveQuantityAllowsDecimal(packagingSize, unitCode)
        && hasFractionalPart(resolveRetailQuantity(mode, packagingSize, unitCode, *quantity)))
        return QStringLiteral("Cette unité ne permet pas de quantité décimale.");
    return std::nullopt;
}

WholesaleInput resolveWholesaleInput(const QString& minQuantityText, const QString& mode,
    std::optional<double> packagingSize, const QString& priceText, const QString& unitCode)
{
    const std::optional<double> quantity = lireNombreSaisi(minQuantityText);
    const std::optional<double> price = lireNombreSaisi(priceText);
    // Both values or none: a price without its threshold, or the reverse, gives an empty result.
    if (!quantity || !price)
        return {};
    // Both use the same mode and size: 2 packages of 25 at 18000 each give 50 retail units at 720.
    return { resolveRetailQuantity(mode, packagingSize, unitCode, *quantity),
        resolveRetailPrice(mode, packagingSize, unitCode, *price) };
}
