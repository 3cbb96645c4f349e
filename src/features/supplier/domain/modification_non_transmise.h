#pragma once

#include <QString>
#include <optional>

// The newest change of an order or invoice that the server has not received yet.
struct ModificationNonTransmise
{
    QString geste; // "réception", "versement", ...
    bool dejaTentee = false;
    std::optional<QString> messageServeur; // the server's own refusal, when it gave one
    bool bloquee = false; // refused as invalid too often: sent again only when the user asks

    bool operator==(const ModificationNonTransmise&) const = default;
};
