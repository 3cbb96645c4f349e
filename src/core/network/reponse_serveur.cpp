/*
 * Checks the outer shape of server answers on reading, and maps absent optionals to JSON null on
 * writing.
 */
#include "core/network/reponse_serveur.h"

#include "platform/errors/app_errors.h"

QJsonObject objetDe(const QJsonValue& answer)
{
    // Checked explicitly because toObject() would turn any other type into an empty object without
    // an error.
    if (!answer.isObject())
        throw ArgumentError(QStringLiteral("Réponse inattendue du serveur : un objet était attendu."));
    return answer.toObject();
}

QJsonArray tableauDe(const QJsonValue& answer)
{
    if (!answer.isArray())
        throw ArgumentError(QStringLiteral("Réponse inattendue du serveur : une liste était attendue."));
    return answer.toArray();
}

QJsonValue texteOuNul(const std::optional<QString>& value)
{
    // An explicit null keeps the key in an object, where an undefined value would remove it.
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue nombreOuNul(const std::optional<double>& value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}
