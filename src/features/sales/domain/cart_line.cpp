#include "features/sales/domain/cart_line.h"

#include "core/errors/app_errors.h"
#include "core/validation/record_fields.h"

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
    using namespace champs;
    CartLine line;
    line.productId = texte(json, QStringLiteral("productId"));
    line.productName = texte(json, QStringLiteral("productName"));
    line.unitPrice = nombre(json, QStringLiteral("unitPrice"));
    line.currency = texte(json, QStringLiteral("currency"));
    line.quantity = nombre(json, QStringLiteral("quantity"));
    line.category = texteOptionnel(json, QStringLiteral("category"));
    line.wholesaleUnitPrice = nombreOptionnel(json, QStringLiteral("wholesaleUnitPrice"));
    line.wholesaleMinQuantity = nombreOptionnel(json, QStringLiteral("wholesaleMinQuantity"));
    const QJsonValue serials = json.value(QStringLiteral("serialNumbers"));
    if (!serials.isUndefined() && !serials.isNull()) {
        if (!serials.isArray())
            throw ArgumentError(QStringLiteral("serialNumbers : liste attendue."));
        for (const QJsonValue& serial : serials.toArray()) {
            if (!serial.isString())
                throw ArgumentError(QStringLiteral("serialNumbers : texte attendu."));
            line.serialNumbers.append(serial.toString());
        }
    }
    line.variantId = texteOptionnel(json, QStringLiteral("variantId"));
    line.variantLabel = texteOptionnel(json, QStringLiteral("variantLabel"));
    line.partId = texteOptionnel(json, QStringLiteral("partId"));
    line.partLabel = texteOptionnel(json, QStringLiteral("partLabel"));
    line.freePrice = drapeau(json, QStringLiteral("freePrice"), false);
    line.forfaitId = texteOptionnel(json, QStringLiteral("forfaitId"));
    return line;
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
