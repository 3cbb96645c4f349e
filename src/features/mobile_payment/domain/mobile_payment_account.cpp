#include "features/mobile_payment/domain/mobile_payment_account.h"

#include "core/formatting/phone_formatter.h"
#include "core/validation/record_fields.h"

using namespace champs;

MobilePaymentAccount MobilePaymentAccount::fromJson(const QJsonObject& json)
{
    MobilePaymentAccount account;
    account.operatorCode = texte(json, QStringLiteral("operator"));
    account.phone = texte(json, QStringLiteral("phone"));
    account.holderName = texte(json, QStringLiteral("holderName"));
    account.merchantCode = texteOptionnel(json, QStringLiteral("merchantCode"));
    account.hasQr = drapeau(json, QStringLiteral("hasQr"), false);
    account.updatedAt = instant(json, QStringLiteral("updatedAt"));
    return account;
}

QJsonObject MobilePaymentAccount::toJson() const
{
    return QJsonObject { { QStringLiteral("operator"), operatorCode }, { QStringLiteral("phone"), phone },
        { QStringLiteral("holderName"), holderName },
        { QStringLiteral("merchantCode"), merchantCode ? QJsonValue(*merchantCode) : QJsonValue() },
        { QStringLiteral("hasQr"), hasQr }, { QStringLiteral("updatedAt"), updatedAtText() } };
}

QString MobilePaymentAccount::updatedAtText() const
{
    return updatedAt.toUTC().toString(Qt::ISODateWithMs);
}

const QStringList& operateursProposes()
{
    static const QStringList codes { QStringLiteral("ORANGE_MONEY"), QStringLiteral("MOBILE_MONEY") };
    return codes;
}

QString operatorLabel(const QString& operatorCode)
{
    if (operatorCode == QLatin1String("ORANGE_MONEY"))
        return QStringLiteral("Orange Money");
    if (operatorCode == QLatin1String("MOBILE_MONEY"))
        return QStringLiteral("MTN MoMo");
    return operatorCode;
}

std::optional<MobilePaymentAccount> compteDeLOperateur(
    const QList<MobilePaymentAccount>& accounts, const QString& operatorCode)
{
    for (const MobilePaymentAccount& account : accounts)
        if (account.operatorCode == operatorCode)
            return account;
    return std::nullopt;
}

QString lignePaiementPourRelance(const QList<MobilePaymentAccount>& accounts)
{
    if (accounts.isEmpty())
        return {};
    QStringList entries;
    for (const MobilePaymentAccount& account : accounts)
        entries << operatorLabel(account.operatorCode) + QLatin1Char(' ') + formatPhoneForDisplay(account.phone)
                + QStringLiteral(" (") + account.holderName + QLatin1Char(')');
    return QStringLiteral("\n\nPour payer : ") + entries.join(QStringLiteral(" ou ")) + QLatin1Char('.');
}
