#include "core/validation/champs_json.h"

#include "core/errors/app_errors.h"
#include "core/network/reponse_serveur.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace champs_json {

namespace {

// The value under the key, refused when absent.
QJsonValue valeurRequise(const QJsonObject& json, const QString& cle)
{
    const QJsonValue v = json.value(cle);
    if (absent(v))
        champs::manquant(cle);
    return v;
}

} // namespace

} // namespace champs_json

QJsonObject champs_json::objet(const QJsonValue& valeur)
{
    return objetDe(valeur);
}

QJsonArray champs_json::liste(const QJsonValue& valeur)
{
    return tableauDe(valeur);
}

QString champs_json::texte(const QJsonObject& json, const QString& cle)
{
    return champs::texteDe(valeurRequise(json, cle), cle);
}

std::optional<QString> champs_json::texteOptionnel(const QJsonObject& json, const QString& cle)
{
    return champs::texteOptionnel(json, cle);
}

bool champs_json::booleen(const QJsonObject& json, const QString& cle)
{
    return champs::drapeauDe(valeurRequise(json, cle), cle);
}

bool champs_json::booleenOu(const QJsonObject& json, const QString& cle, bool defaut)
{
    return champs::drapeau(json, cle, defaut);
}

QDateTime champs_json::instantLocal(const QJsonObject& json, const QString& cle)
{
    return champs::instantDe(valeurRequise(json, cle), cle).toLocalTime();
}

QStringList champs_json::textes(const QJsonObject& json, const QString& cle)
{
    return listeDepuis<QString>(json.value(cle), cle);
}

QString champs_json::Codec<QString>::lire(const QJsonValue& v, const QString& cle)
{
    return champs::texteDe(v, cle);
}

qint64 champs_json::Codec<qint64>::lire(const QJsonValue& v, const QString& cle)
{
    const double nombre = champs::nombreDe(v, cle);
    if (!std::isfinite(nombre))
        champs::typeIncorrect(cle);
    // Truncated toward zero, and held inside the integer's range so that a huge count is no undefined cast.
    constexpr double borne = 9.0e18;
    return qint64(std::trunc(std::clamp(nombre, -borne, borne)));
}

int champs_json::partieEntiere(const QJsonValue& v, const QString& cle)
{
    const double entiere = std::trunc(champs::nombreDe(v, cle));
    if (std::abs(entiere) > std::numeric_limits<int>::max())
        champs::typeIncorrect(cle);
    return int(entiere);
}

int champs_json::Codec<int>::lire(const QJsonValue& v, const QString& cle)
{
    return champs::entierDe(v, cle);
}

double champs_json::Codec<double>::lire(const QJsonValue& v, const QString& cle)
{
    return champs::nombreDe(v, cle);
}

bool champs_json::Codec<bool>::lire(const QJsonValue& v, const QString& cle)
{
    return champs::drapeauDe(v, cle);
}

QDateTime champs_json::Codec<QDateTime>::lire(const QJsonValue& v, const QString& cle)
{
    return champs::instantDe(v, cle);
}

QDateTime champs_json::partiesDuCalendrier(const QJsonValue& v, const QString& cle)
{
    if (absent(v))
        champs::manquant(cle);
    const QString texte = champs::texteDe(v, cle);
    QDateTime instant = QDateTime::fromString(texte.left(19), Qt::ISODate);
    if (!instant.isValid())
        instant = QDate::fromString(texte.left(10), Qt::ISODate).startOfDay();
    if (!instant.isValid())
        champs::dateIncorrecte(cle);
    return instant;
}
