#include "features/inventory/domain/serial_unit.h"

#include "core/local_db/local_time_text.h"
#include "core/validation/record_fields.h"

using namespace champs;

namespace {

// The fields are declared once: the JSON key and the column of each, read from either source.
template <typename Source> SerialUnit lire(const Source& source, bool json)
{
    const auto cle
        = [json](const char* jsonKey, const char* column) { return QString::fromLatin1(json ? jsonKey : column); };
    SerialUnit unit;
    unit.id = texte(source, cle("id", "id"));
    unit.shopId = texte(source, cle("shopId", "shop_id"));
    unit.productId = texte(source, cle("productId", "product_id"));
    unit.serialNumber = texte(source, cle("serialNumber", "serial_number"));
    unit.status = texte(source, cle("status", "status"));
    unit.recordedAt = instant(source, cle("recordedAt", "recorded_at")).toLocalTime();
    unit.recordedByUserId = texteOptionnel(source, cle("recordedByUserId", "recorded_by_user_id"));
    unit.saleId = texteOptionnel(source, cle("saleId", "sale_id"));
    // Some rows keep an empty text for a unit never sold.
    const std::optional<QString> soldAt = texteOptionnel(source, cle("soldAt", "sold_at"));
    if (soldAt && !soldAt->isEmpty())
        unit.soldAt = instant(source, cle("soldAt", "sold_at")).toLocalTime();
    return unit;
}

} // namespace

SerialUnit SerialUnit::fromJson(const QJsonObject& json)
{
    return lire(json, true);
}

SerialUnit SerialUnit::fromRow(const QVariantMap& row)
{
    return lire(row, false);
}

QVariantMap SerialUnit::toRow() const
{
    return {
        { QStringLiteral("id"), id },
        { QStringLiteral("shop_id"), shopId },
        { QStringLiteral("product_id"), productId },
        { QStringLiteral("serial_number"), serialNumber },
        { QStringLiteral("status"), status },
        { QStringLiteral("recorded_at"), localIsoText(recordedAt) },
        { QStringLiteral("recorded_by_user_id"), ouNul(recordedByUserId) },
        { QStringLiteral("sale_id"), ouNul(saleId) },
        { QStringLiteral("sold_at"), soldAt ? QVariant(localIsoText(*soldAt)) : QVariant() },
    };
}

SerialUnit SerialUnit::recuSurCetAppareil(
    const QString& shopId, const QString& productId, const QString& serialNumber, const QDateTime& now)
{
    SerialUnit unit;
    unit.id = prefixeLocal() + shopId + QLatin1Char('-') + serialNumber;
    unit.shopId = shopId;
    unit.productId = productId;
    unit.serialNumber = serialNumber;
    unit.status = QString::fromLatin1(enStock);
    unit.recordedAt = now;
    return unit;
}
