#pragma once

#include "features/dashboard/domain/bilan_action.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The monthly statement of one shop, as the server established it. Every field bears its JSON key. Counts
// are whole numbers (truncated toward zero), amounts are kept as they came, fractions (0.25 for 25 %) are
// none when the server had no value. A statement never changes once decoded.

struct AmountByKey
{
    QString key;
    double amount = 0;

    static QList<AmountByKey> listFromJson(const QJsonValue& json);
    static AmountByKey fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const AmountByKey&) const = default;
};

struct StatementProductLine
{
    QString productName;
    double quantity = 0;
    QString unitLabel;
    double amount = 0;

    static QList<StatementProductLine> listFromJson(const QJsonValue& json);
    static StatementProductLine fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const StatementProductLine&) const = default;
};

struct StatementUnitQuantity
{
    QString unitLabel;
    double quantity = 0;

    static QList<StatementUnitQuantity> listFromJson(const QJsonValue& json);
    static StatementUnitQuantity fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const StatementUnitQuantity&) const = default;
};

struct StatementSellerLine
{
    QString sellerName = QStringLiteral("Non attribué");
    qint64 salesCount = 0;
    double revenue = 0;
    double returned = 0;
    double net = 0;
    std::optional<double> share;
    std::optional<double> margin;

    static QList<StatementSellerLine> listFromJson(const QJsonValue& json);
    static StatementSellerLine fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const StatementSellerLine&) const = default;
};

struct StatementCustomerToChase
{
    std::optional<QString> customerName;
    double amountDue = 0;
    std::optional<QString> oldestDueDate;
    qint64 daysLate = 0;
    qint64 salesCount = 0;

    static QList<StatementCustomerToChase> listFromJson(const QJsonValue& json);
    static StatementCustomerToChase fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const StatementCustomerToChase&) const = default;
};

struct StatementSupplierLine
{
    std::optional<QString> supplierName;
    double outstanding = 0;
    double overdue = 0;
    std::optional<QString> oldestDueDate;
    qint64 invoiceCount = 0;

    static StatementSupplierLine fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const StatementSupplierLine&) const = default;
};

struct StatementSuppliers
{
    double purchased = 0;
    double paid = 0;
    double outstanding = 0;
    double overdue = 0;
    qint64 overdueSuppliers = 0;
    qint64 supplierCount = 0;
    QList<StatementSupplierLine> debts;

    static StatementSuppliers fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const StatementSuppliers&) const = default;
};

struct StatementExpiringLine
{
    QString productName;
    std::optional<QString> expiryDate;
    double quantity = 0;
    std::optional<QString> unitLabel;
    std::optional<double> value;
    qint64 daysLeft = 0;

    static StatementExpiringLine fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const StatementExpiringLine&) const = default;
};

struct StatementExpiry
{
    qint64 count = 0;
    double value = 0;
    bool valueIsPartial = false;
    QList<StatementExpiringLine> lines;

    static StatementExpiry fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const StatementExpiry&) const = default;
};

struct StatementLateArrivals
{
    qint64 salesCount = 0;
    double salesTotal = 0;
    qint64 expensesCount = 0;
    double expensesTotal = 0;

    static StatementLateArrivals fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const StatementLateArrivals&) const = default;
};

struct StatementPreviousMonth
{
    QString monthLabel;
    qint64 salesCount = 0;
    double revenue = 0;
    double profit = 0;
    bool profitIsPartial = false;
    double stockValue = 0;
    std::optional<double> revenueChange;
    std::optional<double> profitChange;
    std::optional<double> salesCountChange;
    std::optional<double> averageBasketChange;

    static StatementPreviousMonth fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const StatementPreviousMonth&) const = default;
};

struct StatementDaySales
{
    QString day;
    qint64 salesCount = 0;
    double revenue = 0;

    static QList<StatementDaySales> listFromJson(const QJsonValue& json);
    static StatementDaySales fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const StatementDaySales&) const = default;

    // The day in full ("mardi 4 mars"), or the text unchanged when it is not a date.
    QString enClair() const;
};

struct StatementAging
{
    QString bucket;
    double amount = 0;
    qint64 customers = 0;

    static StatementAging fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const StatementAging&) const = default;

    // The bucket's French label, an unknown code unchanged.
    QString libelle() const;
};

struct StatementToWatch
{
    QList<StatementAging> creditAging;
    double mobileMoneyExpected = 0;
    double mobileMoneyUnconfirmed = 0;
    qint64 mobileMoneyUnconfirmedCount = 0;
    double mobileMoneyNotReceived = 0;
    qint64 mobileMoneyNotReceivedCount = 0;
    qint64 priceChangedCount = 0;
    double priceBelowCatalogue = 0;
    double priceAboveCatalogue = 0;

    static StatementToWatch fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const StatementToWatch&) const = default;

    struct Ligne
    {
        QString libelle;
        QString montant;
        bool operator==(const Ligne&) const = default;
    };
    // The rows of "À surveiller", each amount written by `argent`.
    QList<Ligne> lignes(const std::function<QString(double)>& argent) const;
    // The advice sentences that apply, joined by a space (possibly empty).
    QString note() const;
};

// The revenue split into goods, expenses and losses, and profit (negative for a loss), not clamped.
struct RepartitionDeLaRecette
{
    double marchandise = 0;
    double depensesEtPertes = 0;
    double benefice = 0;
};

struct MonthlyStatement
{
    QString shopId;
    QString shopName;
    QString month;
    QString monthLabel;
    QDateTime generatedAt;
    QString closedOn;
    std::optional<QString> reference;
    std::optional<QString> ownerName;
    std::optional<QString> ownerPhone;
    std::optional<QString> ownerEmail;
    QString currency;
    bool profitIsPartial = false;
    qint64 productsWithoutPurchasePrice = 0;
    qint64 unclosedCashSessions = 0;
    qint64 salesCount = 0;
    double revenue = 0;
    double averageBasket = 0;
    qint64 soldLineCount = 0;
    double servicesRevenue = 0;
    double goodsRevenue = 0;
    QList<AmountByKey> paymentSplits;
    double costOfGoodsSold = 0;
    double expenses = 0;
    double stockLosses = 0;
    double profit = 0;
    QList<AmountByKey> expensesByCategory;
    double creditOutstandingStart = 0;
    double creditGranted = 0;
    double creditRepaid = 0;
    double creditOutstandingEnd = 0;
    double creditOverdue = 0;
    qint64 overdueCustomersCount = 0;
    double layawayDepositsReceived = 0;
    qint64 layawayHandedOverCount = 0;
    double layawayHandedOverAmount = 0;
    qint64 layawayCancelledCount = 0;
    double layawayRefunded = 0;
    double layawayOutstandingStart = 0;
    double layawayOutstandingEnd = 0;
    qint64 layawayActiveCount = 0;
    std::optional<double> creditShareOfSales;
    std::optional<double> recoveryRate;
    double stockValue = 0;
    qint64 productCount = 0;
    qint64 lowStockCount = 0;
    qint64 outOfStockCount = 0;
    qint64 cashClosingsCount = 0;
    double cashDiscrepancyTotal = 0;
    qint64 cashClosingsBeyondThreshold = 0;
    double cashAlertThreshold = 0;
    qint64 returnsCount = 0;
    double returnsRefunded = 0;
    double returnsCredited = 0;
    qint64 cancellationsCount = 0;
    double cancellationsTotal = 0;
    double discountsGiven = 0;
    QList<StatementProductLine> topByRevenue;
    QList<StatementProductLine> topByMargin;
    qint64 dormantProductCount = 0;
    QStringList dormantProductNames;
    QList<StatementUnitQuantity> quantitiesByUnit;
    QList<StatementSellerLine> salesBySeller;
    StatementSuppliers suppliers;
    StatementExpiry expiringSoon;
    QList<StatementCustomerToChase> customersToChase;
    QString title;
    QString body;
    std::optional<StatementLateArrivals> lateArrivals;
    double dormantValue = 0;
    bool dormantValueIsPartial = false;
    QList<BilanAction> actions;
    double merchandiseExpenses = 0;
    double merchandisePurchasesPaid = 0;
    std::optional<double> grossMarginRate;
    std::optional<double> netMarginRate;
    std::optional<StatementPreviousMonth> previous;
    double cashIn = 0;
    double cashOut = 0;
    double cashNet = 0;
    QList<StatementDaySales> dailySales;
    std::optional<qint64> daysWithoutSales;
    std::optional<StatementDaySales> bestDay;
    QList<double> weekdayRevenue;
    std::optional<qint64> bestWeekday;
    double recurringExpenses = 0;
    std::optional<double> recurringShareOfExpenses;
    double savingsContributions = 0;
    double savingsWithdrawals = 0;
    double savingsPlaced = 0;
    QList<AmountByKey> savingsByInstitution;
    std::optional<StatementToWatch> toWatch;
    std::optional<double> stockValueChange;
    std::optional<double> stockValueDelta;

    // Refuses the whole statement (ArgumentError) on a missing required key or a value of the wrong type.
    static MonthlyStatement fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const MonthlyStatement&) const = default;

    // The sentences on sales and expenses that reached the server after the statement was established.
    QStringList arrivagesTardifs() const;
    bool aDesRetoursParVendeur() const;
    bool aDesMargesParVendeur() const;

    // Which optional sections the screen and the report show.
    bool aDeLEpargne() const;
    bool aDesFournisseurs() const;
    bool aDesClientsARelancer() const { return !customersToChase.isEmpty(); }
    bool aDesVendeurs() const { return !salesBySeller.isEmpty(); }
    bool aDesCotisations() const;
    bool aDesReserves() const;
    bool aUnProprietaire() const;
    // The owner's phone (display form) and trimmed e-mail joined by " · ", empty when neither is filled.
    QString coordonneesDuProprietaire() const;
    // None when the revenue is 0 or less.
    std::optional<RepartitionDeLaRecette> repartitionDeLaRecette() const;
    // The rows of "À surveiller" with the statement's currency; empty without points to watch.
    QList<StatementToWatch::Ligne> lignesASurveiller() const;
};

// One month of the list of statements, with its headline figures.
struct MonthlyStatementSummary
{
    QString month;
    QString monthLabel;
    QString closedOn;
    QString currency;
    qint64 salesCount = 0;
    double revenue = 0;
    double profit = 0;
    double creditOutstandingEnd = 0;

    static MonthlyStatementSummary fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const MonthlyStatementSummary&) const = default;
};

// A change against the previous month: "stable", "+ 13 %", "− 13 %" (U+2212).
QString variationEcrite(double fraction);
// A rate: "13 %", "-15 %" (the number's own hyphen-minus), "—" for none.
QString tauxEcrit(std::optional<double> fraction);
// A built-in unit code written for people ("KG" gives "Kg"); any other text unchanged.
QString uniteEcrite(const QString& unite);

Q_DECLARE_METATYPE(MonthlyStatement)
Q_DECLARE_METATYPE(MonthlyStatementSummary)
