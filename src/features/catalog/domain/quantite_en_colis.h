#pragma once

#include "core/validation/nombre_saisi.h"

#include <QString>
#include <optional>

// Quantities typed by the retail unit ("RETAIL") or by whole packagings ("PACKAGE"), always recorded by the
// retail unit.
namespace quantite_en_colis {

inline const QString auDetail = QStringLiteral("RETAIL");
inline const QString parColis = QStringLiteral("PACKAGE");

// The unit sells by a retail sub-unit and the product has a packaging size.
bool choixApplicable(std::optional<double> packagingSize, const QString& unitCode);
double quantiteAuDetail(const QString& mode, std::optional<double> packagingSize, const QString& unitCode, double q);
double prixAuDetail(const QString& mode, std::optional<double> packagingSize, const QString& unitCode, double price);
// The message of a quantity the product cannot take, none when it is valid. Zero is refused unless
// `allowZero`; `maxQuantity` (retail units) refuses more than what is left.
std::optional<QString> erreurDeQuantite(const QString& mode, std::optional<double> packagingSize, const QString& text,
    const QString& unitCode, bool allowZero = false, std::optional<double> maxQuantity = std::nullopt);

} // namespace quantite_en_colis
