#include "features/customer/presentation/customer_operation_description.h"

#include "features/customer/domain/customer_payloads.h"

void describeCustomerOperations(DescriptionsDOperations& descriptions)
{
    descriptions.describe(
        customerCreatedPayload.operationType(), [](const QJsonObject& payload, const NomsDesProduits&) {
            std::optional<QString> name;
            try {
                name = CustomerCreatedPayload::fromJson(payload).name.trimmed();
            } catch (const ArgumentError&) {
                return std::optional<QString>(); // the screen still lists it, by its label
            }
            return name->isEmpty() ? std::nullopt : name;
        });
}
