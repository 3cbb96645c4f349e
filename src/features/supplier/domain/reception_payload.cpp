/*
 * Converts a reception between its typed form and JSON. Field tables drive the order reference and
 * the lines, while the stock delta is handled by hand. toJson and fromJson carry the whole
 * payload, sentBody leaves out the order reference and the delta, and stockDeltaForStock reads the
 * delta alone.
 */
#include "features/supplier/domain/reception_payload.h"

#include "core/validation/champs_json.h"

namespace {

const QList<champs_json::Champ<ReceptionPayloadLine>>& receptionLineFields()
{
    using namespace champs_json;
    using R = ReceptionPayloadLine;
    static const QList<champs_json::Champ<R>> champs { requis("productId", &R::productId),
        requis("received", &R::received), requis("damaged", &R::damaged) };
    return champs;
}

const QList<champs_json::Champ<ReceptionPayload>>& receptionFields()
{
    using namespace champs_json;
    using R = ReceptionPayload;
    // `orderId` must stay first: sentBody drops it by skipping one field.
    static const QList<champs_json::Champ<R>> champs { requis("orderId", &R::orderId), requis("lines", &R::lines) };
    return champs;
}

// The delta travels as an object keyed by product, read and written here rather than by a field.
const QString kStockDelta = QStringLiteral("stockDelta");

} // namespace

ReceptionPayloadLine ReceptionPayloadLine::fromJson(const QJsonObject& json)
{
    return champs_json::lire(json, receptionLineFields());
}

QJsonObject ReceptionPayloadLine::toJson() const
{
    return champs_json::ecrire(*this, receptionLineFields());
}

ReceptionPayload ReceptionPayload::fromJson(const QJsonObject& json)
{
    ReceptionPayload payload = champs_json::lire(json, receptionFields());
    const QJsonValue value = json.value(kStockDelta);
    if (champs_json::absent(value))
        return payload;
    try {
        const QJsonObject delta = champs_json::Codec<QJsonObject>::lire(value, kStockDelta);
        for (auto it = delta.begin(); it != delta.end(); ++it)
            if (!champs_json::absent(it.value())) // a null quantity changes nothing
                payload.stockDelta.insert(it.key(), champs_json::Codec<double>::lire(it.value(), kStockDelta));
    } catch (const ArgumentError&) {
        // Without a PastDamage in place the error goes on to the caller. With one, the damage is
        // noted and the delta emptied, so that entries read before the bad one do not remain as a
        // partial delta.
        champs_json::PastDamage* pastDamage = champs_json::PastDamage::current();
        if (!pastDamage)
            throw;
        pastDamage->note(kStockDelta);
        payload.stockDelta.clear();
    }
    return payload;
}

QJsonObject ReceptionPayload::sentBody() const
{
    return champs_json::ecrire(*this, receptionFields().mid(1));
}

QJsonObject ReceptionPayload::toJson() const
{
    QJsonObject json = champs_json::ecrire(*this, receptionFields());
    // An empty delta is left out altogether; fromJson reads the missing key back as empty.
    if (!stockDelta.isEmpty()) {
        QJsonObject delta;
        for (auto it = stockDelta.cbegin(); it != stockDelta.cend(); ++it)
            delta.insert(it.key(), it.value());
        json.insert(kStockDelta, delta);
    }
    return json;
}

// Unlike fromJson, a null quantity gives an entry of 0 instead of being skipped, and a bad one
// throws whether or not a PastDamage is in place.
QHash<QString, double> ReceptionPayload::stockDeltaForStock(const QJsonObject& json)
{
    QHash<QString, double> delta;
    const QJsonObject entries = json.value(kStockDelta).toObject();
    for (auto it = entries.begin(); it != entries.end(); ++it)
        delta.insert(
            it.key(), champs_json::absent(it.value()) ? 0 : champs_json::Codec<double>::lire(it.value(), kStockDelta));
    return delta;
}
