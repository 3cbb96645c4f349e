/*
 * Declares how each queued supplier operation is written to JSON and read back, and finds which
 * records an operation concerns. Each payload type has one list of fields, and a macro builds its
 * fromJson and toJson from that list, so both directions share the same keys. For changes and
 * payments, sentBody reuses the list without its first entry. supplierRecordsNamed goes the other
 * way: it takes a pending operation, tries the declared payloads in turn and gathers the ids
 * found.
 */
#include "features/supplier/domain/supplier_payloads.h"

#include "core/validation/champs_json.h"

namespace {

using champs_json::Champ;

// Names the supplier by the device's id, as the creation is queued before the server has given
// one.
const QList<Champ<SupplierCreatedPayload>>& queuedNewSupplierFields()
{
    using namespace champs_json;
    using R = SupplierCreatedPayload;
    static const QList<Champ<R>> champs { requis("clientSupplierId", &R::clientSupplierId), requis("name", &R::name),
        champ("phone", &R::phone), champ("address", &R::address), champ("notes", &R::notes) };
    return champs;
}

// The reference first: what is sent at its address leaves it out.
const QList<Champ<SupplierUpdatedPayload>>& queuedSupplierChangeFields()
{
    using namespace champs_json;
    using R = SupplierUpdatedPayload;
    static const QList<Champ<R>> champs { requis("supplierId", &R::supplierId), requis("name", &R::name),
        champ("phone", &R::phone), champ("address", &R::address), champ("notes", &R::notes) };
    return champs;
}

// Shared by the operations that deactivate and reactivate a supplier; only the operation type
// tells them apart.
const QList<Champ<SupplierReferencePayload>>& queuedSupplierReferenceFields()
{
    using R = SupplierReferencePayload;
    static const QList<Champ<R>> champs { champs_json::requis("supplierId", &R::supplierId) };
    return champs;
}

// The new order carries its own device id, while supplierId is a reference to a supplier that may
// itself still be waiting for its creation to reach the server.
const QList<Champ<SupplierOrderCreatedPayload>>& queuedNewOrderFields()
{
    using namespace champs_json;
    using R = SupplierOrderCreatedPayload;
    static const QList<Champ<R>> champs { requis("clientOrderId", &R::clientOrderId),
        requis("supplierId", &R::supplierId), requis("lines", &R::lines), omisSiAbsent("note", &R::note) };
    return champs;
}

const QList<Champ<SupplierOrderUpdatedPayload>>& queuedOrderChangeFields()
{
    using namespace champs_json;
    using R = SupplierOrderUpdatedPayload;
    // orderId must stay first: sentBody drops the first entry, whatever it is.
    static const QList<Champ<R>> champs { requis("orderId", &R::orderId), requis("lines", &R::lines),
        omisSiAbsent("note", &R::note) };
    return champs;
}

// Shared by the four operations that send, receive, close or cancel an order.
const QList<Champ<SupplierOrderReferencePayload>>& queuedOrderReferenceFields()
{
    using R = SupplierOrderReferencePayload;
    static const QList<Champ<R>> champs { champs_json::requis("orderId", &R::orderId) };
    return champs;
}

const QList<Champ<SupplierInvoiceCreatedPayload>>& queuedNewInvoiceFields()
{
    using namespace champs_json;
    using R = SupplierInvoiceCreatedPayload;
    // A missing orderId is written as null but a missing dueDate is left out, hence the two
    // different helpers.
    static const QList<Champ<R>> champs { requis("clientInvoiceId", &R::clientInvoiceId),
        requis("supplierId", &R::supplierId), champ("orderId", &R::orderId), exige(omisSiAbsent("amount", &R::amount)),
        omisSiAbsent("dueDate", &R::dueDate) };
    return champs;
}

const QList<Champ<SupplierInvoiceReferencePayload>>& queuedInvoiceReferenceFields()
{
    using R = SupplierInvoiceReferencePayload;
    static const QList<Champ<R>> champs { champs_json::requis("invoiceId", &R::invoiceId) };
    return champs;
}

const QList<Champ<SupplierPaymentPayload>>& queuedSupplierPaymentFields()
{
    using namespace champs_json;
    using R = SupplierPaymentPayload;
    // invoiceId must stay first, as sentBody drops the first entry. clientPaymentId stays in what
    // is sent.
    static const QList<Champ<R>> champs { requis("invoiceId", &R::invoiceId), requis("method", &R::method),
        exige(omisSiAbsent("amount", &R::amount)), requis("clientPaymentId", &R::clientPaymentId) };
    return champs;
}

} // namespace

// Defines both conversions of a payload type. The second argument is the name of a function,
// called at each use, so the list is built on first need. The expansions must come after the field
// lists, which are local to this source file.
#define QUARNET_SUPPLIER_PAYLOAD_JSON(Type, champs)                                                                    \
    Type Type::fromJson(const QJsonObject& json)                                                                       \
    {                                                                                                                  \
        return champs_json::lire(json, champs());                                                                      \
    }                                                                                                                  \
    QJsonObject Type::toJson() const                                                                                   \
    {                                                                                                                  \
        return champs_json::ecrire(*this, champs());                                                                   \
    }

QUARNET_SUPPLIER_PAYLOAD_JSON(SupplierCreatedPayload, queuedNewSupplierFields)
QUARNET_SUPPLIER_PAYLOAD_JSON(SupplierUpdatedPayload, queuedSupplierChangeFields)
QUARNET_SUPPLIER_PAYLOAD_JSON(SupplierReferencePayload, queuedSupplierReferenceFields)
QUARNET_SUPPLIER_PAYLOAD_JSON(SupplierOrderCreatedPayload, queuedNewOrderFields)
QUARNET_SUPPLIER_PAYLOAD_JSON(SupplierOrderUpdatedPayload, queuedOrderChangeFields)
QUARNET_SUPPLIER_PAYLOAD_JSON(SupplierOrderReferencePayload, queuedOrderReferenceFields)
QUARNET_SUPPLIER_PAYLOAD_JSON(SupplierInvoiceCreatedPayload, queuedNewInvoiceFields)
QUARNET_SUPPLIER_PAYLOAD_JSON(SupplierInvoiceReferencePayload, queuedInvoiceReferenceFields)
QUARNET_SUPPLIER_PAYLOAD_JSON(SupplierPaymentPayload, queuedSupplierPaymentFields)

#undef QUARNET_SUPPLIER_PAYLOAD_JSON

QJsonObject SupplierUpdatedPayload::sentBody() const
{
    // mid(1) keeps everything from the second field on: name, phone, address and notes.
    return champs_json::ecrire(*this, queuedSupplierChangeFields().mid(1));
}

QJsonObject SupplierOrderUpdatedPayload::sentBody() const
{
    // Leaves lines and note; moving orderId down the list would send it and lose another field.
    return champs_json::ecrire(*this, queuedOrderChangeFields().mid(1));
}

QJsonObject SupplierPaymentPayload::sentBody() const
{
    // Leaves method, amount and clientPaymentId.
    return champs_json::ecrire(*this, queuedSupplierPaymentFields().mid(1));
}

// The first payload that reads decides, and its branch fills only the ids that operation holds. A
// new invoice made from an order, for example, gives clientInvoiceId, orderId and supplierId, and
// leaves invoiceId empty. A new operation type needs a branch here, or its records come back
// unnamed.
SupplierRecordsNamed supplierRecordsNamed(const PendingOperation& operation)
{
    SupplierRecordsNamed named;
    if (const auto created = champs_json::readPastDamage(supplierCreatedPayload, operation)) {
        named.clientSupplierId = created->clientSupplierId;
    } else if (const auto updated = champs_json::readPastDamage(supplierUpdatedPayload, operation)) {
        named.supplierId = updated->supplierId;
    } else if (const auto deactivated = champs_json::readPastDamage(supplierDeactivatedPayload, operation)) {
        named.supplierId = deactivated->supplierId;
    } else if (const auto reactivated = champs_json::readPastDamage(supplierReactivatedPayload, operation)) {
        named.supplierId = reactivated->supplierId;
    } else if (const auto order = champs_json::readPastDamage(supplierOrderCreatedPayload, operation)) {
        // The order goes under clientOrderId because this operation creates it; later operations
        // on the same order fill orderId instead.
        named.clientOrderId = order->clientOrderId;
        named.supplierId = order->supplierId;
    } else if (const auto changed = champs_json::readPastDamage(supplierOrderUpdatedPayload, operation)) {
        named.orderId = changed->orderId;
    } else if (const auto reception = champs_json::readPastDamage(receptionPayload, operation)) {
        named.orderId = reception->orderId;
        // Lines without a product are skipped and repeats are kept: products "A", "" and "A" give
        // the list A, A.
        for (const ReceptionPayloadLine& line : reception->lines)
            if (!line.productId.isEmpty())
                named.products.append(line.productId);
    } else if (const auto invoice = champs_json::readPastDamage(supplierInvoiceCreatedPayload, operation)) {
        named.clientInvoiceId = invoice->clientInvoiceId;
        // An invoice tied to no order leaves orderId empty, the same value as for an operation
        // that names none.
        named.orderId = invoice->orderId.value_or(QString());
        named.supplierId = invoice->supplierId;
    } else if (const auto cancelled = champs_json::readPastDamage(supplierInvoiceCancelledPayload, operation)) {
        named.invoiceId = cancelled->invoiceId;
    } else if (const auto payment = champs_json::readPastDamage(supplierPaymentRecordedPayload, operation)) {
        named.invoiceId = payment->invoiceId;
    } else {
        // These four share one payload type, which lets a single loop go over their addresses.
        // Their type codes differ, so at most one of them fills orderId.
        for (const auto* action : { &supplierOrderSentPayload, &supplierOrderReceivedPayload,
                 &supplierOrderClosedPayload, &supplierOrderCancelledPayload })
            if (const auto acted = champs_json::readPastDamage(*action, operation))
                named.orderId = acted->orderId;
    }
    return named;
}
