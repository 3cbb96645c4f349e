#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

// An expense as the API returns it (list, edit and cancel answers). Instants are held in local time.
struct Expense
{
    QString id;
    QString shopId;
    QString organizationId;
    QString category;
    double amount = 0;
    QString currency;
    std::optional<QString> note;
    std::optional<QString> paymentMethod;
    bool hasReceiptPhoto = false;
    QDateTime recordedAt;
    std::optional<bool> cancelled;
    std::optional<bool> cancellable;
    std::optional<QDateTime> cancelledAt;
    std::optional<QString> cancelledByUserId;
    std::optional<QString> cancelledByUserEmail;
    std::optional<bool> editable;
    std::optional<QDateTime> lastEditedAt;
    std::optional<QString> lastEditedByUserId;
    std::optional<QString> lastEditedByUserEmail;

    // Throws ArgumentError on a missing required key, a wrong type or an unreadable instant.
    static Expense fromJson(const QJsonObject& json);
};

// One line of the money-out history: an expense, a supplier payment or a stock loss.
struct CombinedHistoryEntry
{
    QString type;
    QString id;
    std::optional<QString> category;
    std::optional<QString> lossReason;
    std::optional<QString> supplierName;
    std::optional<QString> paymentMethod;
    std::optional<double> amount; // a loss without an estimated value has none
    QString currency;
    std::optional<QString> note;
    bool hasReceiptPhoto = false;
    QDateTime recordedAt; // local time
    bool cancelled = false;
    bool cancellable = false;
    bool editable = false;

    static CombinedHistoryEntry fromJson(const QJsonObject& json);

    bool isExpense() const { return type == QLatin1String("EXPENSE"); }
    bool isSupplierPayment() const { return type == QLatin1String("SUPPLIER_PAYMENT"); }
    bool isLoss() const { return type == QLatin1String("LOSS"); }
};
