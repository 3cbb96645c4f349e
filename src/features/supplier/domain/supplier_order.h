#pragma once

#include "core/local_db/sql_executor.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// One product of a supplier order, with what has arrived of it so far (all receptions together).
struct SupplierOrderLine
{
    QString productId;
    QString productName;
    double quantity = 0;
    std::optional<double> unitCost;
    std::optional<QString> unitCostCurrency;
    double receivedQuantity = 0; // entered stock
    double damagedQuantity = 0; // arrived unusable; never enters stock

    // Nothing is left to receive; damaged units do not count.
    bool isSettled() const;
    // What is still expected, never below 0.
    double resteARecevoir() const;

    static SupplierOrderLine fromJson(const QJsonObject& json);
    // All seven keys, null for a missing cost or currency.
    QJsonObject toJson() const;
    bool operator==(const SupplierOrderLine&) const = default;
};

// A line as the order form gives it.
struct SupplierOrderLineInput
{
    QString productId;
    QString productName;
    double quantity = 0;
    std::optional<double> unitCost;
    std::optional<QString> unitCostCurrency;

    // What the server is sent: the product, the quantity and the cost when there is one.
    QJsonObject toJson() const;
    // A new line, nothing received yet.
    SupplierOrderLine enLigne() const;
};

// A purchase order sent to a supplier.
struct SupplierOrder
{
    std::optional<QString> id;
    QString clientOrderId;
    std::optional<QString> documentNumber;
    QString shopId;
    QString supplierId;
    QList<SupplierOrderLine> lines;
    std::optional<QString> note;
    QString status;
    QDateTime createdAt;
    std::optional<double> orderedTotal;
    std::optional<QString> orderedTotalCurrency;
    bool orderedTotalIsPartial = false;
    std::optional<double> invoicedTotal;
    std::optional<QString> invoicedTotalCurrency;

    static inline const QString brouillon = QStringLiteral("DRAFT");
    static inline const QString envoyee = QStringLiteral("SENT");
    static inline const QString partiellementRecue = QStringLiteral("PARTIALLY_RECEIVED");
    static inline const QString recue = QStringLiteral("RECEIVED");
    static inline const QString cloturee = QStringLiteral("CLOSED");
    static inline const QString annulee = QStringLiteral("CANCELLED");

    QString reference() const { return id.value_or(clientOrderId); }
    SupplierOrder copyWith(const QString& newStatus, std::optional<QList<SupplierOrderLine>> newLines = {}) const;

    static SupplierOrder fromJson(const QJsonObject& json);
    static SupplierOrder fromRow(const SqlRow& row);
    SqlRow toRow() const;
    bool operator==(const SupplierOrder&) const = default;
};
