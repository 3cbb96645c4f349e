/*
 * Decodes single JSON values into typed members for the report records. Each lire checks the JSON
 * type before converting; on a mismatch it calls typeIncorrect, which throws and never returns, so
 * the conversion below it runs only on a value of the right kind. The key travels along just to
 * name the field in the message.
 */
#include "features/dashboard/domain/champs_de_bilan.h"

#include "core/errors/app_errors.h"

#include <cmath>
#include <limits>

namespace champs_de_bilan {

void typeIncorrect(const QString& cle)
{
    throw ArgumentError(QStringLiteral("Le champ « %1 » n'a pas le bon type.").arg(cle));
}

void manquant(const QString& cle)
{
    throw ArgumentError(QStringLiteral("Le champ « %1 » manque.").arg(cle));
}

bool absent(const QJsonValue& valeur)
{
    // QJsonObject::value gives undefined for a missing key, so a missing key and an explicit null
    // count alike; an empty string is not absent.
    return valeur.isUndefined() || valeur.isNull();
}

QString Codec<QString>::lire(const QJsonValue& v, const QString& cle)
{
    if (!v.isString())
        typeIncorrect(cle);
    return v.toString();
}

qint64 Codec<qint64>::lire(const QJsonValue& v, const QString& cle)
{
    if (!v.isDouble() || !std::isfinite(v.toDouble()))
        typeIncorrect(cle);
    // Truncated toward zero, and held inside the integer's range so that a huge count is no undefined cast.
    constexpr double borne = 9.0e18;
    // 2.9 gives 2, -2.9 gives -2 and 1e20 gives 9000000000000000000.
    return qint64(std::trunc(std::clamp(v.toDouble(), -borne, borne)));
}

double Codec<double>::lire(const QJsonValue& v, const QString& cle)
{
    if (!v.isDouble())
        typeIncorrect(cle);
    return v.toDouble();
}

bool Codec<bool>::lire(const QJsonValue& v, const QString& cle)
{
    if (!v.isBool())
        typeIncorrect(cle);
    return v.toBool();
}

QDateTime Codec<QDateTime>::lire(const QJsonValue& v, const QString& cle)
{
    if (!v.isString())
        typeIncorrect(cle);
    const QDateTime instant = QDateTime::fromString(v.toString().trimmed(), Qt::ISODateWithMs);
    if (!instant.isValid())
        throw ArgumentError(QStringLiteral("Le champ « %1 » n'est pas une date ISO-8601.").arg(cle));
    return instant;
}

} // namespace champs_de_bilan
