/*
 * Registers, for each kind of queued catalogue operation handled here, how its detail line is
 * written. Most go through describeGesture(), which reads the payload back, looks up the product's
 * name and may add a detail; a product creation takes the name from its own payload. A payload
 * that cannot be read yields no text and no product id.
 */
#include "features/catalog/presentation/catalogue_operation_description.h"

#include "core/validation/champs_json.h"
#include "features/catalog/domain/catalogue_payloads.h"

#include <cmath>

// A payload that cannot be read has no line: the screen still lists it, by its label.
namespace {

std::optional<QString> trimmed(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

// Whole quantities without decimals, others as a plain decimal number with a point.
QString rawQuantity(double quantity)
{
    // The bound keeps the cast within qint64, and an infinity falls through to the last line. 3.0
    // gives "3", 2.5 gives "2.5".
    if (quantity == std::trunc(quantity) && std::abs(quantity) < 1e15)
        return QString::number(static_cast<qint64>(quantity));
    return QString::number(quantity, 'g', 15);
}

// The product's name, then what the gesture did when there is something to say.
template <typename R>
void describeGesture(DescriptionsDOperations& descriptions, DeclaredPayload<R> declared,
    std::function<std::optional<QString>(const R&)> what = {})
{
    // The first function writes the line, the second lists the product ids the operation concerns.
    // Both capture by value, so they stay usable after this call returns.
    descriptions.describe(
        declared.operationType(),
        [declared, what](const QJsonObject& payload, const NomsDesProduits& noms) -> std::optional<QString> {
            const std::optional<R> gesture = champs_json::readPastDamage(declared, payload);
            if (!gesture)
                return std::nullopt;
            const std::optional<QString> name = knownProductName(gesture->productId, noms);
            const std::optional<QString> done = what ? what(*gesture) : std::nullopt;
            // A detail is shown only beside a known name. Without a name the result is empty, even
            // when a quantity was read.
            return name && done ? joinedDetail(name, done) : name;
        },
        [declared](const QJsonObject& payload) {
            const std::optional<R> gesture = champs_json::readPastDamage(declared, payload);
            return gesture ? QStringList { gesture->productId } : QStringList {};
        });
}

} // namespace

void describeCatalogueOperations(DescriptionsDOperations& descriptions)
{
    descriptions.describe(
        productCreatedPayload.operationType(), [](const QJsonObject& payload, const NomsDesProduits&) {
            const std::optional<ProductCreatedPayload> created
                = champs_json::readPastDamage(productCreatedPayload, payload);
            return created ? trimmed(created->name) : std::nullopt;
        });
    describeGesture(descriptions, partsDeclaredPayload);
    describeGesture(descriptions, batchTrackingEnabledPayload);
    describeGesture(descriptions, variantsDeclaredPayload);
    describeGesture<BatchReceivedPayload>(
        descriptions, batchReceivedPayload, [](const BatchReceivedPayload& received) -> std::optional<QString> {
            const std::optional<double> quantity = received.batch.quantity;
            return quantity ? std::optional<QString>(rawQuantity(*quantity) + QStringLiteral(" reçus")) : std::nullopt;
        });
    describeGesture<VariantAddedPayload>(
        descriptions, variantAddedPayload, [](const VariantAddedPayload& added) -> std::optional<QString> {
            // A value that is not text, or is blank, adds nothing, which leaves the product's name
            // alone on the line.
            const QJsonValue value = added.variant.value(QStringLiteral("axis1Value"));
            return value.isString() ? trimmed(value.toString()) : std::nullopt;
        });
}
