#pragma once

#include <QJsonObject>
#include <QString>

// A shelf ("rayon") of a shop, under which its products are filed.
struct ShopCategory
{
    QString id;
    QString shopId;
    QString name;
    int sortOrder = 0;

    // All four keys are required; throws ArgumentError otherwise.
    static ShopCategory fromJson(const QJsonObject& json);
    bool operator==(const ShopCategory&) const = default;
};
