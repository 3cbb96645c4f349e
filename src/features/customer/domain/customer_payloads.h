#pragma once

#include "core/sync/declared_payload.h"

#include <QJsonObject>
#include <QString>
#include <optional>

// A customer made on this device, queued as the server takes it: every field of the form, null when empty. The
// forms hand these fields over for a creation or a change (its id then empty).
struct CustomerCreatedPayload
{
    QString id;
    QString name;
    QString phone;
    std::optional<double> creditLimit;
    std::optional<QString> nickname;
    std::optional<QString> secondaryPhone;
    std::optional<QString> addressLandmark;
    std::optional<QString> notes;
    std::optional<QString> type;
    std::optional<QString> taxId;

    static CustomerCreatedPayload fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    // The form's fields alone, as a change of the customer sends them (an absent one as null).
    QJsonObject formBody() const;
};

// A repayment of credit: of one sale ("SALE", its customer when known) or of the customer's whole balance
// ("GLOBAL").
struct CreditRepaymentPayload
{
    QString kind;
    std::optional<QString> saleId;
    std::optional<QString> customerId;
    QString method;
    double amount = 0;
    std::optional<QString> clientOperationId;

    bool ofASale() const { return kind == QLatin1String("SALE"); }
    static CreditRepaymentPayload fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

// A reminder sent to a customer, by one channel, about a sale or the whole balance.
struct CustomerReminderPayload
{
    QString customerId;
    QString channel;
    std::optional<QString> occurredAt; // UTC ISO-8601
    std::optional<QString> saleId;

    static CustomerReminderPayload fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    // What the server takes at the customer's own address: all but the customer.
    QJsonObject sentBody() const;
};

inline constexpr DeclaredPayload<CustomerCreatedPayload> customerCreatedPayload("CUSTOMER_CREATED");
inline constexpr DeclaredPayload<CreditRepaymentPayload> creditRepaymentPayload("CREDIT_REPAYMENT_RECORDED");
inline constexpr DeclaredPayload<CustomerReminderPayload> customerReminderPayload("CUSTOMER_REMINDER_RECORDED");
