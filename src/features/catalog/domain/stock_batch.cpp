#include "features/catalog/domain/stock_batch.h"

#include "core/validation/record_fields.h"

using namespace champs;

StockBatch StockBatch::fromJson(const QJsonObject& json)
{
    StockBatch batch;
    batch.id = texte(json, QStringLiteral("id"));
    batch.productId = texte(json, QStringLiteral("productId"));
    batch.variantId = texteOptionnel(json, QStringLiteral("variantId"));
    batch.quantity = nombre(json, QStringLiteral("quantity"));
    batch.expiryDate = instantOptionnel(json, QStringLiteral("expiryDate"));
    batch.expired = drapeau(json, QStringLiteral("expired"), false);
    batch.expiringSoon = drapeau(json, QStringLiteral("expiringSoon"), false);
    batch.unitCost = nombreOptionnel(json, QStringLiteral("unitCost"));
    batch.currency = texteOptionnel(json, QStringLiteral("currency"));
    batch.receivedAt = instant(json, QStringLiteral("receivedAt")).toLocalTime();
    return batch;
}

StockBatch StockBatch::fromRow(const QVariantMap& row)
{
    StockBatch batch;
    batch.id = texte(row, QStringLiteral("id"));
    batch.productId = texte(row, QStringLiteral("product_id"));
    batch.variantId = texteOptionnel(row, QStringLiteral("variant_id"));
    batch.quantity = nombre(row, QStringLiteral("quantity"));
    batch.expiryDate = instantOptionnel(row, QStringLiteral("expiry_date"));
    batch.expired = drapeauUn(row, QStringLiteral("expired"), false);
    batch.expiringSoon = drapeauUn(row, QStringLiteral("expiring_soon"), false);
    batch.unitCost = nombreOptionnel(row, QStringLiteral("unit_cost"));
    batch.currency = texteOptionnel(row, QStringLiteral("currency"));
    batch.receivedAt = instant(row, QStringLiteral("received_at")).toLocalTime();
    return batch;
}

QVariantMap StockBatch::toRow(const QString& shopId) const
{
    return {
        { QStringLiteral("id"), id },
        { QStringLiteral("shop_id"), shopId },
        { QStringLiteral("product_id"), productId },
        { QStringLiteral("variant_id"), ouNul(variantId) },
        { QStringLiteral("quantity"), quantity },
        { QStringLiteral("expiry_date"), expiryDate ? QVariant(expiryDate->toString(Qt::ISODateWithMs)) : QVariant() },
        { QStringLiteral("expired"), enDrapeau(expired) },
        { QStringLiteral("expiring_soon"), enDrapeau(expiringSoon) },
        { QStringLiteral("unit_cost"), ouNul(unitCost) },
        { QStringLiteral("currency"), ouNul(currency) },
        { QStringLiteral("received_at"), receivedAt.toLocalTime().toString(Qt::ISODateWithMs) },
    };
}

std::optional<int> StockBatch::daysUntilExpiry(const Clock& clock) const
{
    if (!expiryDate)
        return std::nullopt;
    // Counted in calendar days, so a change to or from summer time never shortens the count by one.
    const QDate aujourdhui = clock.now().toLocalTime().date();
    return int(aujourdhui.daysTo(expiryDate->toLocalTime().date()));
}

StockBatch StockBatch::copyWithQuantity(double newQuantity) const
{
    StockBatch copie = *this;
    copie.quantity = newQuantity;
    return copie;
}

bool premierExpirePremierSorti(const StockBatch& a, const StockBatch& b)
{
    if (a.expiryDate && b.expiryDate) {
        if (*a.expiryDate != *b.expiryDate)
            return *a.expiryDate < *b.expiryDate;
        return a.receivedAt < b.receivedAt;
    }
    if (a.expiryDate || b.expiryDate)
        return a.expiryDate.has_value();
    return a.receivedAt < b.receivedAt;
}
