#pragma once

#include "core/local_db/local_time_text.h"
#include "core/validation/record_fields.h"
#include "platform/errors/app_errors.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

// A record kept in a local table as well: its fields declared once, each with its JSON key, its column and its
// kind; reading from the server's JSON, reading from a row and writing a row are derived from that list, with
// the readers and the words of record_fields.h (a required value missing or of the wrong type refuses the
// whole record). Writing back the server's JSON is derived too, for the records that send themselves whole:
// every key present, null for absent, instants in UTC. A record the device never keeps in a table is declared
// with champs_json.h, on the same readers and in the same words.
namespace champs_declares {

template <typename R> struct Champ
{
    std::function<void(R&, const QJsonObject&)> depuisJson;
    std::function<void(R&, const QVariantMap&)> depuisLigne;
    std::function<void(const R&, QVariantMap&)> versLigne;
    std::function<void(const R&, QJsonObject&)> versJson;
};

template <typename R> R depuisJson(const QJsonObject& json, const QList<Champ<R>>& champs, R record = {})
{
    return champs::luParChaque(json, champs, &Champ<R>::depuisJson, std::move(record));
}

template <typename R> R depuisLigne(const QVariantMap& ligne, const QList<Champ<R>>& champs, R record = {})
{
    return champs::luParChaque(ligne, champs, &Champ<R>::depuisLigne, std::move(record));
}

template <typename R> QVariantMap versLigne(const R& record, const QList<Champ<R>>& champs)
{
    return champs::ecritParChaque<QVariantMap>(record, champs, &Champ<R>::versLigne);
}

template <typename R> QJsonObject versJson(const R& record, const QList<Champ<R>>& champs)
{
    return champs::ecritParChaque<QJsonObject>(record, champs, &Champ<R>::versJson);
}

// A list, each element read by `lire`; absent or null is an empty list. `cle` names it in a refusal.
template <typename T, typename Lire> QList<T> lireListe(const QJsonValue& valeur, const QString& cle, Lire lire)
{
    if (champs::absent(valeur))
        return {};
    if (!valeur.isArray())
        champs::typeIncorrect(cle);
    QList<T> elements;
    for (const QJsonValue& element : valeur.toArray()) {
        if (!element.isObject())
            champs::typeIncorrect(cle);
        elements.append(lire(element.toObject()));
    }
    return elements;
}

template <typename T> QJsonArray tableauDe(const QList<T>& elements)
{
    QJsonArray tableau;
    for (const T& element : elements)
        tableau.append(element.toJson());
    return tableau;
}

// The list as a column keeps it: compact JSON text.
template <typename T> QString texteDeListe(const QList<T>& elements)
{
    return QString::fromUtf8(QJsonDocument(tableauDe(elements)).toJson(QJsonDocument::Compact));
}

// The same field required in the server's JSON, where the server always sends it, while an old row may lack
// it and takes the field's default.
template <typename R> Champ<R> requiredInJson(const char* cle, Champ<R> c)
{
    c.depuisJson = [lire = std::move(c.depuisJson), k = QString::fromLatin1(cle)](R& r, const QJsonObject& j) {
        if (champs::absent(j.value(k)))
            champs::manquant(k);
        lire(r, j);
    };
    return c;
}

// Required text.
template <typename R> Champ<R> texte(const char* cle, const char* colonne, QString R::*membre)
{
    const QString k = QString::fromLatin1(cle), col = QString::fromLatin1(colonne);
    return { [=](R& r, const QJsonObject& j) { r.*membre = champs::texte(j, k); },
        [=](R& r, const QVariantMap& l) { r.*membre = champs::texte(l, col); },
        [=](const R& r, QVariantMap& l) { l.insert(col, r.*membre); },
        [=](const R& r, QJsonObject& j) { j.insert(k, r.*membre); } };
}

// Text that may be absent; kept as null.
template <typename R> Champ<R> texteOptionnel(const char* cle, const char* colonne, std::optional<QString> R::*membre)
{
    const QString k = QString::fromLatin1(cle), col = QString::fromLatin1(colonne);
    return { [=](R& r, const QJsonObject& j) { r.*membre = champs::texteOptionnel(j, k); },
        [=](R& r, const QVariantMap& l) { r.*membre = champs::texteOptionnel(l, col); },
        [=](const R& r, QVariantMap& l) { l.insert(col, champs::ouNul(r.*membre)); },
        [=](const R& r, QJsonObject& j) { j.insert(k, r.*membre ? QJsonValue(*(r.*membre)) : QJsonValue()); } };
}

// Text, `defaut` when absent.
template <typename R> Champ<R> texteOu(const char* cle, const char* colonne, QString R::*membre, const char* defaut)
{
    const QString k = QString::fromLatin1(cle), col = QString::fromLatin1(colonne), d = QString::fromLatin1(defaut);
    return { [=](R& r, const QJsonObject& j) { r.*membre = champs::texteOu(j, k, d); },
        [=](R& r, const QVariantMap& l) { r.*membre = champs::texteOu(l, col, d); },
        [=](const R& r, QVariantMap& l) { l.insert(col, r.*membre); },
        [=](const R& r, QJsonObject& j) { j.insert(k, r.*membre); } };
}

// A whole number, `defaut` when absent.
template <typename R> Champ<R> entierOu(const char* cle, const char* colonne, int R::*membre, int defaut)
{
    const QString k = QString::fromLatin1(cle), col = QString::fromLatin1(colonne);
    return { [=](R& r, const QJsonObject& j) { r.*membre = champs::entierOu(j, k, defaut); },
        [=](R& r, const QVariantMap& l) { r.*membre = champs::entierOu(l, col, defaut); },
        [=](const R& r, QVariantMap& l) { l.insert(col, r.*membre); },
        [=](const R& r, QJsonObject& j) { j.insert(k, r.*membre); } };
}

// A whole number that may be absent; kept as null.
template <typename R> Champ<R> entierOptionnel(const char* cle, const char* colonne, std::optional<int> R::*membre)
{
    const QString k = QString::fromLatin1(cle), col = QString::fromLatin1(colonne);
    return { [=](R& r, const QJsonObject& j) {
                r.*membre = champs::nombreOptionnel(j, k) ? std::optional<int>(champs::entier(j, k)) : std::nullopt;
            },
        [=](R& r, const QVariantMap& l) {
            r.*membre
                = champs::nombreOptionnel(l, col) ? std::optional<int>(champs::entierOu(l, col, 0)) : std::nullopt;
        },
        [=](const R& r, QVariantMap& l) { l.insert(col, r.*membre ? QVariant(*(r.*membre)) : QVariant()); },
        [=](const R& r, QJsonObject& j) { j.insert(k, r.*membre ? QJsonValue(*(r.*membre)) : QJsonValue()); } };
}

// A required number.
template <typename R> Champ<R> nombre(const char* cle, const char* colonne, double R::*membre)
{
    const QString k = QString::fromLatin1(cle), col = QString::fromLatin1(colonne);
    return { [=](R& r, const QJsonObject& j) { r.*membre = champs::nombre(j, k); },
        [=](R& r, const QVariantMap& l) { r.*membre = champs::nombre(l, col); },
        [=](const R& r, QVariantMap& l) { l.insert(col, r.*membre); },
        [=](const R& r, QJsonObject& j) { j.insert(k, r.*membre); } };
}

// A number, `defaut` when absent.
template <typename R> Champ<R> nombreOu(const char* cle, const char* colonne, double R::*membre, double defaut)
{
    const QString k = QString::fromLatin1(cle), col = QString::fromLatin1(colonne);
    return { [=](R& r, const QJsonObject& j) { r.*membre = champs::nombreOu(j, k, defaut); },
        [=](R& r, const QVariantMap& l) { r.*membre = champs::nombreOu(l, col, defaut); },
        [=](const R& r, QVariantMap& l) { l.insert(col, r.*membre); },
        [=](const R& r, QJsonObject& j) { j.insert(k, r.*membre); } };
}

// A number that may be absent; kept as null.
template <typename R> Champ<R> nombreOptionnel(const char* cle, const char* colonne, std::optional<double> R::*membre)
{
    const QString k = QString::fromLatin1(cle), col = QString::fromLatin1(colonne);
    return { [=](R& r, const QJsonObject& j) { r.*membre = champs::nombreOptionnel(j, k); },
        [=](R& r, const QVariantMap& l) { r.*membre = champs::nombreOptionnel(l, col); },
        [=](const R& r, QVariantMap& l) { l.insert(col, champs::ouNul(r.*membre)); },
        [=](const R& r, QJsonObject& j) { j.insert(k, r.*membre ? QJsonValue(*(r.*membre)) : QJsonValue()); } };
}

// How a flag column reads: true for any value but 0, or only for exactly 1.
enum class Drapeau { nonNul, un };

// A flag, `defaut` when absent; kept as 1 or 0.
template <typename R> Champ<R> drapeau(const char* cle, const char* colonne, bool R::*membre, bool defaut, Drapeau lu)
{
    const QString k = QString::fromLatin1(cle), col = QString::fromLatin1(colonne);
    return { [=](R& r, const QJsonObject& j) { r.*membre = champs::drapeau(j, k, defaut); },
        [=](R& r, const QVariantMap& l) {
            r.*membre = lu == Drapeau::un ? champs::drapeauUn(l, col, defaut) : champs::drapeauNonNul(l, col, defaut);
        },
        [=](const R& r, QVariantMap& l) { l.insert(col, champs::enDrapeau(r.*membre)); },
        [=](const R& r, QJsonObject& j) { j.insert(k, r.*membre); } };
}

// A required instant: in local time, kept as fixed-width local text.
template <typename R> Champ<R> instant(const char* cle, const char* colonne, QDateTime R::*membre)
{
    const QString k = QString::fromLatin1(cle), col = QString::fromLatin1(colonne);
    return { [=](R& r, const QJsonObject& j) { r.*membre = champs::instant(j, k).toLocalTime(); },
        [=](R& r, const QVariantMap& l) { r.*membre = champs::instant(l, col).toLocalTime(); },
        [=](const R& r, QVariantMap& l) { l.insert(col, localIsoText(r.*membre)); },
        [=](const R& r, QJsonObject& j) { j.insert(k, (r.*membre).toUTC().toString(Qt::ISODateWithMs)); } };
}

// An instant that may be absent, in local time; kept as null.
template <typename R>
Champ<R> instantOptionnel(const char* cle, const char* colonne, std::optional<QDateTime> R::*membre)
{
    const QString k = QString::fromLatin1(cle), col = QString::fromLatin1(colonne);
    const auto local = [](const std::optional<QDateTime>& at) {
        return at ? std::optional<QDateTime>(at->toLocalTime()) : std::nullopt;
    };
    return { [=](R& r, const QJsonObject& j) { r.*membre = local(champs::instantOptionnel(j, k)); },
        [=](R& r, const QVariantMap& l) { r.*membre = local(champs::instantOptionnel(l, col)); },
        [=](const R& r, QVariantMap& l) {
            l.insert(col, r.*membre ? QVariant(localIsoText(*(r.*membre))) : QVariant());
        },
        [=](const R& r, QJsonObject& j) {
            j.insert(k, r.*membre ? QJsonValue((r.*membre)->toUTC().toString(Qt::ISODateWithMs)) : QJsonValue());
        } };
}

// An instant or a day that may be absent, kept as written: a bare day stays the local midnight it stood for.
template <typename R> Champ<R> instantTelQuel(const char* cle, const char* colonne, std::optional<QDateTime> R::*membre)
{
    const QString k = QString::fromLatin1(cle), col = QString::fromLatin1(colonne);
    const auto ecrit = [](const std::optional<QDateTime>& at) {
        return at ? std::optional<QString>(at->toString(Qt::ISODateWithMs)) : std::nullopt;
    };
    return { [=](R& r, const QJsonObject& j) { r.*membre = champs::instantOptionnel(j, k); },
        [=](R& r, const QVariantMap& l) { r.*membre = champs::instantOptionnel(l, col); },
        [=](const R& r, QVariantMap& l) { l.insert(col, champs::ouNul(ecrit(r.*membre))); },
        [=](const R& r, QJsonObject& j) {
            const std::optional<QString> t = ecrit(r.*membre);
            j.insert(k, t ? QJsonValue(*t) : QJsonValue());
        } };
}

// A list of records, each read by `lire` and written by its toJson(); absent is empty. The column keeps
// it as compact JSON text and must hold a list.
template <typename R, typename T>
Champ<R> liste(const char* cle, const char* colonne, QList<T> R::*membre, T (*lire)(const QJsonObject&))
{
    const QString k = QString::fromLatin1(cle), col = QString::fromLatin1(colonne);
    return { [=](R& r, const QJsonObject& j) { r.*membre = lireListe<T>(j.value(k), k, lire); },
        [=](R& r, const QVariantMap& l) {
            const QJsonDocument document = QJsonDocument::fromJson(l.value(col).toString().toUtf8());
            if (!document.isArray())
                champs::typeIncorrect(col);
            r.*membre = lireListe<T>(QJsonValue(document.array()), col, lire);
        },
        [=](const R& r, QVariantMap& l) { l.insert(col, texteDeListe(r.*membre)); },
        [=](const R& r, QJsonObject& j) { j.insert(k, tableauDe(r.*membre)); } };
}

// The same field read by one rule from the server's JSON and by another from the local table.
template <typename R> Champ<R> bySource(Champ<R> duServeur, const Champ<R>& deLaTable)
{
    duServeur.depuisLigne = deLaTable.depuisLigne;
    duServeur.versLigne = deLaTable.versLigne;
    return duServeur;
}

// A field only the server tells: the local table keeps no column for it.
template <typename R> Champ<R> serverOnly(Champ<R> c)
{
    c.depuisLigne = [](R&, const QVariantMap&) {};
    c.versLigne = [](const R&, QVariantMap&) {};
    return c;
}

// A field only the server tells, read by a rule of its own, `lecteur(value, key)`, given the value even when
// absent or null; not written back.
template <typename R, typename T, typename Lecteur>
Champ<R> serverOnlyReadBy(const char* cle, T R::*membre, Lecteur lecteur)
{
    return { [membre, lecteur, k = QString::fromLatin1(cle)](
                 R& r, const QJsonObject& j) { r.*membre = lecteur(j.value(k), k); },
        [](R&, const QVariantMap&) {}, [](const R&, QVariantMap&) {}, [](const R&, QJsonObject&) {} };
}

// The server's id of a record the device may create offline: the server always sends it, a row the device
// wrote before the server answered has none.
template <typename R> Champ<R> serverId(std::optional<QString> R::*membre)
{
    return requiredInJson("id", texteOptionnel("id", "id", membre));
}

// The device's own id of such a record, read after the server's: one recorded elsewhere has none of its own,
// and its server id stands for it.
template <typename R>
Champ<R> deviceId(const char* cle, const char* colonne, QString R::*membre, std::optional<QString> R::*idServeur)
{
    Champ<R> c = texte(cle, colonne, membre);
    c.depuisJson = [membre, idServeur, k = QString::fromLatin1(cle)](R& r, const QJsonObject& j) {
        r.*membre = champs::texteOu(j, k, (r.*idServeur).value_or(QString()));
    };
    return c;
}

} // namespace champs_declares
