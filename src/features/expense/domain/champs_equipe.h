#pragma once

#include "core/validation/champs_json.h"

#include <QJsonArray>
#include <QList>
#include <QString>
#include <optional>

// Field rules of the team's records (advances, commissions, leave): a number or a list that is not there or
// not of its kind is refused in words of their own, "Champ « amount » manquant ou invalide.".
namespace champs_equipe {

[[noreturn]] void manquantOuInvalide(const QString& cle);

// A number that must be there.
double nombreRequis(const QJsonValue& valeur, const QString& cle, const champs_json::Redaction& = {});
// The same, truncated toward zero.
int entierRequis(const QJsonValue& valeur, const QString& cle, const champs_json::Redaction& = {});
// None when absent or null, else a number.
std::optional<double> nombreFacultatif(
    const QJsonValue& valeur, const QString& cle, const champs_json::Redaction& = {});
// 0 when absent or null, else a number truncated toward zero.
int entierOuZero(const QJsonValue& valeur, const QString& cle, const champs_json::Redaction& = {});

// A list that must be there, each element an object its record reads.
template <typename T> QList<T> listeRequise(const QJsonValue& valeur, const QString& cle, const champs_json::Redaction&)
{
    if (!valeur.isArray())
        manquantOuInvalide(cle);
    QList<T> elements;
    for (const QJsonValue& element : valeur.toArray())
        elements.append(T::fromJson(champs_json::objet(element)));
    return elements;
}

} // namespace champs_equipe
