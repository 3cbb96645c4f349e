/*
 * Reads batches from JSON or a table row and writes them back to a row through one shared field
 * table, so a field added there reaches all three conversions. It also counts the days left before
 * expiry and defines the order in which batches are used up.
 */
#include "features/catalog/domain/stock_batch.h"

#include "core/validation/champs_declares.h"

namespace {

// Read and written alike from the server and the local table.
const QList<champs_declares::Champ<StockBatch>>& champsDuLot()
{
    using namespace champs_declares;
    static const QList<Champ<StockBatch>> liste {
        texte("id", "id", &StockBatch::id),
        texte("productId", "product_id", &StockBatch::productId),
        texteOptionnel("variantId", "variant_id", &StockBatch::variantId),
        nombre("quantity", "quantity", &StockBatch::quantity),
        instantTelQuel("expiryDate", "expiry_date", &StockBatch::expiryDate),
        drapeau("expired", "expired", &StockBatch::expired, false, Drapeau::un),
        drapeau("expiringSoon", "expiring_soon", &StockBatch::expiringSoon, false, Drapeau::un),
        nombreOptionnel("unitCost", "unit_cost", &StockBatch::unitCost),
        texteOptionnel("currency", "currency", &StockBatch::currency),
        instant("receivedAt", "received_at", &StockBatch::receivedAt),
    };
    return liste;
}

} // namespace

StockBatch StockBatch::fromJson(const QJsonObject& json)
{
    return champs_declares::depuisJson(json, champsDuLot());
}

StockBatch StockBatch::fromRow(const QVariantMap& row)
{
    return champs_declares::depuisLigne(row, champsDuLot());
}

QVariantMap StockBatch::toRow(const QString& shopId) const
{
    QVariantMap row = champs_declares::versLigne(*this, champsDuLot());
    // The shop is not a member of the batch, so the caller supplies it for writing, and reading a
    // row back does not return it.
    row.insert(QStringLiteral("shop_id"), shopId);
    return row;
}

std::optional<int> StockBatch::daysUntilExpiry(const Clock& clock) const
{
    if (!expiryDate)
        return std::nullopt;
    // Counted in calendar days, so a change to or from summer time never shortens the count by one.
    const QDate aujourdhui = clock.now().toLocalTime().date();
    // Only the dates count, not the hours: from 23:00 on the 3rd to 01:00 on the 4th is 1 day.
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
    // Exactly one batch has an expiry date here, and that one goes first.
    if (a.expiryDate || b.expiryDate)
        return a.expiryDate.has_value();
    // Without expiry dates the earlier reception decides; equal receptions give false both ways,
    // as sorting requires.
    return a.receivedAt < b.receivedAt;
}
