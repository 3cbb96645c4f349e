#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

// A part of a composed product, sold on its own or counted into the product's complete units.
struct ProductPart
{
    QString id;
    QString productId;
    QString name;
    double salePrice = 0;
    double quantityPerUnit = 1;
    std::optional<QString> barcode;
    double currentStock = 0;
    bool active = true;

    static ProductPart fromJson(const QJsonObject& json);
    static ProductPart fromRow(const QVariantMap& row);
    QVariantMap toRow(const QString& shopId) const;
    bool operator==(const ProductPart&) const = default;
};

// The complete units the parts make up: the fewest whole units of any part; 0 with no parts or an inactive one.
double completeStockFromParts(const QList<ProductPart>& parts);
