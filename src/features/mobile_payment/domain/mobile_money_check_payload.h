#pragma once

#include "core/sync/declared_payload.h"

#include <QJsonObject>
#include <QString>
#include <optional>

// A mobile-money sale marked received or not received on the day's check.
struct MobileMoneyCheckPayload
{
    QString saleId;
    QString date; // the day checked, "yyyy-MM-dd"
    QString status; // the server's code
    std::optional<QString> note;

    static MobileMoneyCheckPayload fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

inline constexpr DeclaredPayload<MobileMoneyCheckPayload> mobileMoneyCheckPayload("MOBILE_MONEY_CHECK_MARKED");
