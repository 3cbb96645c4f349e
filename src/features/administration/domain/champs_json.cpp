/*
 * Reads typed values out of a JSON object and throws an ArgumentError naming the key when one does
 * not fit. The required readers go through requis and then check the type; the optional ones test
 * for presence first, and treat null like a missing key.
 */
#include "features/administration/domain/champs_json.h"

#include "core/errors/app_errors.h"
#include "core/network/reponse_serveur.h"

namespace champs_json {

namespace {

// Being noreturn, it lets callers use the value right after their check. Both arguments are filled
// in together, so a "%2" inside a key stays as it is.
[[noreturn]] void refuser(const QString& cle, const QString& raison)
{
    throw ArgumentError(QStringLiteral("Le champ « %1 » %2.").arg(cle, raison));
}

// The value under the key, or absent for a missing key or null.
std::optional<QJsonValue> present(const QJsonObject& json, const QString& cle)
{
    const QJsonValue v = json.value(cle);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    return v;
}

QJsonValue requis(const QJsonObject& json, const QString& cle)
{
    const auto v = present(json, cle);
    if (!v)
        refuser(cle, QStringLiteral("est manquant"));
    return *v;
}

} // namespace

QJsonObject objet(const QJsonValue& valeur)
{
    return objetDe(valeur);
}

QJsonArray liste(const QJsonValue& valeur)
{
    return tableauDe(valeur);
}

QString texte(const QJsonObject& json, const QString& cle)
{
    const QJsonValue v = requis(json, cle);
    if (!v.isString())
        refuser(cle, QStringLiteral("n'est pas un texte"));
    return v.toString();
}

std::optional<QString> texteOptionnel(const QJsonObject& json, const QString& cle)
{
    if (!present(json, cle))
        return std::nullopt;
    // Only absence is forgiven: a number under the key is still refused, and an empty text is
    // returned as empty, not as absent.
    return texte(json, cle);
}

bool booleen(const QJsonObject& json, const QString& cle)
{
    const QJsonValue v = requis(json, cle);
    if (!v.isBool())
        refuser(cle, QStringLiteral("n'est pas un booléen"));
    return v.toBool();
}

// The default replaces a missing or null value, never a wrong type: "true" in quotes throws.
bool booleenOu(const QJsonObject& json, const QString& cle, bool defaut)
{
    return present(json, cle) ? booleen(json, cle) : defaut;
}

QDateTime instantLocal(const QJsonObject& json, const QString& cle)
{
    // A time with an offset is converted: 10:00Z becomes 11:00 on a device at UTC+1. Without an
    // offset Qt already reads it as local time.
    const QDateTime instant = QDateTime::fromString(texte(json, cle).trimmed(), Qt::ISODateWithMs);
    if (!instant.isValid())
        refuser(cle, QStringLiteral("n'est pas une date ISO-8601"));
    return instant.toLocalTime();
}

QStringList textes(const QJsonObject& json, const QString& cle)
{
    const auto v = present(json, cle);
    if (!v)
        return {};
    if (!v->isArray())
        refuser(cle, QStringLiteral("n'est pas une liste"));
    QStringList resultat;
    for (const QJsonValue& element : v->toArray()) {
        // One element that is not text refuses the whole list, so no shortened list is returned.
        if (!element.isString())
            refuser(cle, QStringLiteral("contient autre chose que du texte"));
        resultat << element.toString();
    }
    return resultat;
}

} // namespace champs_json
