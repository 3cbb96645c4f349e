#pragma once

#include "core/local_db/sql_executor.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// One payment of a supplier invoice.
struct SupplierPayment
{
    QString method; // "CASH", "CASH_OUTSIDE_REGISTER", "MOBILE_MONEY", "ORANGE_MONEY", "CARD", "BANK_TRANSFER"
    double amount = 0;
    QString currency;
    QDateTime recordedAt;

    static SupplierPayment fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const SupplierPayment&) const = default;
};

// An invoice of a supplier and the payments made on it.
struct SupplierInvoice
{
    std::optional<QString> id;
    QString clientInvoiceId;
    std::optional<QString> documentNumber;
    QString shopId;
    QString supplierId;
    std::optional<QString> orderId;
    double amount = 0;
    QString currency;
    double amountPaid = 0;
    double amountDue = 0;
    bool settled = false;
    bool cancelled = false;
    // Read as written: a bare day is local midnight of that day.
    std::optional<QDateTime> dueDate;
    std::optional<QDateTime> settledAt;
    QList<SupplierPayment> payments;
    QDateTime createdAt;

    QString reference() const { return id.value_or(clientInvoiceId); }

    struct Changes
    {
        std::optional<double> amountPaid;
        std::optional<double> amountDue;
        std::optional<bool> settled;
        std::optional<bool> cancelled;
        std::optional<QList<SupplierPayment>> payments;
    };
    // Every given value replaces its field; the others, `settledAt` included, stay.
    SupplierInvoice copyWith(const Changes& changes) const;

    static SupplierInvoice fromJson(const QJsonObject& json);
    static SupplierInvoice fromRow(const SqlRow& row);
    SqlRow toRow() const;
    bool operator==(const SupplierInvoice&) const = default;
};
