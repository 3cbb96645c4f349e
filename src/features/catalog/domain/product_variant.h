#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>
#include <optional>

// A variant of a product that has variant axes, with its own code, price and stock.
struct ProductVariant
{
    QString id;
    QString productId;
    QString axis1Value;
    std::optional<QString> axis2Value;
    double salePrice = 0;
    bool hasOwnPrice = false;
    QString currency;
    std::optional<QString> barcode;
    double currentStock = 0;
    bool active = true;

    static ProductVariant fromJson(const QJsonObject& json);
    static ProductVariant fromRow(const QVariantMap& row);
    QVariantMap toRow(const QString& shopId) const;
    // "Rouge / XL", or the first axis value alone when the second is absent or empty.
    QString label() const;
    bool operator==(const ProductVariant&) const = default;
};

// Moved in memory as bytes, as a product: the shop's variants grow in place.
Q_DECLARE_TYPEINFO(ProductVariant, Q_RELOCATABLE_TYPE);
