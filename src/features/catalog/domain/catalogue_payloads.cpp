#include "features/catalog/domain/catalogue_payloads.h"

#include "core/validation/champs_json.h"

namespace {

using champs_json::Champ;

// The form's fields; its flags left out while false, or always written.
QList<Champ<ProductCreatedPayload>> champsDeLaFiche(bool flagsAlways)
{
    using namespace champs_json;
    using R = ProductCreatedPayload;
    const auto drapeau = [flagsAlways](const char* cle, bool R::*membre) {
        return flagsAlways ? champ(cle, membre) : omisSiVide(champ(cle, membre), membre);
    };
    return { champ("name", &R::name), champ("salePrice", &R::salePrice), champ("minStock", &R::minStock),
        champ("unitOfMeasure", &R::unitOfMeasure), omisSiAbsent("purchasePrice", &R::purchasePrice),
        omisSiAbsent("category", &R::category), omisSiAbsent("barcode", &R::barcode),
        omisSiAbsent("expiryDate", &R::expiryDate), omisSiAbsent("description", &R::description),
        omisSiAbsent("packagingSize", &R::packagingSize), omisSiAbsent("wholesalePrice", &R::wholesalePrice),
        omisSiAbsent("wholesaleMinQuantity", &R::wholesaleMinQuantity),
        drapeau("tracksSerialNumbers", &R::tracksSerialNumbers), drapeau("isService", &R::isService),
        drapeau("freePrice", &R::freePrice) };
}

const QList<Champ<ProductCreatedPayload>>& champsDuNouveauProduit()
{
    using namespace champs_json;
    using R = ProductCreatedPayload;
    static const QList<Champ<R>> champs = champsDeLaFiche(false)
        + QList<Champ<R>> { champ("id", &R::id), champ("initialStock", &R::initialStock),
              omisSiVide(champ("serialNumbers", &R::serialNumbers), &R::serialNumbers) };
    return champs;
}

const QList<Champ<ProductGesturePayload>>& champsDuGeste()
{
    using R = ProductGesturePayload;
    static const QList<Champ<R>> champs { champs_json::champ("productId", &R::productId) };
    return champs;
}

const QList<Champ<BatchPayload>>& champsDuLot()
{
    using namespace champs_json;
    using R = BatchPayload;
    static const QList<Champ<R>> champs { champ("id", &R::id), omisSiAbsent("quantity", &R::quantity),
        omisSiAbsent("variantId", &R::variantId), omisSiAbsent("expiryDate", &R::expiryDate),
        omisSiAbsent("unitCost", &R::unitCost) };
    return champs;
}

const QList<Champ<BatchReceivedPayload>>& champsDuLotRecu()
{
    using namespace champs_json;
    using R = BatchReceivedPayload;
    static const QList<Champ<R>> champs { champ("productId", &R::productId), champ("batch", &R::batch) };
    return champs;
}

// The product last: what is sent at its address leaves it out.
const QList<Champ<VariantsDeclaredPayload>>& champsDesDeclinaisons()
{
    using namespace champs_json;
    using R = VariantsDeclaredPayload;
    static const QList<Champ<R>> champs { champ("axis1Label", &R::axis1Label), champ("axis2Label", &R::axis2Label),
        champ("variants", &R::variants), champ("productId", &R::productId) };
    return champs;
}

const QList<Champ<VariantAddedPayload>>& champsDeLaDeclinaison()
{
    using namespace champs_json;
    using R = VariantAddedPayload;
    static const QList<Champ<R>> champs { champ("productId", &R::productId), champ("variant", &R::variant) };
    return champs;
}

const QList<Champ<PartsDeclaredPayload>>& champsDesMorceaux()
{
    using namespace champs_json;
    using R = PartsDeclaredPayload;
    static const QList<Champ<R>> champs { champ("parts", &R::parts), champ("productId", &R::productId) };
    return champs;
}

QString idOf(const QJsonObject& made)
{
    const QJsonValue id = made.value(QStringLiteral("id"));
    return id.isString() ? id.toString() : QString();
}

template <typename R> std::optional<R> lisible(const DeclaredPayload<R>& declared, const PendingOperation& operation)
{
    return declared.tryRead(operation);
}

} // namespace

ProductCreatedPayload ProductCreatedPayload::fromJson(const QJsonObject& json)
{
    return champs_json::lire(json, champsDuNouveauProduit());
}

QJsonObject ProductCreatedPayload::toJson() const
{
    return champs_json::ecrire(*this, champsDuNouveauProduit());
}

QJsonObject ProductCreatedPayload::formBody(bool flagsAlways) const
{
    return champs_json::ecrire(*this, champsDeLaFiche(flagsAlways));
}

ProductGesturePayload ProductGesturePayload::fromJson(const QJsonObject& json)
{
    return champs_json::lire(json, champsDuGeste());
}

QJsonObject ProductGesturePayload::toJson() const
{
    return champs_json::ecrire(*this, champsDuGeste());
}

BatchPayload BatchPayload::fromJson(const QJsonObject& json)
{
    return champs_json::lire(json, champsDuLot());
}

QJsonObject BatchPayload::toJson() const
{
    return champs_json::ecrire(*this, champsDuLot());
}

BatchReceivedPayload BatchReceivedPayload::fromJson(const QJsonObject& json)
{
    return champs_json::lire(json, champsDuLotRecu());
}

QJsonObject BatchReceivedPayload::toJson() const
{
    return champs_json::ecrire(*this, champsDuLotRecu());
}

VariantsDeclaredPayload VariantsDeclaredPayload::fromJson(const QJsonObject& json)
{
    return champs_json::lire(json, champsDesDeclinaisons());
}

QJsonObject VariantsDeclaredPayload::toJson() const
{
    return champs_json::ecrire(*this, champsDesDeclinaisons());
}

QJsonObject VariantsDeclaredPayload::sentBody() const
{
    return champs_json::ecrire(*this, champsDesDeclinaisons().mid(0, 3));
}

VariantAddedPayload VariantAddedPayload::fromJson(const QJsonObject& json)
{
    return champs_json::lire(json, champsDeLaDeclinaison());
}

QJsonObject VariantAddedPayload::toJson() const
{
    return champs_json::ecrire(*this, champsDeLaDeclinaison());
}

PartsDeclaredPayload PartsDeclaredPayload::fromJson(const QJsonObject& json)
{
    return champs_json::lire(json, champsDesMorceaux());
}

QJsonObject PartsDeclaredPayload::toJson() const
{
    return champs_json::ecrire(*this, champsDesMorceaux());
}

QJsonObject PartsDeclaredPayload::sentBody() const
{
    return champs_json::ecrire(*this, champsDesMorceaux().mid(0, 1));
}

std::optional<QString> productOfCatalogueOperation(const PendingOperation& operation)
{
    std::optional<QString> id;
    if (const auto created = lisible(productCreatedPayload, operation))
        id = created->id;
    else if (const auto tracking = lisible(batchTrackingEnabledPayload, operation))
        id = tracking->productId;
    else if (const auto batch = lisible(batchReceivedPayload, operation))
        id = batch->productId;
    else if (const auto variants = lisible(variantsDeclaredPayload, operation))
        id = variants->productId;
    else if (const auto variant = lisible(variantAddedPayload, operation))
        id = variant->productId;
    else if (const auto parts = lisible(partsDeclaredPayload, operation))
        id = parts->productId;
    if (id && id->isEmpty())
        id.reset();
    return id;
}

QStringList idsMadeByCatalogueOperation(const PendingOperation& operation)
{
    QStringList ids;
    if (const auto batch = lisible(batchReceivedPayload, operation)) {
        ids.append(batch->batch.id);
    } else if (const auto variant = lisible(variantAddedPayload, operation)) {
        ids.append(idOf(variant->variant));
    } else if (const auto variants = lisible(variantsDeclaredPayload, operation)) {
        for (const QJsonObject& made : variants->variants)
            ids.append(idOf(made));
    }
    ids.removeAll(QString());
    return ids;
}
