#include "features/sales/domain/cart_line.h"

#include "features/sales/domain/sale.h"

#include <QJsonArray>

double CartLine::effectiveUnitPrice() const
{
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
    const QChar bar = QLatin1Char('|');
    return productId + bar + variantId.value_or(QString()) + bar + partId.value_or(QString()) + bar
        + forfaitId.value_or(QString());
}

CartLine CartLine::copyWith(std::optional<double> newQuantity, std::optional<QStringList> newSerialNumbers,
    std::optional<double> newUnitPrice) const
{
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

QJsonObject CartLine::toJson() const
{
    QJsonObject json { { QStringLiteral("productId"), productId }, { QStringLiteral("productName"), productName },
        { QStringLiteral("unitPrice"), unitPrice }, { QStringLiteral("currency"), currency },
        { QStringLiteral("quantity"), quantity } };
    const auto put = [&json](const QString& key, const auto& value) {
        if (value)
            json.insert(key, *value);
    };
    put(QStringLiteral("category"), category);
    put(QStringLiteral("wholesaleUnitPrice"), wholesaleUnitPrice);
    put(QStringLiteral("wholesaleMinQuantity"), wholesaleMinQuantity);
    if (!serialNumbers.isEmpty())
        json.insert(QStringLiteral("serialNumbers"), QJsonArray::fromStringList(serialNumbers));
    put(QStringLiteral("variantId"), variantId);
    put(QStringLiteral("variantLabel"), variantLabel);
    put(QStringLiteral("partId"), partId);
    put(QStringLiteral("partLabel"), partLabel);
    if (freePrice)
        json.insert(QStringLiteral("freePrice"), true);
    put(QStringLiteral("forfaitId"), forfaitId);
    return json;
}

CartLine CartLine::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = CartLine;
    static const QList<Champ<R>> champs { requis("productId", &R::productId), requis("productName", &R::productName),
        requis("unitPrice", &R::unitPrice), requis("currency", &R::currency), requis("quantity", &R::quantity),
        champ("category", &R::category), champ("wholesaleUnitPrice", &R::wholesaleUnitPrice),
        champ("wholesaleMinQuantity", &R::wholesaleMinQuantity),
        luPar("serialNumbers", &R::serialNumbers, textsFromJson), champ("variantId", &R::variantId),
        champ("variantLabel", &R::variantLabel), champ("partId", &R::partId), champ("partLabel", &R::partLabel),
        champ("freePrice", &R::freePrice), champ("forfaitId", &R::forfaitId) };
    return lire(json, champs);
}

QList<CartLineGroup> groupCartLinesByCategory(const QList<CartLine>& lines)
{
    QList<CartLineGroup> groups;
    for (const CartLine& line : lines) {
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
