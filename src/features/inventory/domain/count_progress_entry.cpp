/*
 * Reads a saved count from a database row and tells whether it differs from the system stock.
 */
#include "features/inventory/domain/count_progress_entry.h"

#include "core/validation/champs_declares.h"

#include <cmath>

bool CountProgressEntry::hasDiscrepancy() const
{
    // The tolerance absorbs rounding in doubles: 0.1 + 0.2 against 0.3 is no discrepancy, 2.5
    // against 2 is.
    return std::abs(countedQuantity - systemQuantity) > 0.000001;
}

CountProgressEntry CountProgressEntry::fromRow(const QVariantMap& row)
{
    using namespace champs_declares;
    using R = CountProgressEntry;
    static const QList<Champ<R>> champs { texte("productId", "product_id", &R::productId),
        nombre("systemQuantity", "system_quantity", &R::systemQuantity),
        nombre("countedQuantity", "counted_quantity", &R::countedQuantity) };
    return depuisLigne(row, champs);
}
