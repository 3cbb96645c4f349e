#include "features/supplier/domain/supplier_order.h"

#include "core/local_db/local_time_text.h"
#include "core/validation/record_fields.h"
#include "features/supplier/domain/supplier_json.h"

#include <algorithm>

using namespace champs;

namespace {

QJsonValue ouNulJson(const std::optional<double>& value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue ouNulJson(const std::optional<QString>& value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

} // namespace

double SupplierOrderLine::resteARecevoir() const
{
    return std::max(0.0, quantity - receivedQuantity);
}

bool SupplierOrderLine::isSettled() const
{
    return resteARecevoir() == 0;
}

SupplierOrderLine SupplierOrderLine::fromJson(const QJsonObject& json)
{
    SupplierOrderLine line;
    line.productId = texte(json, QStringLiteral("productId"));
    line.productName = texte(json, QStringLiteral("productName"));
    line.quantity = nombre(json, QStringLiteral("quantity"));
    line.unitCost = nombreOptionnel(json, QStringLiteral("unitCost"));
    line.unitCostCurrency = texteOptionnel(json, QStringLiteral("unitCostCurrency"));
    line.receivedQuantity = nombreOu(json, QStringLiteral("receivedQuantity"), 0);
    line.damagedQuantity = nombreOu(json, QStringLiteral("damagedQuantity"), 0);
    return line;
}

QJsonObject SupplierOrderLine::toJson() const
{
    return {
        { QStringLiteral("productId"), productId },
        { QStringLiteral("productName"), productName },
        { QStringLiteral("quantity"), quantity },
        { QStringLiteral("unitCost"), ouNulJson(unitCost) },
        { QStringLiteral("unitCostCurrency"), ouNulJson(unitCostCurrency) },
        { QStringLiteral("receivedQuantity"), receivedQuantity },
        { QStringLiteral("damagedQuantity"), damagedQuantity },
    };
}

QJsonObject SupplierOrderLineInput::toJson() const
{
    QJsonObject json { { QStringLiteral("productId"), productId }, { QStringLiteral("quantity"), quantity } };
    if (unitCost)
        json.insert(QStringLiteral("unitCost"), *unitCost);
    return json;
}

SupplierOrderLine SupplierOrderLineInput::enLigne() const
{
    return { productId, productName, quantity, unitCost, unitCostCurrency, 0, 0 };
}

SupplierOrder SupplierOrder::copyWith(const QString& newStatus, std::optional<QList<SupplierOrderLine>> newLines) const
{
    SupplierOrder copy = *this;
    copy.status = newStatus;
    if (newLines)
        copy.lines = std::move(*newLines);
    return copy;
}

SupplierOrder SupplierOrder::fromJson(const QJsonObject& json)
{
    SupplierOrder order;
    order.id = texte(json, QStringLiteral("id"));
    order.clientOrderId = texteOu(json, QStringLiteral("clientOrderId"), *order.id);
    order.documentNumber = texteOptionnel(json, QStringLiteral("documentNumber"));
    order.shopId = texte(json, QStringLiteral("shopId"));
    order.supplierId = texte(json, QStringLiteral("supplierId"));
    order.lines = supplier_json::liste<SupplierOrderLine>(json, QStringLiteral("lines"), &SupplierOrderLine::fromJson);
    order.note = texteOptionnel(json, QStringLiteral("note"));
    order.status = texte(json, QStringLiteral("status"));
    order.createdAt = instant(json, QStringLiteral("createdAt")).toLocalTime();
    order.orderedTotal = nombreOptionnel(json, QStringLiteral("orderedTotal"));
    order.orderedTotalCurrency = texteOptionnel(json, QStringLiteral("orderedTotalCurrency"));
    order.orderedTotalIsPartial = drapeau(json, QStringLiteral("orderedTotalIsPartial"), false);
    order.invoicedTotal = nombreOptionnel(json, QStringLiteral("invoicedTotal"));
    order.invoicedTotalCurrency = texteOptionnel(json, QStringLiteral("invoicedTotalCurrency"));
    return order;
}

SupplierOrder SupplierOrder::fromRow(const SqlRow& row)
{
    SupplierOrder order;
    order.id = texteOptionnel(row, QStringLiteral("id"));
    order.clientOrderId = texte(row, QStringLiteral("client_order_id"));
    order.documentNumber = texteOptionnel(row, QStringLiteral("document_number"));
    order.shopId = texte(row, QStringLiteral("shop_id"));
    order.supplierId = texte(row, QStringLiteral("supplier_id"));
    const QString lines = QStringLiteral("lines");
    order.lines = supplier_json::liste<SupplierOrderLine>(
        supplier_json::enveloppe(row.value(QStringLiteral("lines_json")), lines), lines, &SupplierOrderLine::fromJson);
    order.note = texteOptionnel(row, QStringLiteral("note"));
    order.status = texte(row, QStringLiteral("status"));
    order.createdAt = instant(row, QStringLiteral("created_at"));
    order.orderedTotal = nombreOptionnel(row, QStringLiteral("ordered_total"));
    order.orderedTotalCurrency = texteOptionnel(row, QStringLiteral("ordered_total_currency"));
    order.orderedTotalIsPartial = drapeauNonNul(row, QStringLiteral("ordered_total_is_partial"), false);
    order.invoicedTotal = nombreOptionnel(row, QStringLiteral("invoiced_total"));
    order.invoicedTotalCurrency = texteOptionnel(row, QStringLiteral("invoiced_total_currency"));
    return order;
}

SqlRow SupplierOrder::toRow() const
{
    return {
        { QStringLiteral("client_order_id"), clientOrderId },
        { QStringLiteral("id"), ouNul(id) },
        { QStringLiteral("document_number"), ouNul(documentNumber) },
        { QStringLiteral("shop_id"), shopId },
        { QStringLiteral("supplier_id"), supplierId },
        { QStringLiteral("lines_json"), supplier_json::texteDe(lines) },
        { QStringLiteral("note"), ouNul(note) },
        { QStringLiteral("status"), status },
        { QStringLiteral("created_at"), localIsoText(createdAt) },
        { QStringLiteral("ordered_total"), ouNul(orderedTotal) },
        { QStringLiteral("ordered_total_currency"), ouNul(orderedTotalCurrency) },
        { QStringLiteral("ordered_total_is_partial"), enDrapeau(orderedTotalIsPartial) },
        { QStringLiteral("invoiced_total"), ouNul(invoicedTotal) },
        { QStringLiteral("invoiced_total_currency"), ouNul(invoicedTotalCurrency) },
    };
}
