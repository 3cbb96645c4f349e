#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One receiving account of the shop at a mobile-money operator.
struct MobilePaymentAccount
{
    QString operatorCode; // "ORANGE_MONEY" or "MOBILE_MONEY"
    QString phone;
    QString holderName;
    std::optional<QString> merchantCode;
    bool hasQr = false;
    QDateTime updatedAt;

    static MobilePaymentAccount fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    // The account's last change as the text its cached QR image is checked against.
    QString updatedAtText() const;
};

// The operators the shop can receive on, in the order the screens and the QR refresh walk them.
const QStringList& operateursProposes();

// "Orange Money", "MTN MoMo", or the code itself for an unknown operator.
QString operatorLabel(const QString& operatorCode);

// The first account at that operator, if any.
std::optional<MobilePaymentAccount> compteDeLOperateur(
    const QList<MobilePaymentAccount>& accounts, const QString& operatorCode);

// The payment hint appended to debt reminders; empty without account.
QString lignePaiementPourRelance(const QList<MobilePaymentAccount>& accounts);
