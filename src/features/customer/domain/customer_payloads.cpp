/*
 * Writes three kinds of queued operation to JSON and reads them back, each through a single field
 * list, so the two directions agree on keys. The bodies meant for the server come from the same
 * lists, minus the identifier of the customer.
 */
#include "features/customer/domain/customer_payloads.h"

#include "core/validation/champs_json.h"

namespace {

const QList<champs_json::Champ<CustomerCreatedPayload>>& newCustomerFields()
{
    using namespace champs_json;
    using R = CustomerCreatedPayload;
    static const QList<Champ<R>> champs { requis("id", &R::id), requis("name", &R::name), champ("phone", &R::phone),
        champ("creditLimit", &R::creditLimit), champ("nickname", &R::nickname),
        champ("secondaryPhone", &R::secondaryPhone), champ("addressLandmark", &R::addressLandmark),
        champ("notes", &R::notes), champ("type", &R::type), champ("taxId", &R::taxId) };
    return champs;
}

const QList<champs_json::Champ<CreditRepaymentPayload>>& creditRepaymentFields()
{
    using namespace champs_json;
    using R = CreditRepaymentPayload;
    // Optional fields without a value are left out of the JSON here, whereas a new customer's are
    // written as null. A repayment of the whole balance thus carries no "saleId" key.
    static const QList<Champ<R>> champs { requis("kind", &R::kind), omisSiAbsent("saleId", &R::saleId),
        omisSiAbsent("customerId", &R::customerId), requis("method", &R::method), requis("amount", &R::amount),
        omisSiAbsent("clientOperationId", &R::clientOperationId) };
    return champs;
}

// The customer first: what is sent leaves it out.
const QList<champs_json::Champ<CustomerReminderPayload>>& reminderFields()
{
    using namespace champs_json;
    using R = CustomerReminderPayload;
    static const QList<Champ<R>> champs { requis("customerId", &R::customerId), requis("channel", &R::channel),
        omisSiAbsent("occurredAt", &R::occurredAt), omisSiAbsent("saleId", &R::saleId) };
    return champs;
}

} // namespace

CustomerCreatedPayload CustomerCreatedPayload::fromJson(const QJsonObject& json)
{
    return champs_json::lire(json, newCustomerFields());
}

QJsonObject CustomerCreatedPayload::toJson() const
{
    return champs_json::ecrire(*this, newCustomerFields());
}

QJsonObject CustomerCreatedPayload::formBody() const
{
    QJsonObject body = toJson();
    // The identifier is removed after the full write, so emptied fields stay in the body as null:
    // a cleared nickname is sent as null, not dropped.
    body.remove(QStringLiteral("id"));
    return body;
}

CreditRepaymentPayload CreditRepaymentPayload::fromJson(const QJsonObject& json)
{
    return champs_json::lire(json, creditRepaymentFields());
}

QJsonObject CreditRepaymentPayload::toJson() const
{
    return champs_json::ecrire(*this, creditRepaymentFields());
}

CustomerReminderPayload CustomerReminderPayload::fromJson(const QJsonObject& json)
{
    return champs_json::lire(json, reminderFields());
}

QJsonObject CustomerReminderPayload::toJson() const
{
    return champs_json::ecrire(*this, reminderFields());
}

QJsonObject CustomerReminderPayload::sentBody() const
{
    // The first entry is dropped by position, not by key. If "customerId" were moved down the
    // list, it would be sent and another field would be lost.
    return champs_json::ecrire(*this, reminderFields().mid(1));
}
