#include "core/validation/champs_json.h"

#include "core/errors/app_errors.h"
#include "core/network/reponse_serveur.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace champs_json {

const Redaction motsDuPersonnel { "est manquant", "n'a pas le type attendu", "n'est pas un texte",
    "n'est pas un booléen", "n'est pas une liste", "contient autre chose que du texte" };

namespace {

[[noreturn]] void refuserLeChamp(const QString& cle, const char* raison, const Redaction& redaction)
{
    throw ArgumentError(QString::fromUtf8(redaction.phrase)
                            .replace(QLatin1String("%1"), cle)
                            .replace(QLatin1String("%2"), QString::fromUtf8(raison)));
}

// The value under the key, refused when absent.
QJsonValue valeurRequise(const QJsonObject& json, const QString& cle)
{
    const QJsonValue v = json.value(cle);
    if (absent(v))
        refusDAbsence(cle, motsDuPersonnel);
    return v;
}

} // namespace

} // namespace champs_json

champs_json::Redaction champs_json::Redaction::pourLesElements() const
{
    Redaction mots = *this;
    if (elementIncorrect)
        mots.typeIncorrect = mots.pasUnTexte = mots.pasUnBooleen = mots.pasUneListe = elementIncorrect;
    return mots;
}

void champs_json::refusDeType(const QString& cle, const Redaction& redaction, const char* motsDuGenre)
{
    refuserLeChamp(cle, motsDuGenre ? motsDuGenre : redaction.typeIncorrect, redaction);
}

void champs_json::refusDAbsence(const QString& cle, const Redaction& redaction)
{
    refuserLeChamp(cle, redaction.manquant, redaction);
}

bool champs_json::absent(const QJsonValue& valeur)
{
    return valeur.isUndefined() || valeur.isNull();
}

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
    return Codec<QString>::lire(valeurRequise(json, cle), cle, motsDuPersonnel);
}

std::optional<QString> champs_json::texteOptionnel(const QJsonObject& json, const QString& cle)
{
    const QJsonValue v = json.value(cle);
    return absent(v) ? std::nullopt : std::optional(Codec<QString>::lire(v, cle, motsDuPersonnel));
}

bool champs_json::booleen(const QJsonObject& json, const QString& cle)
{
    return Codec<bool>::lire(valeurRequise(json, cle), cle, motsDuPersonnel);
}

bool champs_json::booleenOu(const QJsonObject& json, const QString& cle, bool defaut)
{
    const QJsonValue v = json.value(cle);
    return absent(v) ? defaut : Codec<bool>::lire(v, cle, motsDuPersonnel);
}

QDateTime champs_json::instantLocal(const QJsonObject& json, const QString& cle)
{
    return Codec<QDateTime>::lire(valeurRequise(json, cle), cle, motsDuPersonnel).toLocalTime();
}

QStringList champs_json::textes(const QJsonObject& json, const QString& cle)
{
    return listeDepuis<QString>(json.value(cle), cle, motsDuPersonnel);
}

QString champs_json::Codec<QString>::lire(const QJsonValue& v, const QString& cle, const Redaction& r)
{
    if (!v.isString())
        refusDeType(cle, r, r.pasUnTexte);
    return v.toString();
}

qint64 champs_json::Codec<qint64>::lire(const QJsonValue& v, const QString& cle, const Redaction& r)
{
    if (!v.isDouble() || !std::isfinite(v.toDouble()))
        refusDeType(cle, r);
    // Truncated toward zero, and held inside the integer's range so that a huge count is no undefined cast.
    constexpr double borne = 9.0e18;
    return qint64(std::trunc(std::clamp(v.toDouble(), -borne, borne)));
}

int champs_json::partieEntiere(const QJsonValue& v, const QString& cle, const Redaction& r)
{
    const double entiere = std::trunc(Codec<double>::lire(v, cle, r));
    if (std::abs(entiere) > std::numeric_limits<int>::max())
        refusDeType(cle, r);
    return int(entiere);
}

int champs_json::Codec<int>::lire(const QJsonValue& v, const QString& cle, const Redaction& r)
{
    const int entier = partieEntiere(v, cle, r);
    if (v.toDouble() != entier)
        refusDeType(cle, r);
    return entier;
}

double champs_json::Codec<double>::lire(const QJsonValue& v, const QString& cle, const Redaction& r)
{
    if (!v.isDouble())
        refusDeType(cle, r);
    return v.toDouble();
}

bool champs_json::Codec<bool>::lire(const QJsonValue& v, const QString& cle, const Redaction& r)
{
    if (!v.isBool())
        refusDeType(cle, r, r.pasUnBooleen);
    return v.toBool();
}

QDateTime champs_json::Codec<QDateTime>::lire(const QJsonValue& v, const QString& cle, const Redaction& r)
{
    if (!v.isString())
        refusDeType(cle, r, r.pasUnTexte);
    const QDateTime instant = QDateTime::fromString(v.toString().trimmed(), Qt::ISODateWithMs);
    if (!instant.isValid())
        refuserLeChamp(cle, r.pasUneDate, r);
    return instant;
}

QDateTime champs_json::partiesDuCalendrier(const QJsonValue& v, const QString& cle, const Redaction& r)
{
    if (absent(v))
        refusDAbsence(cle, r);
    const QString texte = Codec<QString>::lire(v, cle, r);
    QDateTime instant = QDateTime::fromString(texte.left(19), Qt::ISODate);
    if (!instant.isValid())
        instant = QDate::fromString(texte.left(10), Qt::ISODate).startOfDay();
    if (!instant.isValid())
        throw ArgumentError(
            QStringLiteral("Réponse du serveur invalide : « ") + cle + QStringLiteral(" » n'est pas une date."));
    return instant;
}
