#pragma once

#include "features/customer/domain/customer.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// A credit sale counts as settled below this much left to pay; a debtor stays listed only above it.
inline constexpr double toleranceCredit = 0.005;

// One credit sale in a customer file.
struct CreditSaleSummary
{
    QString saleId;
    double creditAmount = 0; // the part of the sale taken on credit
    double amountDue = 0; // what is left to pay
    bool settled = false;
    std::optional<QDate> dueDate;
    QDateTime createdAt;

    static CreditSaleSummary fromJson(const QJsonObject& json);
};

struct PurchaseSummary
{
    int purchaseCount = 0;
    double totalSpent = 0;
    std::optional<double> averageBasket;
    QString currency;
    std::optional<QDateTime> lastPurchaseAt;
    std::optional<QDateTime> firstPurchaseAt;

    static PurchaseSummary fromJson(const QJsonObject& json);
    // Whole local calendar days from the last purchase to `now`; none without a purchase.
    std::optional<int> daysSinceLastPurchase(const QDateTime& now) const;
};

// The customer file: the customer, credit and purchase history.
struct CustomerDetail
{
    Customer customer;
    double balance = 0;
    QString balanceCurrency;
    QList<CreditSaleSummary> creditHistory;
    // The sales and layaways as the server sends them; their screens read them with their own records.
    QList<QJsonObject> purchaseHistory;
    std::optional<double> reliabilityScore;
    std::optional<PurchaseSummary> purchaseSummary;
    QList<QJsonObject> activeLayaways;
    double pendingRepaymentTotal = 0; // unsent repayments already taken off `balance`
    bool depuisLeTelephone = false; // built on the device from the local row

    static CustomerDetail fromJson(const QJsonObject& json);
    CustomerDetail withPendingRepayments(
        QList<CreditSaleSummary> history, Customer netCustomer, double netBalance, double pendingTotal) const;
};

enum class AgingBucket { current, upTo30, from31To60, from61To90, over90 };
AgingBucket agingBucketFromCode(const QString& code);
QString agingBucketLabel(AgingBucket bucket);

struct ReceivableAging
{
    AgingBucket bucket = AgingBucket::current;
    double amount = 0;

    static ReceivableAging fromJson(const QJsonObject& json);
};

enum class DebtRisk { low, medium, high };
DebtRisk debtRiskFromCode(const std::optional<QString>& code);
QString debtRiskLabel(DebtRisk risk);

// True when `instant`, in local time, falls on the local date of `now`.
bool memeJourLocal(const std::optional<QDateTime>& instant, const QDateTime& now);

struct ReceivableDebtor
{
    QString customerId;
    QString name;
    QString phone;
    double balance = 0;
    double overdue = 0;
    std::optional<int> oldestOverdueDays;
    std::optional<double> reliabilityScore;
    std::optional<int> averageDelayDays;
    std::optional<QDateTime> lastPaymentAt;
    std::optional<QDateTime> lastRemindedAt;
    int remindersSent = 0;
    DebtRisk risk = DebtRisk::low;

    static ReceivableDebtor fromJson(const QJsonObject& json);
    bool remindedToday(const QDateTime& now) const { return memeJourLocal(lastRemindedAt, now); }
    ReceivableDebtor copyWithReminderTrace(const QDateTime& at) const;
    // The debtor has just paid something not yet on the server (`now`).
    ReceivableDebtor avecSoldes(double newBalance, double newOverdue, const QDateTime& now) const;
};

// The shop's money owed by customers ("argent dehors").
struct Receivables
{
    QString currency;
    double totalOwed = 0;
    double overdue = 0;
    double atRisk = 0;
    double collectedLast30Days = 0;
    int customersOwing = 0;
    int customersOverdue = 0;
    QList<ReceivableAging> aging;
    QList<ReceivableDebtor> customers;
    bool depuisLeTelephone = false;

    static Receivables fromJson(const QJsonObject& json);
    // Takes unsent repayments (total per customer) off the debtors and the totals; `now` dates their payment.
    Receivables avecRemboursementsEnAttente(const QHash<QString, double>& pending, const QDateTime& now) const;
};

// A credit sale due or overdue, to remind.
struct DueReminder
{
    QString saleId; // empty for an entry built on the device
    QString customerId;
    QString customerName;
    QString customerPhone;
    double amountDue = 0;
    QString currency;
    std::optional<QDate> dueDate; // none only for an entry built on the device
    bool overdue = false;
    std::optional<QDateTime> lastRemindedAt;
    std::optional<QString> lastReminderChannel;
    int remindersSent = 0;

    static DueReminder fromJson(const QJsonObject& json);
    bool remindedToday(const QDateTime& now) const { return memeJourLocal(lastRemindedAt, now); }
    DueReminder copyWithReminderTrace(const QDateTime& at, const QString& channel) const;
};

// An unsent repayment found in the operation queue.
struct PendingRepayment
{
    double amount = 0;
    std::optional<QString> saleId; // the credit sale it pays, none for a repayment over every debt
    QDateTime createdAt;
};

struct GlobalRepaymentResult
{
    double amountPaid = 0;
    double remainingBalance = 0;
    QString currency;
    QList<bool> allocationsSettled; // per allocation, whether it settled its sale
    bool queued = false; // only queued on the device

    static GlobalRepaymentResult fromJson(const QJsonObject& json);
    int settledCount() const;
};
