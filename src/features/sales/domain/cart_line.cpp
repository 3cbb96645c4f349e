/*
 * Prices, names and identifies a cart line, turns it to and from the JSON of a held cart, and
 * groups lines by category. No change touches the line it is called on: withAdditionalSerialNumber
 * goes through copyWith, which hands back an altered copy. Writing and reading share one field
 * list, so a key changed there changes for both directions at once.
 */
#include "features/sales/domain/cart_line.h"

#include "features/sales/domain/sale.h"

double CartLine::effectiveUnitPrice() const
{
    // The minimum is inclusive and the wholesale price covers the whole line: at 500 each, or 450
    // from 10 units, 9 units come to 4500 and 10 also to 4500. If either wholesale term is
    // missing, the retail price applies.
    if (wholesaleUnitPrice && wholesaleMinQuantity && quantity >= *wholesaleMinQuantity)
        return *wholesaleUnitPrice;
    return unitPrice;
}

QString CartLine::displayName() const
{
    if (variantLabel)
        return productName + QStringLiteral(" — ") + *variantLabel;
    if (partLabel)
        return productName + QStringLiteral(" — ") + *partLabel;
    return productName;
}

QString CartLine::identity() const
{
    // The bars stay when a value is absent, so a part "a" of product "p" gives "p||a|" while a
    // variant "a" gives "p|a||".
    const QChar bar = QLatin1Char('|');
    return productId + bar + variantId.value_or(QString()) + bar + partId.value_or(QString()) + bar
        + forfaitId.value_or(QString());
}

CartLine CartLine::copyWith(std::optional<double> newQuantity, std::optional<QStringList> newSerialNumbers,
    std::optional<double> newUnitPrice) const
{
    // An argument left out keeps the current value, whereas an empty serial list passed explicitly
    // empties the copy's list.
    CartLine copy = *this;
    if (newQuantity)
        copy.quantity = *newQuantity;
    if (newSerialNumbers)
        copy.serialNumbers = *newSerialNumbers;
    if (newUnitPrice)
        copy.unitPrice = *newUnitPrice;
    return copy;
}

CartLine CartLine::withAdditionalSerialNumber(const QString& serialNumber) const
{
    return copyWith(quantity + 1, serialNumbers + QStringList { serialNumber });
}

namespace {

// A held line writes only what it holds: no key for an absent value, an empty list or a fixed price.
const QList<champs_json::Champ<CartLine>>& fieldsOfAHeldLine()
{
    using namespace champs_json;
    using R = CartLine;
    static const QList<Champ<R>> fields { requis("productId", &R::productId), requis("productName", &R::productName),
        requis("unitPrice", &R::unitPrice), requis("currency", &R::currency), requis("quantity", &R::quantity),
        omisSiAbsent("category", &R::category), omisSiAbsent("wholesaleUnitPrice", &R::wholesaleUnitPrice),
        omisSiAbsent("wholesaleMinQuantity", &R::wholesaleMinQuantity),
        omisSiVide(champ("serialNumbers", &R::serialNumbers), &R::serialNumbers),
        omisSiAbsent("variantId", &R::variantId), omisSiAbsent("variantLabel", &R::variantLabel),
        omisSiAbsent("partId", &R::partId), omisSiAbsent("partLabel", &R::partLabel),
        omisSiVide(champ("freePrice", &R::freePrice), &R::freePrice), omisSiAbsent("forfaitId", &R::forfaitId) };
    return fields;
}

} // namespace

QJsonObject CartLine::toJson() const
{
    return champs_json::ecrire(*this, fieldsOfAHeldLine());
}

CartLine CartLine::fromJson(const QJsonObject& json)
{
    return champs_json::lire(json, fieldsOfAHeldLine());
}

QList<CartLineGroup> groupCartLinesByCategory(const QList<CartLine>& lines)
{
    QList<CartLineGroup> groups;
    for (const CartLine& line : lines) {
        // Trimming only serves to spot a blank name; the group keeps the category as written.
        // Lines in "Boissons", none and "Boissons" give two groups: "Boissons" with two lines,
        // then "Autres".
        const bool blank = !line.category || line.category->trimmed().isEmpty();
        const QString category = blank ? QStringLiteral("Autres") : *line.category;
        auto it
            = std::find_if(groups.begin(), groups.end(), [&](const CartLineGroup& g) { return g.first == category; });
        if (it == groups.end())
            groups.append({ category, { line } });
        else
            it->second.append(line);
    }
    return groups;
}
