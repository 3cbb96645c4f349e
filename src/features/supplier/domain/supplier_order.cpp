/*
 * Holds the conversions of supplier orders and their lines, and the arithmetic of what is still to
 * be received. An order goes to and from the local table as one row, its lines packed in a single
 * JSON column, while a line is only ever JSON. A line typed in the form becomes either the body
 * sent to the server or a fresh order line.
 */
#include "features/supplier/domain/supplier_order.h"

#include "core/validation/champs_declares.h"
#include "core/validation/record_fields.h"

#include <algorithm>

namespace {

// Only ever JSON, inside its order's lines: the columns are not used.
const QList<champs_declares::Champ<SupplierOrderLine>>& champsDeLaLigneCommandee()
{
    using namespace champs_declares;
    // Both fromJson and toJson follow this table, so a member added to the line needs an entry
    // here to survive a round trip.
    static const QList<Champ<SupplierOrderLine>> liste {
        texte("productId", "", &SupplierOrderLine::productId),
        texte("productName", "", &SupplierOrderLine::productName),
        nombre("quantity", "", &SupplierOrderLine::quantity),
        nombreOptionnel("unitCost", "", &SupplierOrderLine::unitCost),
        texteOptionnel("unitCostCurrency", "", &SupplierOrderLine::unitCostCurrency),
        nombreOu("receivedQuantity", "", &SupplierOrderLine::receivedQuantity, 0),
        nombreOu("damagedQuantity", "", &SupplierOrderLine::damagedQuantity, 0),
    };
    return liste;
}

// Read and written alike from the server and the local table.
const QList<champs_declares::Champ<SupplierOrder>>& champsDeLaCommande()
{
    using namespace champs_declares;
    // The local variable hides the helper of the same name, hence the qualified
    // champs_declares::liste for the lines.
    static const QList<Champ<SupplierOrder>> liste {
        serverId(&SupplierOrder::id),
        deviceId("clientOrderId", "client_order_id", &SupplierOrder::clientOrderId, &SupplierOrder::id),
        texteOptionnel("documentNumber", "document_number", &SupplierOrder::documentNumber),
        texte("shopId", "shop_id", &SupplierOrder::shopId),
        texte("supplierId", "supplier_id", &SupplierOrder::supplierId),
        champs_declares::liste("lines", "lines_json", &SupplierOrder::lines, &SupplierOrderLine::fromJson),
        texteOptionnel("note", "note", &SupplierOrder::note),
        texte("status", "status", &SupplierOrder::status),
        instant("createdAt", "created_at", &SupplierOrder::createdAt),
        nombreOptionnel("orderedTotal", "ordered_total", &SupplierOrder::orderedTotal),
        texteOptionnel("orderedTotalCurrency", "ordered_total_currency", &SupplierOrder::orderedTotalCurrency),
        drapeau("orderedTotalIsPartial", "ordered_total_is_partial", &SupplierOrder::orderedTotalIsPartial, false,
            Drapeau::nonNul),
        nombreOptionnel("invoicedTotal", "invoiced_total", &SupplierOrder::invoicedTotal),
        texteOptionnel("invoicedTotalCurrency", "invoiced_total_currency", &SupplierOrder::invoicedTotalCurrency),
    };
    return liste;
}

} // namespace

// Ordered 10 and received 4 leaves 6; received 12 leaves 0, not -2. Damaged units are not
// subtracted: 10 ordered, 7 received and 3 damaged still leaves 3 expected.
double SupplierOrderLine::resteARecevoir() const
{
    return std::max(0.0, quantity - receivedQuantity);
}

bool SupplierOrderLine::isSettled() const
{
    // The exact comparison holds for a surplus too, since the remainder is cut at exactly 0.
    return resteARecevoir() == 0;
}

SupplierOrderLine SupplierOrderLine::fromJson(const QJsonObject& json)
{
    return champs_declares::depuisJson(json, champsDeLaLigneCommandee());
}

QJsonObject SupplierOrderLine::toJson() const
{
    return champs_declares::versJson(*this, champsDeLaLigneCommandee());
}

QJsonObject SupplierOrderLineInput::toJson() const
{
    QJsonObject json { { QStringLiteral("productId"), productId }, { QStringLiteral("quantity"), quantity } };
    // Without a cost the key is left out, whereas SupplierOrderLine::toJson writes a null.
    if (unitCost)
        json.insert(QStringLiteral("unitCost"), *unitCost);
    return json;
}

SupplierOrderLine SupplierOrderLineInput::enLigne() const
{
    // Filled by position, in the order SupplierOrderLine declares its fields; the two zeros are
    // the received and damaged quantities. Reordering the numeric fields there would still compile
    // and mix up the values.
    return { productId, productName, quantity, unitCost, unitCostCurrency, 0, 0 };
}

// The totals are carried over as they stand, even when new lines are given.
SupplierOrder SupplierOrder::copyWith(const QString& newStatus, std::optional<QList<SupplierOrderLine>> newLines) const
{
    SupplierOrder copy = *this;
    copy.status = newStatus;
    // A given empty list empties the order; only an absent one keeps the lines.
    if (newLines)
        copy.lines = std::move(*newLines);
    return copy;
}

SupplierOrder SupplierOrder::fromJson(const QJsonObject& json)
{
    return champs_declares::depuisJson(json, champsDeLaCommande());
}

SupplierOrder SupplierOrder::fromRow(const SqlRow& row)
{
    return champs_declares::depuisLigne(row, champsDeLaCommande());
}

SqlRow SupplierOrder::toRow() const
{
    return champs_declares::versLigne(*this, champsDeLaCommande());
}
