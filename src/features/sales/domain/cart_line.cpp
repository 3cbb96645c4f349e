#include "features/sales/domain/cart_line.h"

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

const QList<QPair<QString, QString>>& paymentMethodLabels()
{
    static const QList<QPair<QString, QString>> labels {
        { QStringLiteral("CASH"), QStringLiteral("Espèces") },
        { QStringLiteral("MOBILE_MONEY"), QStringLiteral("Mobile Money") },
        { QStringLiteral("ORANGE_MONEY"), QStringLiteral("Orange Money") },
        { QStringLiteral("CARD"), QStringLiteral("Carte bancaire") },
        { QStringLiteral("CREDIT"), QStringLiteral("Crédit") },
        { QStringLiteral("LAYAWAY"), QStringLiteral("Déjà versé (épargne)") },
    };
    return labels;
}

QString paymentMethodLabel(const QString& method)
{
    for (const auto& entry : paymentMethodLabels())
        if (entry.first == method)
            return entry.second;
    return method;
}
