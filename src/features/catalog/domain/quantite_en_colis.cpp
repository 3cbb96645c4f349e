/*
 * Forwards each question about retail or package entry to the packaging rules with its arguments
 * unchanged, so this namespace holds no arithmetic of its own.
 */
#include "features/catalog/domain/quantite_en_colis.h"

#include "features/catalog/domain/packaging_rules.h"

namespace quantite_en_colis {

bool choixApplicable(std::optional<double> packagingSize, const QString& unitCode)
{
    return packagingUnitChoiceApplies(packagingSize, unitCode);
}

double quantiteAuDetail(const QString& mode, std::optional<double> packagingSize, const QString& unitCode, double q)
{
    return resolveRetailQuantity(mode, packagingSize, unitCode, q);
}

double prixAuDetail(const QString& mode, std::optional<double> packagingSize, const QString& unitCode, double price)
{
    return resolveRetailPrice(mode, packagingSize, unitCode, price);
}

// Takes the quantity as typed text, not as a number, and places it before the unit code, unlike
// the two conversions above.
std::optional<QString> erreurDeQuantite(const QString& mode, std::optional<double> packagingSize, const QString& text,
    const QString& unitCode, bool allowZero, std::optional<double> maxQuantity)
{
    return validateRetailQuantity(mode, packagingSize, text, unitCode, allowZero, maxQuantity);
}

} // namespace quantite_en_colis
