#pragma once

#include "core/sync/declared_payload.h"

#include <QJsonObject>
#include <QString>
#include <optional>

// What a queued opening and closing of the till hold; posted as they are.
struct CashSessionOpenedPayload
{
    QString clientSessionId;
    double openingFloat = 0;
    QString openedAt; // UTC ISO-8601

    static CashSessionOpenedPayload fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

struct CashSessionClosedPayload
{
    QString clientSessionId;
    double countedCash = 0;
    QString closedAt; // UTC ISO-8601
    std::optional<QString> closingNote;

    static CashSessionClosedPayload fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

inline constexpr DeclaredPayload<CashSessionOpenedPayload> cashSessionOpenedPayload("CASH_SESSION_OPENED");
inline constexpr DeclaredPayload<CashSessionClosedPayload> cashSessionClosedPayload("CASH_SESSION_CLOSED");

// A queued layaway instalment.
struct LayawayPaymentPayload
{
    QString layawayId;
    QString paymentId;
    QString method;
    double amount = 0;

    static LayawayPaymentPayload fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    // What the server takes at the layaway's own address: all but the layaway.
    QJsonObject sentBody() const;
};

inline constexpr DeclaredPayload<LayawayPaymentPayload> layawayPaymentPayload("LAYAWAY_PAYMENT_RECORDED");
