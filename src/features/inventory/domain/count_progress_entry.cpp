#include "features/inventory/domain/count_progress_entry.h"

#include "core/validation/record_fields.h"

#include <cmath>

bool CountProgressEntry::hasDiscrepancy() const
{
    return std::abs(countedQuantity - systemQuantity) > 0.000001;
}

CountProgressEntry CountProgressEntry::fromRow(const QVariantMap& row)
{
    CountProgressEntry entry;
    entry.productId = champs::texte(row, QStringLiteral("product_id"));
    entry.systemQuantity = champs::nombre(row, QStringLiteral("system_quantity"));
    entry.countedQuantity = champs::nombre(row, QStringLiteral("counted_quantity"));
    return entry;
}
