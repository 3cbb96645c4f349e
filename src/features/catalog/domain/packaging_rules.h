#pragma once

#include <QString>
#include <optional>

// Prices and quantities are stored per retail sub-unit; these turn what is typed per whole packaging
// (a carton, a sack) into it. Mode "RETAIL": the typed number is per sub-unit; "PACKAGE": per packaging.
inline const QString kModeRetail = QStringLiteral("RETAIL");
inline const QString kModePackage = QStringLiteral("PACKAGE");

// The unit sells by a retail sub-unit and a packaging size above 0 is given (a size of 0 or less counts
// as none: it would turn every quantity into 0 and every price into an infinity).
bool packagingUnitChoiceApplies(std::optional<double> packagingSize, const QString& unitCode);
double resolveRetailQuantity(
    const QString& mode, std::optional<double> packagingSize, const QString& unitCode, double quantity);
double resolveRetailPrice(
    const QString& mode, std::optional<double> packagingSize, const QString& unitCode, double price);
// The message of a typed quantity the product cannot take, none when it is acceptable. `maxQuantity` is
// in retail units.
std::optional<QString> validateRetailQuantity(const QString& mode, std::optional<double> packagingSize,
    const QString& text, const QString& unitCode, bool allowZero = false,
    std::optional<double> maxQuantity = std::nullopt);

// A packaging size typed in a product form: empty is none; "Entrez une valeur valide." for a text that does
// not read, a negative size or 0.
std::optional<QString> validatePackagingSize(const QString& text);

// The wholesale block: a reduced price from a minimum quantity on, both typed in one mode.
struct WholesaleInput
{
    std::optional<double> minQuantity; // in retail units
    std::optional<double> price; // per retail unit
    bool operator==(const WholesaleInput&) const = default;
};
std::optional<QString> validateWholesalePriceField(const QString& minQuantityText, const QString& mode,
    std::optional<double> packagingSize, const QString& priceText, std::optional<double> retailPrice,
    const QString& unitCode);
std::optional<QString> validateWholesaleMinQuantityField(const QString& minQuantityText, const QString& mode,
    std::optional<double> packagingSize, const QString& priceText, const QString& unitCode);
WholesaleInput resolveWholesaleInput(const QString& minQuantityText, const QString& mode,
    std::optional<double> packagingSize, const QString& priceText, const QString& unitCode);
