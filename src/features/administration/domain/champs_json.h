#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>

// Strict reading of the staff records' JSON: a required key that is missing, a value of the wrong type or
// an instant that is not ISO-8601 throws an ArgumentError naming the key, so a record is refused whole.
namespace champs_json {

QJsonObject objet(const QJsonValue& valeur);
QJsonArray liste(const QJsonValue& valeur);

QString texte(const QJsonObject& json, const QString& cle);
// Absent or null gives no value.
std::optional<QString> texteOptionnel(const QJsonObject& json, const QString& cle);
bool booleen(const QJsonObject& json, const QString& cle);
// Absent or null gives the default.
bool booleenOu(const QJsonObject& json, const QString& cle, bool defaut);
// An ISO-8601 text, given back in local time.
QDateTime instantLocal(const QJsonObject& json, const QString& cle);
// A list of texts; absent or null gives an empty list.
QStringList textes(const QJsonObject& json, const QString& cle);

} // namespace champs_json
