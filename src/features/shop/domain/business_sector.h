#pragma once

#include <QJsonObject>
#include <QString>

// A business sector offered at sign-up and shop creation: its code and its French name.
struct BusinessSector
{
    QString code;
    QString label;

    static BusinessSector fromJson(const QJsonObject& json);
    bool operator==(const BusinessSector&) const = default;
};
