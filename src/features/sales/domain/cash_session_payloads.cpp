/*
 * Turns the queued till openings, till closings and layaway instalments into JSON and back. Each
 * payload has one field list that both directions use, so an operation stored in the queue is read
 * back by the keys it was written with. The instalment alone has a second written form, sentBody,
 * cut from the same list.
 */
#include "features/sales/domain/cash_session_payloads.h"

#include "core/validation/champs_json.h"

namespace {

const QList<champs_json::Champ<CashSessionOpenedPayload>>& tillOpenedFields()
{
    using namespace champs_json;
    using R = CashSessionOpenedPayload;
    static const QList<Champ<R>> champs { requis("clientSessionId", &R::clientSessionId),
        requis("openingFloat", &R::openingFloat), requis("openedAt", &R::openedAt) };
    return champs;
}

const QList<champs_json::Champ<CashSessionClosedPayload>>& tillClosedFields()
{
    using namespace champs_json;
    using R = CashSessionClosedPayload;
    // The closing note is the one optional field here: a closing without a note is written without
    // the key, not with an empty value.
    static const QList<Champ<R>> champs { requis("clientSessionId", &R::clientSessionId),
        requis("countedCash", &R::countedCash), requis("closedAt", &R::closedAt),
        omisSiAbsent("closingNote", &R::closingNote) };
    return champs;
}

// The layaway first: what is sent leaves it out.
const QList<champs_json::Champ<LayawayPaymentPayload>>& layawayPaymentFields()
{
    using namespace champs_json;
    using R = LayawayPaymentPayload;
    // The position of "layawayId" matters, because sentBody drops the first entry whatever it is;
    // a field added before it would be lost from the sent body and the layaway would appear in it.
    static const QList<Champ<R>> champs { requis("layawayId", &R::layawayId), requis("paymentId", &R::paymentId),
        requis("method", &R::method), requis("amount", &R::amount) };
    return champs;
}

} // namespace

CashSessionOpenedPayload CashSessionOpenedPayload::fromJson(const QJsonObject& json)
{
    return champs_json::lire(json, tillOpenedFields());
}

QJsonObject CashSessionOpenedPayload::toJson() const
{
    return champs_json::ecrire(*this, tillOpenedFields());
}

CashSessionClosedPayload CashSessionClosedPayload::fromJson(const QJsonObject& json)
{
    return champs_json::lire(json, tillClosedFields());
}

QJsonObject CashSessionClosedPayload::toJson() const
{
    return champs_json::ecrire(*this, tillClosedFields());
}

LayawayPaymentPayload LayawayPaymentPayload::fromJson(const QJsonObject& json)
{
    return champs_json::lire(json, layawayPaymentFields());
}

QJsonObject LayawayPaymentPayload::toJson() const
{
    // The stored form keeps the layaway, without which a queued instalment could not be tied to
    // its address once read back.
    return champs_json::ecrire(*this, layawayPaymentFields());
}

QJsonObject LayawayPaymentPayload::sentBody() const
{
    // Skipping one entry leaves "paymentId", "method" and "amount".
    return champs_json::ecrire(*this, layawayPaymentFields().mid(1));
}
