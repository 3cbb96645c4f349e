#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The fields of the report records declared once: a JSON key and the member it fills. Decoding and
// encoding are derived from that list; the kind of a field is the type of its member:
// - QString: text, empty when absent; qint64: any number truncated toward zero, 0 when absent;
// - double: an amount kept as it came, 0 when absent; bool: false when absent;
// - std::optional<…>: none when absent or null, written back as null;
// - a record (with fromJson/toJson): an object, its default record when absent;
// - QList<…>: a list, empty when absent; every element must have the element's kind.
// A present value of another JSON type refuses the whole record (ArgumentError naming the key).
namespace champs_de_bilan {

[[noreturn]] void typeIncorrect(const QString& cle);
[[noreturn]] void manquant(const QString& cle);
bool absent(const QJsonValue& valeur);

template <typename T> struct Codec
{
    static T vide() { return T {}; }
    static T lire(const QJsonValue& v, const QString& cle)
    {
        if (!v.isObject())
            typeIncorrect(cle);
        return T::fromJson(v.toObject());
    }
    static QJsonValue ecrire(const T& valeur) { return valeur.toJson(); }
};

template <> struct Codec<QString>
{
    static QString vide() { return {}; }
    static QString lire(const QJsonValue& v, const QString& cle);
    static QJsonValue ecrire(const QString& valeur) { return valeur; }
};

template <> struct Codec<qint64>
{
    static qint64 vide() { return 0; }
    static qint64 lire(const QJsonValue& v, const QString& cle);
    static QJsonValue ecrire(qint64 valeur) { return valeur; }
};

template <> struct Codec<double>
{
    static double vide() { return 0; }
    static double lire(const QJsonValue& v, const QString& cle);
    static QJsonValue ecrire(double valeur) { return valeur; }
};

template <> struct Codec<bool>
{
    static bool vide() { return false; }
    static bool lire(const QJsonValue& v, const QString& cle);
    static QJsonValue ecrire(bool valeur) { return valeur; }
};

template <> struct Codec<QDateTime>
{
    static QDateTime vide() { return {}; }
    static QDateTime lire(const QJsonValue& v, const QString& cle);
    static QJsonValue ecrire(const QDateTime& valeur) { return valeur.toString(Qt::ISODateWithMs); }
};

template <typename T> struct Codec<std::optional<T>>
{
    static std::optional<T> vide() { return std::nullopt; }
    static std::optional<T> lire(const QJsonValue& v, const QString& cle) { return Codec<T>::lire(v, cle); }
    static QJsonValue ecrire(const std::optional<T>& valeur)
    {
        return valeur ? Codec<T>::ecrire(*valeur) : QJsonValue(QJsonValue::Null);
    }
};

template <typename T> struct Codec<QList<T>>
{
    static QList<T> vide() { return {}; }
    static QList<T> lire(const QJsonValue& v, const QString& cle)
    {
        if (!v.isArray())
            typeIncorrect(cle);
        QList<T> elements;
        for (const QJsonValue& element : v.toArray())
            elements.append(Codec<T>::lire(element, cle));
        return elements;
    }
    static QJsonValue ecrire(const QList<T>& valeurs)
    {
        QJsonArray elements;
        for (const T& valeur : valeurs)
            elements.append(Codec<T>::ecrire(valeur));
        return elements;
    }
};

// One field of record R.
template <typename R> struct Champ
{
    QString cle;
    std::function<void(R&, const QJsonValue&)> lire; // the value may be absent or null
    std::function<void(const R&, QJsonObject&)> ecrire;
};

// A field whose absence gives the default of its kind.
template <typename R, typename T> Champ<R> champ(const char* cle, T R::*membre)
{
    const QString nom = QString::fromLatin1(cle);
    return { nom,
        [membre, nom](R& r, const QJsonValue& v) { r.*membre = absent(v) ? Codec<T>::vide() : Codec<T>::lire(v, nom); },
        [membre, nom](const R& r, QJsonObject& json) { json.insert(nom, Codec<T>::ecrire(r.*membre)); } };
}

// A field that must be present and of its kind.
template <typename R, typename T> Champ<R> requis(const char* cle, T R::*membre)
{
    Champ<R> c = champ(cle, membre);
    const QString nom = c.cle;
    auto lireSiPresent = c.lire;
    c.lire = [lireSiPresent, nom](R& r, const QJsonValue& v) {
        if (absent(v))
            manquant(nom);
        lireSiPresent(r, v);
    };
    return c;
}

// A text field with its own default.
template <typename R> Champ<R> texteOu(const char* cle, QString R::*membre, const char* defaut)
{
    Champ<R> c = champ(cle, membre);
    const QString parDefaut = QString::fromUtf8(defaut);
    auto lireSiPresent = c.lire;
    c.lire = [lireSiPresent, membre, parDefaut](R& r, const QJsonValue& v) {
        if (absent(v))
            r.*membre = parDefaut;
        else
            lireSiPresent(r, v);
    };
    return c;
}

// An optional record left out of the JSON when it holds none.
template <typename R, typename T> Champ<R> omisSiAbsent(const char* cle, std::optional<T> R::*membre)
{
    Champ<R> c = champ(cle, membre);
    c.ecrire = [membre, nom = c.cle](const R& r, QJsonObject& json) {
        if (r.*membre)
            json.insert(nom, Codec<T>::ecrire(*(r.*membre)));
    };
    return c;
}

template <typename R> R lire(const QJsonObject& json, const QList<Champ<R>>& champs)
{
    R record;
    for (const Champ<R>& c : champs)
        c.lire(record, json.value(c.cle));
    return record;
}

template <typename R> QJsonObject ecrire(const R& record, const QList<Champ<R>>& champs)
{
    QJsonObject json;
    for (const Champ<R>& c : champs)
        c.ecrire(record, json);
    return json;
}

// A list decoder for a record kind: any JSON value, absent or null giving the empty list.
template <typename T> QList<T> listeDepuis(const QJsonValue& v, const QString& cle)
{
    return absent(v) ? QList<T> {} : Codec<QList<T>>::lire(v, cle);
}

} // namespace champs_de_bilan
