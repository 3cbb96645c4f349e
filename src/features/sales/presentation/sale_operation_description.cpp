/*
 * Registers two readers of an unsent sale's payload under the sale operation type: one lists the
 * product ids, the other writes the detail line from the names known for such ids.
 */
#include "features/sales/presentation/sale_operation_description.h"

#include "core/validation/champs_json.h"
#include "features/sales/domain/sale_payload.h"

// A payload that cannot be read has no line: the screen still lists it, by its label.
namespace {

std::optional<QString> detailOfSale(const QJsonObject& payload, const NomsDesProduits& noms)
{
    const std::optional<SalePayload> sale = champs_json::readPastDamage(salePayload, payload);
    if (!sale || sale->items.isEmpty())
        return std::nullopt;
    QStringList names;
    for (const SalePayloadItem& item : sale->items) {
        const std::optional<QString> name = knownProductName(item.productId, noms);
        if (name && !names.contains(*name))
            names.append(*name);
    }
    // Without a single known name the text falls back to the number of lines.
    const qsizetype lines = sale->items.size();
    if (names.isEmpty())
        return lines == 1 ? QStringLiteral("1 article") : QString::number(lines) + QStringLiteral(" articles");
    if (names.size() <= 2)
        return names.join(QStringLiteral(", "));
    // Counts distinct known names beyond the two written, not lines: A, B, C, D give "A, B et 2
    // autres".
    const qsizetype others = names.size() - 2;
    return names.mid(0, 2).join(QStringLiteral(", ")) + QStringLiteral(" et ") + QString::number(others)
        + (others == 1 ? QStringLiteral(" autre") : QStringLiteral(" autres"));
}

// One id per line, repeats included; an unreadable payload gives an empty list.
QStringList productsOfSale(const QJsonObject& payload)
{
    QStringList ids;
    if (const std::optional<SalePayload> sale = champs_json::readPastDamage(salePayload, payload))
        for (const SalePayloadItem& item : sale->items)
            ids.append(item.productId);
    return ids;
}

} // namespace

void describeSales(DescriptionsDOperations& descriptions)
{
    descriptions.describe(salePayload.operationType(), detailOfSale, productsOfSale);
}
