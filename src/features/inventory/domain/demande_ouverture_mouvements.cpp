/*
 * Turns the data of a push message into a request to open stock movements, and defines the two
 * shared states, empty at first, for such a request and for a received alert.
 */
#include "features/inventory/domain/demande_ouverture_mouvements.h"

namespace {

// A value of another type counts as absent: the number 12 is not read as "12".
std::optional<QString> nonEmptyText(const QVariantMap& data, const QString& key)
{
    const QVariant value = data.value(key);
    if (value.typeId() != QMetaType::QString || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

} // namespace

std::optional<DemandeOuvertureMouvements> DemandeOuvertureMouvements::depuisDonnees(const QVariantMap& data)
{
    // A missing type gives an empty optional, which differs from the text and is refused too.
    if (nonEmptyText(data, QStringLiteral("type")) != QStringLiteral("STOCK_SHORTFALL"))
        return std::nullopt;
    const std::optional<QString> shopId = nonEmptyText(data, QStringLiteral("shopId"));
    if (!shopId)
        return std::nullopt;
    // The product is optional: without it the request still names the shop.
    return DemandeOuvertureMouvements { *shopId, nonEmptyText(data, QStringLiteral("productId")) };
}

const StateProvider<std::optional<DemandeOuvertureMouvements>> ouvertureMouvementsProvider(
    "ouvertureMouvementsProvider", std::nullopt);
const StateProvider<std::optional<AlerteStockRecue>> alerteStockRecueProvider("alerteStockRecueProvider", std::nullopt);
