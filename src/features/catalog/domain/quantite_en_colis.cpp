#include "features/catalog/domain/quantite_en_colis.h"

#include "core/formatting/money_format.h"
#include "features/catalog/domain/units_of_measure.h"

#include <cmath>

namespace quantite_en_colis {

bool choixApplicable(std::optional<double> packagingSize, const QString& unitCode)
{
    // A size of 0 would turn every quantity into 0 and every price into an infinity.
    return unitAllowsRetailSplitting(unitCode) && packagingSize && *packagingSize > 0;
}

double quantiteAuDetail(const QString& mode, std::optional<double> packagingSize, const QString& unitCode, double q)
{
    return mode == parColis && choixApplicable(packagingSize, unitCode) ? q * *packagingSize : q;
}

double prixAuDetail(const QString& mode, std::optional<double> packagingSize, const QString& unitCode, double price)
{
    return mode == parColis && choixApplicable(packagingSize, unitCode) ? price / *packagingSize : price;
}

std::optional<QString> erreurDeQuantite(const QString& mode, std::optional<double> packagingSize, const QString& text,
    const QString& unitCode, bool allowZero, std::optional<double> maxQuantity)
{
    const std::optional<double> typed = lireNombreSaisi(text);
    if (!typed || *typed < 0 || (*typed == 0 && !allowZero))
        return allowZero ? QStringLiteral("Entrez une quantité valide (0 ou plus).")
                         : QStringLiteral("Entrez une quantité valide.");
    const double retail = quantiteAuDetail(mode, packagingSize, unitCode, *typed);
    if (hasFractionalPart(retail) && !effectiveQuantityAllowsDecimal(packagingSize, unitCode)) {
        if (mode == parColis && choixApplicable(packagingSize, unitCode))
            return QStringLiteral("Cette quantité ne correspond pas à un nombre entier de ")
                + retailUnitLabelFor(unitCode).value_or(unitLabelFor(unitCode))
                + QStringLiteral("(s) une fois convertie.");
        return QStringLiteral("Cette unité ne permet pas de quantité décimale.");
    }
    if (maxQuantity && retail - *maxQuantity > 0.0001)
        return QStringLiteral("Stock insuffisant : il ne reste que ") + formatQuantity(*maxQuantity)
            + QStringLiteral(" en stock.");
    return std::nullopt;
}

} // namespace quantite_en_colis
