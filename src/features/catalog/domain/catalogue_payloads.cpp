/*
 * Describes each queued payload as a list of fields tying a JSON key to a member, and lets reading
 * and writing share that list so the two cannot drift apart. Bodies sent to the server are written
 * from part of the same lists, either the form's fields alone or the first entries by position.
 * The last two functions go the other way: given a queued operation, they try the declared payload
 * types in turn and pull out the product or the made ids from the one that reads.
 */
#include "features/catalog/domain/catalogue_payloads.h"

#include "core/validation/champs_json.h"

namespace {

using champs_json::Champ;

// The form's fields; its flags left out while false, or always written.
QList<Champ<ProductCreatedPayload>> productFormFields(bool flagsAlways)
{
    using namespace champs_json;
    using R = ProductCreatedPayload;
    // Picks one of two descriptions for a flag. A change of product needs the flag written even
    // when false, or the server could not be told that it was turned off.
    const auto drapeau = [flagsAlways](const char* cle, bool R::*membre) {
        return flagsAlways ? champ(cle, membre) : omisSiVide(champ(cle, membre), membre);
    };
    return { requis("name", &R::name), requis("salePrice", &R::salePrice), champ("minStock", &R::minStock),
        champ("unitOfMeasure", &R::unitOfMeasure), omisSiAbsent("purchasePrice", &R::purchasePrice),
        omisSiAbsent("category", &R::category), omisSiAbsent("barcode", &R::barcode),
        omisSiAbsent("expiryDate", &R::expiryDate), omisSiAbsent("description", &R::description),
        omisSiAbsent("packagingSize", &R::packagingSize), omisSiAbsent("wholesalePrice", &R::wholesalePrice),
        omisSiAbsent("wholesaleMinQuantity", &R::wholesaleMinQuantity),
        drapeau("tracksSerialNumbers", &R::tracksSerialNumbers), drapeau("isService", &R::isService),
        drapeau("freePrice", &R::freePrice) };
}

// Built on the first call and kept for the whole run, which makes the returned reference lasting;
// the other field lists work the same way. The form's list is not kept, because it depends on its
// argument.
const QList<Champ<ProductCreatedPayload>>& newProductFields()
{
    using namespace champs_json;
    using R = ProductCreatedPayload;
    // Flags that are false are left out of the stored operation, and the struct's own defaults
    // give false again when it is read back. The three fields added here belong to creation only
    // and never appear in formBody.
    static const QList<Champ<R>> champs = productFormFields(false)
        + QList<Champ<R>> { requis("id", &R::id), requis("initialStock", &R::initialStock),
              omisSiVide(champ("serialNumbers", &R::serialNumbers), &R::serialNumbers) };
    return champs;
}

const QList<Champ<ProductGesturePayload>>& productGestureFields()
{
    using R = ProductGesturePayload;
    static const QList<Champ<R>> champs { champs_json::requis("productId", &R::productId) };
    return champs;
}

const QList<Champ<BatchPayload>>& batchFields()
{
    using namespace champs_json;
    using R = BatchPayload;
    // Only the id is required: a batch may come without quantity, variant, expiry date or cost,
    // and those keys are then left out.
    static const QList<Champ<R>> champs { requis("id", &R::id), omisSiAbsent("quantity", &R::quantity),
        omisSiAbsent("variantId", &R::variantId), omisSiAbsent("expiryDate", &R::expiryDate),
        omisSiAbsent("unitCost", &R::unitCost) };
    return champs;
}

const QList<Champ<BatchReceivedPayload>>& batchReceivedFields()
{
    using namespace champs_json;
    using R = BatchReceivedPayload;
    // The batch stays a nested object under its own key, beside the product it belongs to.
    static const QList<Champ<R>> champs { requis("productId", &R::productId), requis("batch", &R::batch) };
    return champs;
}

// The product last: what is sent at its address leaves it out.
const QList<Champ<VariantsDeclaredPayload>>& variantsDeclaredFields()
{
    using namespace champs_json;
    using R = VariantsDeclaredPayload;
    // The order is part of the contract: sentBody takes the first three by position. A new field
    // the server should receive goes before productId, and the count in sentBody must grow with
    // it.
    static const QList<Champ<R>> champs { requis("axis1Label", &R::axis1Label), champ("axis2Label", &R::axis2Label),
        requis("variants", &R::variants), requis("productId", &R::productId) };
    return champs;
}

const QList<Champ<VariantAddedPayload>>& variantAddedFields()
{
    using namespace champs_json;
    using R = VariantAddedPayload;
    // No body is cut from this list by position, so its order carries no such rule.
    static const QList<Champ<R>> champs { requis("productId", &R::productId), requis("variant", &R::variant) };
    return champs;
}

const QList<Champ<PartsDeclaredPayload>>& partsDeclaredFields()
{
    using namespace champs_json;
    using R = PartsDeclaredPayload;
    // Parts must stay first, as sentBody takes exactly one field from the front.
    static const QList<Champ<R>> champs { requis("parts", &R::parts), requis("productId", &R::productId) };
    return champs;
}

// Gives an empty string when the id is missing or is not text, a number for instance; the caller
// filters those out.
QString idOfMade(const QJsonObject& made)
{
    const QJsonValue id = made.value(QStringLiteral("id"));
    return id.isString() ? id.toString() : QString();
}

} // namespace

ProductCreatedPayload ProductCreatedPayload::fromJson(const QJsonObject& json)
{
    return champs_json::lire(json, newProductFields());
}

QJsonObject ProductCreatedPayload::toJson() const
{
    return champs_json::ecrire(*this, newProductFields());
}

// Written from the form's list alone, so the id, the initial stock and the serial numbers stay out
// whatever they hold.
QJsonObject ProductCreatedPayload::formBody(bool flagsAlways) const
{
    return champs_json::ecrire(*this, productFormFields(flagsAlways));
}

ProductGesturePayload ProductGesturePayload::fromJson(const QJsonObject& json)
{
    return champs_json::lire(json, productGestureFields());
}

QJsonObject ProductGesturePayload::toJson() const
{
    return champs_json::ecrire(*this, productGestureFields());
}

BatchPayload BatchPayload::fromJson(const QJsonObject& json)
{
    return champs_json::lire(json, batchFields());
}

QJsonObject BatchPayload::toJson() const
{
    return champs_json::ecrire(*this, batchFields());
}

BatchReceivedPayload BatchReceivedPayload::fromJson(const QJsonObject& json)
{
    return champs_json::lire(json, batchReceivedFields());
}

QJsonObject BatchReceivedPayload::toJson() const
{
    return champs_json::ecrire(*this, batchReceivedFields());
}

VariantsDeclaredPayload VariantsDeclaredPayload::fromJson(const QJsonObject& json)
{
    return champs_json::lire(json, variantsDeclaredFields());
}

QJsonObject VariantsDeclaredPayload::toJson() const
{
    return champs_json::ecrire(*this, variantsDeclaredFields());
}

// Keeps axis1Label, axis2Label and variants, and drops productId, which the address already names.
// The stored form from toJson still has it, since the address must be built from it later.
QJsonObject VariantsDeclaredPayload::sentBody() const
{
    return champs_json::ecrire(*this, variantsDeclaredFields().mid(0, 3));
}

VariantAddedPayload VariantAddedPayload::fromJson(const QJsonObject& json)
{
    return champs_json::lire(json, variantAddedFields());
}

QJsonObject VariantAddedPayload::toJson() const
{
    return champs_json::ecrire(*this, variantAddedFields());
}

PartsDeclaredPayload PartsDeclaredPayload::fromJson(const QJsonObject& json)
{
    return champs_json::lire(json, partsDeclaredFields());
}

QJsonObject PartsDeclaredPayload::toJson() const
{
    return champs_json::ecrire(*this, partsDeclaredFields());
}

// Leaves parts alone in the body, productId being the second and last field.
QJsonObject PartsDeclaredPayload::sentBody() const
{
    return champs_json::ecrire(*this, partsDeclaredFields().mid(0, 1));
}

// The first payload that reads decides, and the later ones are not tried. A creation answers with
// its own id, the others with the productId they carry.
std::optional<QString> productOfCatalogueOperation(const PendingOperation& operation)
{
    std::optional<QString> id;
    if (const auto created = champs_json::readPastDamage(productCreatedPayload, operation))
        id = created->id;
    else if (const auto tracking = champs_json::readPastDamage(batchTrackingEnabledPayload, operation))
        id = tracking->productId;
    else if (const auto batch = champs_json::readPastDamage(batchReceivedPayload, operation))
        id = batch->productId;
    else if (const auto variants = champs_json::readPastDamage(variantsDeclaredPayload, operation))
        id = variants->productId;
    else if (const auto variant = champs_json::readPastDamage(variantAddedPayload, operation))
        id = variant->productId;
    else if (const auto parts = champs_json::readPastDamage(partsDeclaredPayload, operation))
        id = parts->productId;
    // An empty id names no product, so it is turned into none and callers have a single case to
    // test.
    if (id && id->isEmpty())
        id.reset();
    return id;
}

// Covers the batch and the two variant payloads; any other operation, a new product or a list of
// parts included, gives an empty list. For a new product, the id comes from
// productOfCatalogueOperation instead.
QStringList idsMadeByCatalogueOperation(const PendingOperation& operation)
{
    QStringList ids;
    if (const auto batch = champs_json::readPastDamage(batchReceivedPayload, operation)) {
        ids.append(batch->batch.id);
    } else if (const auto variant = champs_json::readPastDamage(variantAddedPayload, operation)) {
        ids.append(idOfMade(variant->variant));
    } else if (const auto variants = champs_json::readPastDamage(variantsDeclaredPayload, operation)) {
        // One entry per variant, in the order declared, with repeats kept.
        for (const QJsonObject& made : variants->variants)
            ids.append(idOfMade(made));
    }
    // Drops the variants or the batch without a usable id: three variants with "a", no id and "c"
    // give "a" and "c". Positions in the result therefore need not match those in the payload.
    ids.removeAll(QString());
    return ids;
}
