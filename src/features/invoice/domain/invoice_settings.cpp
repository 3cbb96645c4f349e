#include "features/invoice/domain/invoice_settings.h"

#include "core/errors/app_errors.h"
#include "core/local_db/local_time_text.h"

namespace {

std::optional<QString> texte(const QJsonObject& json, const QString& key)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw ArgumentError(key + QStringLiteral(" : texte attendu"));
    return value.toString();
}

bool drapeau(const QJsonObject& json, const QString& key)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return false;
    if (!value.isBool())
        throw ArgumentError(key + QStringLiteral(" : booléen attendu"));
    return value.toBool();
}

QJsonValue ouNul(const std::optional<QString>& value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

} // namespace

InvoiceSettings InvoiceSettings::fromJson(const QJsonObject& json)
{
    InvoiceSettings settings;
    settings.rccm = texte(json, QStringLiteral("rccm"));
    settings.fiscalRegime = texte(json, QStringLiteral("fiscalRegime"));
    settings.city = texte(json, QStringLiteral("city"));
    settings.signatory = texte(json, QStringLiteral("signatory"));
    const QJsonValue rate = json.value(QStringLiteral("vatRate"));
    if (!rate.isUndefined() && !rate.isNull()) {
        if (!rate.isDouble())
            throw ArgumentError(QStringLiteral("vatRate : nombre attendu"));
        settings.vatRate = rate.toDouble();
    }
    settings.hasSignature = drapeau(json, QStringLiteral("hasSignature"));
    settings.hasStamp = drapeau(json, QStringLiteral("hasStamp"));
    if (const std::optional<QString> updated = texte(json, QStringLiteral("updatedAt"))) {
        settings.updatedAt = parseIsoInstant(*updated);
        if (!settings.updatedAt)
            throw ArgumentError(QStringLiteral("updatedAt : date illisible"));
    }
    return settings;
}

QJsonObject InvoiceSettings::toJson() const
{
    return { { QStringLiteral("rccm"), ouNul(rccm) }, { QStringLiteral("fiscalRegime"), ouNul(fiscalRegime) },
        { QStringLiteral("vatRate"), vatRate ? QJsonValue(*vatRate) : QJsonValue(QJsonValue::Null) },
        { QStringLiteral("city"), ouNul(city) }, { QStringLiteral("signatory"), ouNul(signatory) },
        { QStringLiteral("hasSignature"), hasSignature }, { QStringLiteral("hasStamp"), hasStamp },
        { QStringLiteral("updatedAt"),
            updatedAt ? QJsonValue(updatedAt->toUTC().toString(Qt::ISODateWithMs)) : QJsonValue(QJsonValue::Null) } };
}

QString cheminDeLImage(ImageFacture image)
{
    return image == ImageFacture::signature ? QStringLiteral("signature") : QStringLiteral("stamp");
}
