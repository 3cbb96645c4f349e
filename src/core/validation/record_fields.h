#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

// Typed reading of the records' sources: the API's JSON objects and the local tables' rows.
// A required value that is missing, a value of the wrong type or a date that is not ISO-8601 throws an
// ArgumentError naming the key or column, so a malformed record is refused whole, never half-made.
namespace champs {

// The refusals every reader throws, the only words a malformed record is refused in: "Le champ « key » est
// manquant.", "… n'a pas le type attendu.", "… n'est pas une date ISO-8601.".
[[noreturn]] void manquant(const QString& nom);
[[noreturn]] void typeIncorrect(const QString& nom);
[[noreturn]] void notIsoDate(const QString& nom);

// A JSON value that is absent or null.
bool absent(const QJsonValue& valeur);

// A present JSON value read as its kind, refused otherwise; the key names it in the refusal.
QString textOf(const QJsonValue& valeur, const QString& cle);
double numberOf(const QJsonValue& valeur, const QString& cle);
// A whole number within the integer's range.
int wholeNumberOf(const QJsonValue& valeur, const QString& cle);
bool flagOf(const QJsonValue& valeur, const QString& cle);
// An ISO-8601 text, kept with the offset it came with.
QDateTime instantOf(const QJsonValue& valeur, const QString& cle);
// An object of amounts by key (by payment method, say), in the order its keys are kept; absent is empty.
QList<QPair<QString, double>> amountsByKey(const QJsonValue& valeur, const QString& cle);

// An ISO-8601 text: with a zone designator that instant, without one a local date and time; a date alone
// is its local midnight. Absent when the text is not ISO-8601.
std::optional<QDateTime> lireInstantIso(const QString& texte);

QString texte(const QJsonObject& json, const QString& cle);
std::optional<QString> texteOptionnel(const QJsonObject& json, const QString& cle);
QString texteOu(const QJsonObject& json, const QString& cle, const QString& defaut);
double nombre(const QJsonObject& json, const QString& cle);
std::optional<double> nombreOptionnel(const QJsonObject& json, const QString& cle);
double nombreOu(const QJsonObject& json, const QString& cle, double defaut);
// A whole number; a number with a fraction is of the wrong type.
int entier(const QJsonObject& json, const QString& cle);
int entierOu(const QJsonObject& json, const QString& cle, int defaut);
bool drapeau(const QJsonObject& json, const QString& cle, bool defaut);
QDateTime instant(const QJsonObject& json, const QString& cle);
std::optional<QDateTime> instantOptionnel(const QJsonObject& json, const QString& cle);

QString texte(const QVariantMap& ligne, const QString& colonne);
std::optional<QString> texteOptionnel(const QVariantMap& ligne, const QString& colonne);
QString texteOu(const QVariantMap& ligne, const QString& colonne, const QString& defaut);
double nombre(const QVariantMap& ligne, const QString& colonne);
std::optional<double> nombreOptionnel(const QVariantMap& ligne, const QString& colonne);
double nombreOu(const QVariantMap& ligne, const QString& colonne, double defaut);
int entierOu(const QVariantMap& ligne, const QString& colonne, int defaut);
// A flag column true for any value but 0; null takes the default.
bool drapeauNonNul(const QVariantMap& ligne, const QString& colonne, bool defaut);
// A flag column true only for exactly 1; null takes the default.
bool drapeauUn(const QVariantMap& ligne, const QString& colonne, bool defaut);
QDateTime instant(const QVariantMap& ligne, const QString& colonne);
std::optional<QDateTime> instantOptionnel(const QVariantMap& ligne, const QString& colonne);

// Values as the local tables keep them: null for absent, 1 or 0 for flags.
QVariant ouNul(const std::optional<QString>& valeur);
QVariant ouNul(const std::optional<double>& valeur);
int enDrapeau(bool valeur);

// The walk of a declared list of fields: every field in turn puts the record into `sortie`, or takes it
// from `source`, with the function it holds under `membre`.
template <typename Sortie, typename R, typename Champ, typename Fonction>
Sortie ecritParChaque(const R& record, const QList<Champ>& champs, Fonction Champ::*membre)
{
    Sortie sortie;
    for (const Champ& c : champs)
        (c.*membre)(record, sortie);
    return sortie;
}

template <typename R, typename Source, typename Champ, typename Fonction>
R luParChaque(const Source& source, const QList<Champ>& champs, Fonction Champ::*membre, R record)
{
    for (const Champ& c : champs)
        (c.*membre)(record, source);
    return record;
}

} // namespace champs
