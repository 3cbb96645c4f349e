#pragma once

#include <QJsonObject>
#include <QString>

// A product the server suggests for a business sector.
struct SuggestedProduct
{
    QString name;
    QString category;
    QString unitCode = QStringLiteral("PIECE");
    bool tracksSerialNumbers = false;
    bool isService = false;

    static SuggestedProduct fromJson(const QJsonObject& json);
    bool operator==(const SuggestedProduct&) const = default;
};
