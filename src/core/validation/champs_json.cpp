#include "core/validation/champs_json.h"

#include <algorithm>
#include <cmath>
#include <limits>

QString champs_json::Codec<QString>::lire(const QJsonValue& v, const QString& cle)
{
    return champs::textOf(v, cle);
}

qint64 champs_json::Codec<qint64>::lire(const QJsonValue& v, const QString& cle)
{
    const double nombre = champs::numberOf(v, cle);
    if (!std::isfinite(nombre))
        champs::typeIncorrect(cle);
    // Truncated toward zero, and held inside the integer's range so that a huge count is no undefined cast.
    constexpr double borne = 9.0e18;
    return qint64(std::trunc(std::clamp(nombre, -borne, borne)));
}

int champs_json::partieEntiere(const QJsonValue& v, const QString& cle)
{
    const double entiere = std::trunc(champs::numberOf(v, cle));
    if (std::abs(entiere) > std::numeric_limits<int>::max())
        champs::typeIncorrect(cle);
    return int(entiere);
}

int champs_json::Codec<int>::lire(const QJsonValue& v, const QString& cle)
{
    return champs::wholeNumberOf(v, cle);
}

double champs_json::Codec<double>::lire(const QJsonValue& v, const QString& cle)
{
    return champs::numberOf(v, cle);
}

bool champs_json::Codec<bool>::lire(const QJsonValue& v, const QString& cle)
{
    return champs::flagOf(v, cle);
}

QDateTime champs_json::Codec<QDateTime>::lire(const QJsonValue& v, const QString& cle)
{
    return champs::instantOf(v, cle);
}

QDateTime champs_json::partiesDuCalendrier(const QJsonValue& v, const QString& cle)
{
    if (absent(v))
        champs::manquant(cle);
    const QString texte = champs::textOf(v, cle);
    QDateTime instant = QDateTime::fromString(texte.left(19), Qt::ISODate);
    if (!instant.isValid())
        instant = QDate::fromString(texte.left(10), Qt::ISODate).startOfDay();
    if (!instant.isValid())
        champs::notIsoDate(cle);
    return instant;
}
