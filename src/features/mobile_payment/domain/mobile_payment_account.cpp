/*
 * Converts a receiving account to and from JSON, and supplies the operator names, the lookup by
 * operator and the payment sentence for debt reminders. That sentence takes its names from
 * operatorLabel, and toJson takes its timestamp from updatedAtText. The JSON keys are listed
 * separately in fromJson and toJson, so a renamed key must change in both.
 */
#include "features/mobile_payment/domain/mobile_payment_account.h"

#include "core/formatting/phone_formatter.h"
#include "core/validation/champs_json.h"

MobilePaymentAccount MobilePaymentAccount::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = MobilePaymentAccount;
    static const QList<Champ<R>> champs { requis("operator", &R::operatorCode), requis("phone", &R::phone),
        requis("holderName", &R::holderName), champ("merchantCode", &R::merchantCode), champ("hasQr", &R::hasQr),
        requis("updatedAt", &R::updatedAt) };
    return lire(json, champs);
}

QJsonObject MobilePaymentAccount::toJson() const
{
    // A missing merchant code is written as an explicit JSON null, so the key is present either
    // way.
    return QJsonObject { { QStringLiteral("operator"), operatorCode }, { QStringLiteral("phone"), phone },
        { QStringLiteral("holderName"), holderName },
        { QStringLiteral("merchantCode"), merchantCode ? QJsonValue(*merchantCode) : QJsonValue() },
        { QStringLiteral("hasQr"), hasQr }, { QStringLiteral("updatedAt"), updatedAtText() } };
}

QString MobilePaymentAccount::updatedAtText() const
{
    // Going through UTC makes the text depend on the instant alone: 14:00 at +01:00 gives the same
    // text as 13:00 UTC.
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
    // Without this return, an empty list would still yield "Pour payer : ." at the end of the
    // reminder.
    if (accounts.isEmpty())
        return {};
    QStringList entries;
    for (const MobilePaymentAccount& account : accounts)
        entries << operatorLabel(account.operatorCode) + QLatin1Char(' ') + formatPhoneForDisplay(account.phone)
                + QStringLiteral(" (") + account.holderName + QLatin1Char(')');
    return QStringLiteral("\n\nPour payer : ") + entries.join(QStringLiteral(" ou ")) + QLatin1Char('.');
}
