#include "features/inventory/domain/serial_unit.h"

#include "core/local_db/local_time_text.h"
#include "core/validation/champs_declares.h"
#include "core/validation/record_fields.h"

using namespace champs;

namespace {

// Read and written alike from the server and the local table; the sale's instant has a rule of its own.
const QList<champs_declares::Champ<SerialUnit>>& champsDeLUnite()
{
    using namespace champs_declares;
    static const QList<Champ<SerialUnit>> liste {
        texte("id", "id", &SerialUnit::id),
        texte("shopId", "shop_id", &SerialUnit::shopId),
        texte("productId", "product_id", &SerialUnit::productId),
        texte("serialNumber", "serial_number", &SerialUnit::serialNumber),
        texte("status", "status", &SerialUnit::status),
        instant("recordedAt", "recorded_at", &SerialUnit::recordedAt),
        texteOptionnel("recordedByUserId", "recorded_by_user_id", &SerialUnit::recordedByUserId),
        texteOptionnel("saleId", "sale_id", &SerialUnit::saleId),
    };
    return liste;
}

// Some rows keep an empty text for a unit never sold.
template <typename Source> std::optional<QDateTime> venduLe(const Source& source, const QString& nom)
{
    const std::optional<QString> soldAt = texteOptionnel(source, nom);
    if (soldAt && !soldAt->isEmpty())
        return instant(source, nom).toLocalTime();
    return std::nullopt;
}

} // namespace

SerialUnit SerialUnit::fromJson(const QJsonObject& json)
{
    SerialUnit unit = champs_declares::depuisJson(json, champsDeLUnite());
    unit.soldAt = venduLe(json, QStringLiteral("soldAt"));
    return unit;
}

SerialUnit SerialUnit::fromRow(const QVariantMap& row)
{
    SerialUnit unit = champs_declares::depuisLigne(row, champsDeLUnite());
    unit.soldAt = venduLe(row, QStringLiteral("sold_at"));
    return unit;
}

QVariantMap SerialUnit::toRow() const
{
    QVariantMap row = champs_declares::versLigne(*this, champsDeLUnite());
    row.insert(QStringLiteral("sold_at"), soldAt ? QVariant(localIsoText(*soldAt)) : QVariant());
    return row;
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
