#pragma once

#include "core/validation/champs_json.h"
#include "features/sales/domain/sale_payment.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One item of a recorded sale, as the server priced it.
struct SaleLineItem
{
    QString productId;
    std::optional<QString> variantId;
    std::optional<QString> partId;
    double quantity = 0;
    double unitPrice = 0;
    std::optional<QString> productName;
    std::optional<QString> category;
    std::optional<QString> variantLabel;
    QStringList serialNumbers;

    static SaleLineItem fromJson(const QJsonObject& json);
};

struct CreditRepayment
{
    QString method;
    double amount = 0;
    QDateTime recordedAt;

    static CreditRepayment fromJson(const QJsonObject& json);
};

// How a return is settled: money back, set against what is owed, or other goods.
enum class ReturnOutcome { refund, credit, exchange };

// "CREDIT" and "EXCHANGE" read as such, any other text as a refund.
ReturnOutcome returnOutcomeFromWire(const QString& text);
QString returnOutcomeWire(ReturnOutcome outcome);

// The quantity of one item brought back; written in the body of a return.
struct ReturnedItem
{
    QString productId;
    std::optional<QString> variantId;
    std::optional<QString> partId;
    double quantity = 0;
    bool damaged = false;

    static ReturnedItem fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

struct SaleReturn
{
    ReturnOutcome outcome = ReturnOutcome::refund;
    double amount = 0;
    std::optional<QString> note;
    QDateTime recordedAt;
    QList<ReturnedItem> items;

    static SaleReturn fromJson(const QJsonObject& json);
};

// A recorded sale as the server answers it; the device never writes one.
struct Sale
{
    static constexpr qint64 lateAfterSeconds = 300;

    QString id;
    QString shopId;
    double subtotal = 0;
    QString discountType = QStringLiteral("NONE");
    double discountValue = 0;
    double discountAmount = 0;
    QList<SalePayment> payments;
    double totalAmount = 0;
    QString currency;
    QList<SaleLineItem> items;
    std::optional<QString> customerId;
    std::optional<QString> customerName;
    std::optional<QString> customerPhone;
    std::optional<QDateTime> dueDate;
    double creditAmount = 0;
    double amountDue = 0;
    bool settled = true;
    bool overdue = false;
    bool creditLimitExceeded = false;
    QList<CreditRepayment> creditRepayments;
    std::optional<double> netTotalAmount;
    std::optional<double> priceAdjustment;
    QList<SaleReturn> returns;
    std::optional<QString> documentNumber;
    bool cancelled = false;
    bool cancellable = false;
    bool returnable = false;
    QDateTime createdAt;
    std::optional<QDateTime> receivedAt;
    std::optional<QString> createdByUserEmail;
    std::optional<QString> cancelledByUserEmail;
    std::optional<double> cashReceived;
    std::optional<double> changeGiven;

    // Throws for a missing required key, a value of another type or an instant that does not parse.
    static Sale fromJson(const QJsonObject& json);

    // The server received it more than 300 seconds after it was made.
    bool wasSyncedLate() const;
};
