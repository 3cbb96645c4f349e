#include "features/shop/domain/shop.h"

#include "core/local_db/local_time_text.h"
#include "core/validation/record_fields.h"

using namespace champs;

Shop Shop::fromJson(const QJsonObject& json)
{
    Shop shop;
    shop.id = texte(json, QStringLiteral("id"));
    shop.organizationId = texte(json, QStringLiteral("organizationId"));
    shop.name = texte(json, QStringLiteral("name"));
    shop.currency = texte(json, QStringLiteral("currency"));
    shop.timeZone = texte(json, QStringLiteral("timeZone"));
    shop.hasLogo = drapeau(json, QStringLiteral("hasLogo"), false);
    shop.registerNumber = texteOptionnel(json, QStringLiteral("registerNumber"));
    shop.openingHours = texteOptionnel(json, QStringLiteral("openingHours"));
    shop.receiptFooterMessage = texteOptionnel(json, QStringLiteral("receiptFooterMessage"));
    shop.taxId = texteOptionnel(json, QStringLiteral("taxId"));
    shop.businessSector = texteOptionnel(json, QStringLiteral("businessSector"));
    shop.closed = drapeau(json, QStringLiteral("closed"), false);
    shop.closureReason = texteOptionnel(json, QStringLiteral("closureReason"));
    shop.saleCancellationWindowDays = entierOu(json, QStringLiteral("saleCancellationWindowDays"), 0);
    shop.saleReturnWindowDays = entierOu(json, QStringLiteral("saleReturnWindowDays"), 0);
    return shop;
}

Shop Shop::fromRow(const QVariantMap& row)
{
    Shop shop;
    shop.id = texte(row, QStringLiteral("id"));
    shop.organizationId = texte(row, QStringLiteral("organization_id"));
    shop.name = texte(row, QStringLiteral("name"));
    shop.currency = texte(row, QStringLiteral("currency"));
    shop.timeZone = texte(row, QStringLiteral("time_zone"));
    shop.registerNumber = texteOptionnel(row, QStringLiteral("register_number"));
    shop.openingHours = texteOptionnel(row, QStringLiteral("opening_hours"));
    shop.receiptFooterMessage = texteOptionnel(row, QStringLiteral("receipt_footer_message"));
    shop.taxId = texteOptionnel(row, QStringLiteral("tax_id"));
    shop.closed = drapeauUn(row, QStringLiteral("closed"), false);
    shop.closureReason = texteOptionnel(row, QStringLiteral("closure_reason"));
    shop.saleCancellationWindowDays = entierOu(row, QStringLiteral("sale_cancellation_window_days"), 0);
    shop.saleReturnWindowDays = entierOu(row, QStringLiteral("sale_return_window_days"), 0);
    return shop;
}

QVariantMap Shop::toRow(const QDateTime& syncedAt) const
{
    return {
        { QStringLiteral("id"), id },
        { QStringLiteral("organization_id"), organizationId },
        { QStringLiteral("name"), name },
        { QStringLiteral("currency"), currency },
        { QStringLiteral("time_zone"), timeZone },
        { QStringLiteral("register_number"), ouNul(registerNumber) },
        { QStringLiteral("opening_hours"), ouNul(openingHours) },
        { QStringLiteral("receipt_footer_message"), ouNul(receiptFooterMessage) },
        { QStringLiteral("tax_id"), ouNul(taxId) },
        { QStringLiteral("closed"), enDrapeau(closed) },
        { QStringLiteral("closure_reason"), ouNul(closureReason) },
        { QStringLiteral("sale_cancellation_window_days"), saleCancellationWindowDays },
        { QStringLiteral("sale_return_window_days"), saleReturnWindowDays },
        { QStringLiteral("last_synced_at"), localIsoText(syncedAt) },
    };
}
