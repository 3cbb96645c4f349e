#pragma once

#include "core/sync/declared_payload.h"

#include <QJsonObject>
#include <QString>
#include <optional>

// A contribution to or a withdrawal from a savings institution, or the balance already placed there when the
// shop starts following it.
struct SavingsEntryPayload
{
    QString clientEntryId;
    QString direction; // the server's code
    QString institution;
    double amount = 0;
    std::optional<QString> note;
    bool fromTill = true; // true when absent
    bool openingBalance = false; // left out when false

    static SavingsEntryPayload fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

inline constexpr DeclaredPayload<SavingsEntryPayload> savingsEntryPayload("SAVINGS_ENTRY_RECORDED");
