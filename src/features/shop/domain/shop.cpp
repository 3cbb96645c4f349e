/*
 * Converts a shop to and from server JSON and local rows through one field table shared by all
 * three conversions. A field added to Shop needs its entry there, or it is neither read nor
 * written. The sync stamp is the exception: toRow adds it separately.
 */
#include "features/shop/domain/shop.h"

#include "core/local_db/local_time_text.h"
#include "core/validation/champs_declares.h"
#include "core/validation/record_fields.h"

namespace {

// Read and written alike from the server and the local table.
const QList<champs_declares::Champ<Shop>>& champsDeLaBoutique()
{
    using namespace champs_declares;
    // Each entry pairs a JSON key and a column with the member they fill. The two serverOnly
    // entries have an empty column name, because "shops" keeps neither value. The closed flag is
    // declared with false, and both windows with 0.
    static const QList<Champ<Shop>> liste {
        texte("id", "id", &Shop::id),
        texte("organizationId", "organization_id", &Shop::organizationId),
        texte("name", "name", &Shop::name),
        texte("currency", "currency", &Shop::currency),
        texte("timeZone", "time_zone", &Shop::timeZone),
        texteOptionnel("registerNumber", "register_number", &Shop::registerNumber),
        texteOptionnel("openingHours", "opening_hours", &Shop::openingHours),
        texteOptionnel("receiptFooterMessage", "receipt_footer_message", &Shop::receiptFooterMessage),
        texteOptionnel("taxId", "tax_id", &Shop::taxId),
        drapeau("closed", "closed", &Shop::closed, false, Drapeau::un),
        texteOptionnel("closureReason", "closure_reason", &Shop::closureReason),
        entierOu("saleCancellationWindowDays", "sale_cancellation_window_days", &Shop::saleCancellationWindowDays, 0),
        entierOu("saleReturnWindowDays", "sale_return_window_days", &Shop::saleReturnWindowDays, 0),
        serverOnly(drapeau("hasLogo", "", &Shop::hasLogo, false, Drapeau::un)),
        serverOnly(texteOptionnel("businessSector", "", &Shop::businessSector)),
    };
    return liste;
}

} // namespace

Shop Shop::fromJson(const QJsonObject& json)
{
    return champs_declares::depuisJson(json, champsDeLaBoutique());
}

Shop Shop::fromRow(const QVariantMap& row)
{
    return champs_declares::depuisLigne(row, champsDeLaBoutique());
}

QVariantMap Shop::toRow(const QDateTime& syncedAt) const
{
    QVariantMap row = champs_declares::versLigne(*this, champsDeLaBoutique());
    // Shop has no member for this column, so fromRow does not bring the stamp back.
    row.insert(QStringLiteral("last_synced_at"), localIsoText(syncedAt));
    return row;
}
