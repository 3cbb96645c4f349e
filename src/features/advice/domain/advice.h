#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// A shop's advice as the server computes it. Its trend records share names with the dashboard's, so they
// live in this namespace.
namespace conseils {

struct LowStockAlert
{
    QString productId, productName;
    double currentStock = 0, minStock = 0;
    static LowStockAlert fromJson(const QJsonObject& json);
};

struct ExpiringSoonAlert
{
    QString productId, productName;
    QDateTime expiryDate;
    static ExpiringSoonAlert fromJson(const QJsonObject& json);
};

struct SoonOutOfStockAlert
{
    QString productId, productName;
    double currentStock = 0, soldPerDay = 0, daysOfStockLeft = 0;
    static SoonOutOfStockAlert fromJson(const QJsonObject& json);
};

struct DormantProduct
{
    QString productId, productName;
    double currentStock = 0;
    std::optional<QDateTime> lastSaleDate; // none: never sold since it was added
    int daysIdle = 0;
    std::optional<double> immobilizedValue; // none: no purchase price
    static DormantProduct fromJson(const QJsonObject& json);
};

struct DebtReminder
{
    QString saleId, customerId, customerName, customerPhone;
    double amountDue = 0;
    QDateTime dueDate;
    static DebtReminder fromJson(const QJsonObject& json);
};

struct OverdueSupplierInvoice
{
    QString invoiceId;
    std::optional<QString> supplierName, supplierPhone;
    double amountDue = 0;
    QDateTime dueDate;
    static OverdueSupplierInvoice fromJson(const QJsonObject& json);
};

struct TrendPoint
{
    double currentRevenue = 0;
    std::optional<double> changePercent; // none: nothing to compare with
    QString direction; // "UP", "DOWN", anything else is flat
    static TrendPoint fromJson(const QJsonObject& json);
};

struct SalesTrend
{
    TrendPoint month, week;
    static SalesTrend fromJson(const QJsonObject& json);
};

struct Advice
{
    QString currency;
    QList<LowStockAlert> lowStockAlerts;
    QList<ExpiringSoonAlert> expiringSoonAlerts;
    QList<SoonOutOfStockAlert> soonOutOfStock;
    QList<DormantProduct> dormantProducts;
    QList<DebtReminder> overdueDebts;
    QList<OverdueSupplierInvoice> overdueSupplierInvoices;
    std::optional<SalesTrend> salesTrend;
    std::optional<double> dormantValue;
    bool dormantValueIsPartial = false;
    bool fromLocalProducts = false; // built on the device from its catalogue

    // Refuses the whole bundle (ArgumentError) when a required key is missing or of another type.
    static Advice fromJson(const QJsonObject& json);
};

} // namespace conseils
