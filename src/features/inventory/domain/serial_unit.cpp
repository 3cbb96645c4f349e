/*
 * Converts a serial unit between server JSON, a local table row and the struct, and builds the
 * provisional unit for a serial number received on this device. One list of field descriptors
 * drives fromJson, fromRow and toRow, so a field added there is handled in all three directions.
 */
#include "features/inventory/domain/serial_unit.h"

#include "core/local_db/local_time_text.h"
#include "core/validation/champs_declares.h"
#include "core/validation/record_fields.h"

namespace {

// Some rows keep an empty text for a unit never sold.
template <typename Source> std::optional<QDateTime> venduLe(const Source& source, const QString& nom)
{
    const std::optional<QString> soldAt = champs::texteOptionnel(source, nom);
    // The empty text has to be ruled out before instant() is called, because it holds no date to
    // read. Absent and empty both give an empty optional.
    if (soldAt && !soldAt->isEmpty())
        return champs::instant(source, nom).toLocalTime();
    return std::nullopt;
}

// Read and written alike from the server and the local table.
const QList<champs_declares::Champ<SerialUnit>>& champsDeLUnite()
{
    using namespace champs_declares;
    // Starts from the ordinary optional date field and replaces only its two readers, so that an
    // empty text is accepted from either source. Writing to a row stays as the descriptor defines
    // it.
    const auto saleField = [] {
        Champ<SerialUnit> c = instantOptionnel("soldAt", "sold_at", &SerialUnit::soldAt);
        c.depuisJson = [](SerialUnit& u, const QJsonObject& j) { u.soldAt = venduLe(j, QStringLiteral("soldAt")); };
        c.depuisLigne = [](SerialUnit& u, const QVariantMap& l) { u.soldAt = venduLe(l, QStringLiteral("sold_at")); };
        return c;
    };
    // Built once, on the first call, then shared by reference. Each entry pairs the JSON key with
    // the column name and the member, and the two names must stay matched.
    static const QList<Champ<SerialUnit>> liste {
        texte("id", "id", &SerialUnit::id),
        texte("shopId", "shop_id", &SerialUnit::shopId),
        texte("productId", "product_id", &SerialUnit::productId),
        texte("serialNumber", "serial_number", &SerialUnit::serialNumber),
        texte("status", "status", &SerialUnit::status),
        instant("recordedAt", "recorded_at", &SerialUnit::recordedAt),
        texteOptionnel("recordedByUserId", "recorded_by_user_id", &SerialUnit::recordedByUserId),
        texteOptionnel("saleId", "sale_id", &SerialUnit::saleId),
        saleField(),
    };
    return liste;
}

} // namespace

SerialUnit SerialUnit::fromJson(const QJsonObject& json)
{
    return champs_declares::depuisJson(json, champsDeLUnite());
}

SerialUnit SerialUnit::fromRow(const QVariantMap& row)
{
    return champs_declares::depuisLigne(row, champsDeLUnite());
}

QVariantMap SerialUnit::toRow() const
{
    return champs_declares::versLigne(*this, champsDeLUnite());
}

SerialUnit SerialUnit::recuSurCetAppareil(
    const QString& shopId, const QString& productId, const QString& serialNumber, const QDateTime& now)
{
    SerialUnit unit;
    // The id is derived, not random: shop "s1" and serial "123" give "local-s1-123", so receiving
    // the same serial again in that shop gives the same id. The product plays no part in it.
    unit.id = prefixeLocal() + shopId + QLatin1Char('-') + serialNumber;
    unit.shopId = shopId;
    unit.productId = productId;
    unit.serialNumber = serialNumber;
    unit.status = QString::fromLatin1(enStock);
    // Stored exactly as passed, so the caller has to supply local time to respect the field's
    // convention. The user and sale fields stay empty.
    unit.recordedAt = now;
    return unit;
}
