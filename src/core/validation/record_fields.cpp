/*
 * Turns JSON objects and table rows into typed values along the same path: a lookup folds missing
 * and null into an empty optional, a type check follows, and the required, optional and defaulted
 * readers build on that. A default replaces an absent value only; a present value of the wrong
 * type still throws. The refusals never return, which is what lets a reader dereference an
 * optional or convert a value right after the check. Whole numbers, and flags from rows, are first
 * read as double.
 */
#include "core/validation/record_fields.h"

#include "platform/errors/app_errors.h"

#include <QJsonValue>
#include <QMetaType>

#include <cmath>
#include <limits>

namespace champs {

void manquant(const QString& nom)
{
    throw ArgumentError(QStringLiteral("Le champ « %1 » est manquant.").arg(nom));
}

void typeIncorrect(const QString& nom)
{
    throw ArgumentError(QStringLiteral("Le champ « %1 » n'a pas le type attendu.").arg(nom));
}

void notIsoDate(const QString& nom)
{
    throw ArgumentError(QStringLiteral("Le champ « %1 » n'est pas une date ISO-8601.").arg(nom));
}

namespace {

// The JSON value under the key, or absent for a missing key or null.
std::optional<QJsonValue> valeurJson(const QJsonObject& json, const QString& cle)
{
    const QJsonValue v = json.value(cle);
    if (absent(v))
        return std::nullopt;
    return v;
}

// A null and a column missing from the row look the same from here on: required readers throw, the
// others give an empty optional or their default.
std::optional<QVariant> valeurLigne(const QVariantMap& ligne, const QString& colonne)
{
    const auto it = ligne.constFind(colonne);
    if (it == ligne.cend() || it->isNull())
        return std::nullopt;
    return *it;
}

int enEntier(double valeur, const QString& nom)
{
    // Must come before the cast, since converting an out-of-range double to int is undefined. 3.0
    // gives 3 and 3.5 is refused; NaN differs from itself and fails the first test, infinity fails
    // the second.
    if (valeur != std::trunc(valeur) || std::abs(valeur) > std::numeric_limits<int>::max())
        typeIncorrect(nom);
    return static_cast<int>(valeur);
}

// Text is left out, so a column holding the string "12" is refused rather than converted. Bool
// counts as a number, 0 or 1, which lets the row flag readers accept it.
bool estNumerique(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Adds the field's name to the refusal, which lireInstantIso cannot give because it sees only the
// text.
QDateTime instantFromText(const QString& texte, const QString& nom)
{
    const auto instant = lireInstantIso(texte);
    if (!instant)
        notIsoDate(nom);
    return *instant;
}

} // namespace

bool absent(const QJsonValue& valeur)
{
    // QJsonObject::value gives undefined for a missing key, so both tests are needed to treat it
    // like an explicit null.
    return valeur.isUndefined() || valeur.isNull();
}

// Null or undefined is refused here as a wrong type, not as missing; a reader that tells the two
// apart tests for absence first.
QString textOf(const QJsonValue& valeur, const QString& cle)
{
    if (!valeur.isString())
        typeIncorrect(cle);
    return valeur.toString();
}

double numberOf(const QJsonValue& valeur, const QString& cle)
{
    if (!valeur.isDouble())
        typeIncorrect(cle);
    return valeur.toDouble();
}

int wholeNumberOf(const QJsonValue& valeur, const QString& cle)
{
    return enEntier(numberOf(valeur, cle), cle);
}

bool flagOf(const QJsonValue& valeur, const QString& cle)
{
    if (!valeur.isBool())
        typeIncorrect(cle);
    return valeur.toBool();
}

// Refuses in two ways: a value that is not text has the wrong type, while a text that does not
// parse is reported as not being an ISO date.
QDateTime instantOf(const QJsonValue& valeur, const QString& cle)
{
    return instantFromText(textOf(valeur, cle), cle);
}

QList<QPair<QString, double>> amountsByKey(const QJsonValue& valeur, const QString& cle)
{
    if (absent(valeur))
        return {};
    if (!valeur.isObject())
        typeIncorrect(cle);
    QList<QPair<QString, double>> montants;
    const QJsonObject parCle = valeur.toObject();
    // One null or non-numeric entry refuses the whole object, and the error names the outer key,
    // not the entry's own.
    for (auto it = parCle.begin(); it != parCle.end(); ++it)
        montants.append({ it.key(), numberOf(it.value(), cle) });
    return montants;
}

std::optional<QDateTime> lireInstantIso(const QString& texte)
{
    // An impossible date such as 2024-02-30 parses to an invalid QDateTime, which becomes an empty
    // result instead of travelling on as a date.
    const QDateTime instant = QDateTime::fromString(texte.trimmed(), Qt::ISODateWithMs);
    if (!instant.isValid())
        return std::nullopt;
    return instant;
}

std::optional<QString> texteOptionnel(const QJsonObject& json, const QString& cle)
{
    const auto v = valeurJson(json, cle);
    if (!v)
        return std::nullopt;
    return textOf(*v, cle);
}

// An empty string counts as present and is returned as it is; only a missing key or null throws.
QString texte(const QJsonObject& json, const QString& cle)
{
    const auto v = texteOptionnel(json, cle);
    if (!v)
        manquant(cle);
    return *v;
}

QString texteOu(const QJsonObject& json, const QString& cle, const QString& defaut)
{
    return texteOptionnel(json, cle).value_or(defaut);
}

std::optional<double> nombreOptionnel(const QJsonObject& json, const QString& cle)
{
    const auto v = valeurJson(json, cle);
    if (!v)
        return std::nullopt;
    return numberOf(*v, cle);
}

double nombre(const QJsonObject& json, const QString& cle)
{
    const auto v = nombreOptionnel(json, cle);
    if (!v)
        manquant(cle);
    return *v;
}

double nombreOu(const QJsonObject& json, const QString& cle, double defaut)
{
    return nombreOptionnel(json, cle).value_or(defaut);
}

int entier(const QJsonObject& json, const QString& cle)
{
    return enEntier(nombre(json, cle), cle);
}

int entierOu(const QJsonObject& json, const QString& cle, int defaut)
{
    const auto v = nombreOptionnel(json, cle);
    // The whole-number check applies to the value read; the default is returned as given.
    return v ? enEntier(*v, cle) : defaut;
}

// Only JSON true or false is accepted: a 0 or 1 is refused here, unlike in the row readers.
bool drapeau(const QJsonObject& json, const QString& cle, bool defaut)
{
    const auto v = valeurJson(json, cle);
    return v ? flagOf(*v, cle) : defaut;
}

std::optional<QDateTime> instantOptionnel(const QJsonObject& json, const QString& cle)
{
    const auto v = texteOptionnel(json, cle);
    if (!v)
        return std::nullopt;
    return instantFromText(*v, cle);
}

QDateTime instant(const QJsonObject& json, const QString& cle)
{
    return instantFromText(texte(json, cle), cle);
}

std::optional<QString> texteOptionnel(const QVariantMap& ligne, const QString& colonne)
{
    const auto v = valeurLigne(ligne, colonne);
    if (!v)
        return std::nullopt;
    // The stored type is tested because QVariant::toString would also turn a number into text
    // without complaint.
    if (v->typeId() != QMetaType::QString)
        typeIncorrect(colonne);
    return v->toString();
}

QString texte(const QVariantMap& ligne, const QString& colonne)
{
    const auto v = texteOptionnel(ligne, colonne);
    if (!v)
        manquant(colonne);
    return *v;
}

QString texteOu(const QVariantMap& ligne, const QString& colonne, const QString& defaut)
{
    return texteOptionnel(ligne, colonne).value_or(defaut);
}

std::optional<double> nombreOptionnel(const QVariantMap& ligne, const QString& colonne)
{
    const auto v = valeurLigne(ligne, colonne);
    if (!v)
        return std::nullopt;
    if (!estNumerique(*v))
        typeIncorrect(colonne);
    return v->toDouble();
}

double nombre(const QVariantMap& ligne, const QString& colonne)
{
    const auto v = nombreOptionnel(ligne, colonne);
    if (!v)
        manquant(colonne);
    return *v;
}

double nombreOu(const QVariantMap& ligne, const QString& colonne, double defaut)
{
    return nombreOptionnel(ligne, colonne).value_or(defaut);
}

int entierOu(const QVariantMap& ligne, const QString& colonne, int defaut)
{
    const auto v = nombreOptionnel(ligne, colonne);
    return v ? enEntier(*v, colonne) : defaut;
}

// Reads through nombreOptionnel, so a flag stored as text throws. A 2 is true here but false in
// drapeauUn.
bool drapeauNonNul(const QVariantMap& ligne, const QString& colonne, bool defaut)
{
    const auto v = nombreOptionnel(ligne, colonne);
    return v ? *v != 0 : defaut;
}

bool drapeauUn(const QVariantMap& ligne, const QString& colonne, bool defaut)
{
    const auto v = nombreOptionnel(ligne, colonne);
    return v ? *v == 1 : defaut;
}

std::optional<QDateTime> instantOptionnel(const QVariantMap& ligne, const QString& colonne)
{
    const auto v = texteOptionnel(ligne, colonne);
    if (!v)
        return std::nullopt;
    return instantFromText(*v, colonne);
}

QDateTime instant(const QVariantMap& ligne, const QString& colonne)
{
    return instantFromText(texte(ligne, colonne), colonne);
}

// An invalid QVariant is null to valeurLigne, so an absent value written this way reads back as
// absent.
QVariant ouNul(const std::optional<QString>& valeur)
{
    return valeur ? QVariant(*valeur) : QVariant();
}

QVariant ouNul(const std::optional<double>& valeur)
{
    return valeur ? QVariant(*valeur) : QVariant();
}

// An int passes estNumerique, and 1 is true for both row flag readers, so a flag written this way
// reads back the same through either.
int enDrapeau(bool valeur)
{
    return valeur ? 1 : 0;
}

} // namespace champs
