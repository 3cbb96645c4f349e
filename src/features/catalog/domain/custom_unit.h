#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// A unit of measure the organisation created; its identifier is the unit code its products carry.
struct CustomUnit
{
    QString id;
    QString name;
    bool decimalQuantity = false;
    bool requiresPackagingSize = false;
    std::optional<QString> packagingSizeLabel;
    std::optional<QString> retailUnitLabel;

    static CustomUnit fromJson(const QJsonObject& json);
    bool operator==(const CustomUnit&) const = default;
};
