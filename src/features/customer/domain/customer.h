#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QVariantMap>
#include <optional>

// A customer of one shop, as the API sends it and as the local table "customers" keeps it.
struct Customer
{
    QString id; // the server's, or a UUID made on the device for a customer created offline
    QString shopId;
    QString name;
    QString phone;
    std::optional<double> creditLimit; // none: no limit
    std::optional<QString> creditLimitCurrency;
    QDateTime createdAt;
    std::optional<double> balance; // what the customer owes on credit
    std::optional<double> overdueAmount; // the part of the balance past its due date
    std::optional<QString> balanceCurrency;
    std::optional<QString> nickname;
    std::optional<QString> secondaryPhone;
    std::optional<QString> addressLandmark;
    std::optional<QString> notes;
    std::optional<QString> type;
    bool hasPhoto = false;
    bool active = true;
    std::optional<QDateTime> deactivatedAt;
    std::optional<QString> taxId;

    static Customer fromJson(const QJsonObject& json);
    static Customer fromRow(const QVariantMap& row);
    // Every column but "pending_sync", which the repository adds where it matters.
    QVariantMap toRow() const;
    QJsonObject toJson() const;

    // The overdue amount is replaced only when one is given.
    Customer copyWithBalance(double newBalance, std::optional<double> newOverdueAmount = std::nullopt) const;
    // The name, and " (nickname)" when there is one.
    QString displayName() const;
    // The currency its credit limit is written in: its own when known (an edit may leave it unsaid), else
    // the shop's.
    QString limitCurrency(const QString& shopCurrency) const;

    double balanceOrZero() const { return balance.value_or(0); }
    double overdueOrZero() const { return overdueAmount.value_or(0); }
};
Q_DECLARE_METATYPE(Customer)

// The customer types in the order of the forms' choice list.
inline constexpr const char* particulier = "PARTICULIER";
QStringList customerTypeCodes();
// "Particulier" for none or empty; an unknown code unchanged.
QString customerTypeLabel(const std::optional<QString>& code);

// A customer of another shop of the same organisation, that can be copied into this one.
struct ClientAutreBoutique
{
    QString customerId;
    QString shopName;
    QString name;
    QString phone;
    std::optional<QString> nickname;
    std::optional<QString> secondaryPhone;
    std::optional<QString> addressLandmark;
    std::optional<QString> type;
    std::optional<QString> taxId;

    static ClientAutreBoutique fromJson(const QJsonObject& json);
};
