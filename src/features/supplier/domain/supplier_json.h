#pragma once

#include "core/errors/app_errors.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

// Reading helpers shared by the supplier records.
namespace supplier_json {

// The list under `key`, each element read by `read`; absent or null is an empty list.
template <typename T, typename Read> QList<T> liste(const QJsonObject& json, const QString& key, Read read)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isArray())
        throw ArgumentError(QStringLiteral("Le champ « %1 » n'a pas le type attendu.").arg(key));
    QList<T> items;
    for (const QJsonValue& element : value.toArray()) {
        if (!element.isObject())
            throw ArgumentError(QStringLiteral("Le champ « %1 » n'a pas le type attendu.").arg(key));
        items.append(read(element.toObject()));
    }
    return items;
}

// A JSON-array column read back as the server's list would be.
inline QJsonObject enveloppe(const QVariant& column, const QString& key)
{
    const QJsonDocument document = QJsonDocument::fromJson(column.toString().toUtf8());
    if (!document.isArray())
        throw ArgumentError(QStringLiteral("La colonne « %1 » n'est pas une liste JSON.").arg(key));
    return QJsonObject { { key, document.array() } };
}

template <typename T> QString texteDe(const QList<T>& items)
{
    QJsonArray array;
    for (const T& item : items)
        array.append(item.toJson());
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

} // namespace supplier_json
