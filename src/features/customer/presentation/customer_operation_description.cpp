#include "features/customer/presentation/customer_operation_description.h"

#include "core/validation/champs_json.h"
#include "features/customer/domain/customer_payloads.h"

void describeCustomerOperations(DescriptionsDOperations& descriptions)
{
    descriptions.describe(
        customerCreatedPayload.operationType(), [](const QJsonObject& payload, const NomsDesProduits&) {
            // A payload that cannot be read has no line: the screen still lists it, by its label.
            const std::optional<CustomerCreatedPayload> created
                = champs_json::readPastDamage(customerCreatedPayload, payload);
            const QString name = created ? created->name.trimmed() : QString();
            return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
        });
}
