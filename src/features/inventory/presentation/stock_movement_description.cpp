/*
 * Turns the stored JSON of a stock movement into a short French detail line.
 * describeStockMovements() registers two functions for this operation type: one builds the line,
 * the other gives the product id. Both read the payload through the same tolerant reader, and both
 * give an empty result when it cannot be read.
 */
#include "features/inventory/presentation/stock_movement_description.h"

#include "core/formatting/money_format.h"
#include "core/validation/champs_json.h"
#include "features/inventory/domain/stock_movement_payload.h"

// A payload that cannot be read has no line: the screen still lists it, by its label.
namespace {

// Chooses the wording by kind, and the figure goes with it: moved quantity, counted quantity,
// complete units or number of serials. A kind not listed here, or one whose figure is missing,
// gives nothing rather than a zero.
std::optional<QString> whatItDid(const StockMovementPayload& movement)
{
    const auto figure = [](const std::optional<double>& q, const QString& word) -> std::optional<QString> {
        if (!q)
            return std::nullopt;
        return formatQuantity(*q) + QLatin1Char(' ') + plural(word, *q);
    };
    const QString& kind = movement.kind;
    if (kind == QLatin1String("ENTRY"))
        return figure(movement.quantity, QStringLiteral("ajouté"));
    if (kind == QLatin1String("EXIT"))
        return figure(movement.quantity, QStringLiteral("retiré"));
    if (kind == QLatin1String("LOSS"))
        return figure(movement.quantity, QStringLiteral("perdu"));
    if (kind == QLatin1String("ADJUSTMENT") && movement.countedQuantity)
        return QStringLiteral("compté : ") + formatQuantity(*movement.countedQuantity);
    // Mentions the complete units alone, so the line reports just that part of a composed count.
    if (kind == QLatin1String("COMPOSED_ADJUSTMENT") && movement.countedCompleteUnits)
        return QStringLiteral("compté : ") + formatQuantity(*movement.countedCompleteUnits) + QLatin1Char(' ')
            + plural(QStringLiteral("entier"), *movement.countedCompleteUnits);
    if (kind == QLatin1String("SERIAL_INVENTORY")) {
        const qsizetype count = movement.serialNumbers.size();
        // Only exactly 1 takes the singular: an empty inventory reads "0 numéros scannés".
        return count == 1 ? QStringLiteral("1 numéro scanné")
                          : QString::number(count) + QStringLiteral(" numéros scannés");
    }
    return std::nullopt;
}

std::optional<QString> detailOfMovement(const QJsonObject& payload, const NomsDesProduits& noms)
{
    const std::optional<StockMovementPayload> movement = champs_json::readPastDamage(stockMovementPayload, payload);
    if (!movement)
        return std::nullopt;
    return joinedDetail(knownProductName(movement->productId, noms), whatItDid(*movement));
}

// A list with one id at most, empty for an unreadable payload.
QStringList productOfMovement(const QJsonObject& payload)
{
    const std::optional<StockMovementPayload> movement = champs_json::readPastDamage(stockMovementPayload, payload);
    return movement ? QStringList { movement->productId } : QStringList {};
}

} // namespace

void describeStockMovements(DescriptionsDOperations& descriptions)
{
    // The type comes from the same descriptor that reads the payload, so the registered key and
    // the reader cannot drift apart.
    descriptions.describe(stockMovementPayload.operationType(), detailOfMovement, productOfMovement);
}
