#pragma once

#include "core/sync/declared_payload.h"
#include "core/validation/record_fields.h"
#include "platform/errors/app_errors.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <type_traits>

// Records read from (and written to) the server's JSON only. A value that is not a record's field is read
// alone with the readers of record_fields.h.
namespace champs_json {

// A record's fields declared once: a JSON key and the member it fills. Decoding and encoding are derived
// from that list, with the rules and the words of record_fields.h; the kind of a field is the type of its
// member:
// - QString: text; qint64: any number truncated toward zero; int: a whole number (a fraction, or one beyond
//   the integer's range, is of the wrong type); double: an amount kept as it came;
// - bool: a JSON boolean; QDateTime: an ISO-8601 text, kept with the offset it came with;
// - std::optional<…>: none when absent or null, written back as null;
// - a record (with fromJson/toJson): an object;
// - QList<…>: a list; every element must have the element's kind.
// Absent or null gives the kind's empty value unless the field says otherwise. A present value of another
// JSON type refuses the whole record (ArgumentError naming the key).

using champs::absent;

template <typename T> struct Codec
{
    static T vide() { return T {}; }
    static T lire(const QJsonValue& v, const QString& cle)
    {
        if (!v.isObject())
            champs::typeIncorrect(cle);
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

template <> struct Codec<int>
{
    static int vide() { return 0; }
    static int lire(const QJsonValue& v, const QString& cle);
    static QJsonValue ecrire(int valeur) { return valeur; }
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

// An object kept as it came, for a part that its own screens read.
template <> struct Codec<QJsonObject>
{
    static QJsonObject vide() { return {}; }
    static QJsonObject lire(const QJsonValue& v, const QString& cle)
    {
        if (!v.isObject())
            champs::typeIncorrect(cle);
        return v.toObject();
    }
    static QJsonValue ecrire(const QJsonObject& valeur) { return valeur; }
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
            champs::typeIncorrect(cle);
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

// A number's whole part, toward zero; beyond the integer's range it is of the wrong type.
int partieEntiere(const QJsonValue& v, const QString& cle);

// An instant's calendar parts as written, with no zone conversion; a bare day is its midnight. Absent is
// refused as missing.
QDateTime partiesDuCalendrier(const QJsonValue& v, const QString& cle);

// The same, for a field read by luPar: absent or null gives `Defaut`.
template <int Defaut> int partieEntiereOu(const QJsonValue& v, const QString& cle)
{
    return absent(v) ? Defaut : partieEntiere(v, cle);
}

// One field of record R.
template <typename R> struct Champ
{
    QString cle;
    std::function<void(R&, const QJsonValue&)> lire; // the value may be absent or null
    std::function<void(const R&, QJsonObject&)> ecrire;
};

// A field whose absence gives the default of its kind, read only: for the records that are never written
// back (a record kept in it needs no toJson).
template <typename R, typename T> Champ<R> champLu(const char* cle, T R::*membre)
{
    const QString nom = QString::fromLatin1(cle);
    return { nom,
        [membre, nom](R& r, const QJsonValue& v) { r.*membre = absent(v) ? Codec<T>::vide() : Codec<T>::lire(v, nom); },
        [](const R&, QJsonObject&) {} };
}

// A field whose absence gives the default of its kind.
template <typename R, typename T> Champ<R> champ(const char* cle, T R::*membre)
{
    Champ<R> c = champLu(cle, membre);
    c.ecrire = [membre, nom = c.cle](const R& r, QJsonObject& json) { json.insert(nom, Codec<T>::ecrire(r.*membre)); };
    return c;
}

// The same field, refused when absent.
template <typename R> Champ<R> exige(Champ<R> c)
{
    c.lire = [lireSiPresent = c.lire, nom = c.cle](R& r, const QJsonValue& v) {
        if (absent(v))
            champs::manquant(nom);
        lireSiPresent(r, v);
    };
    return c;
}

// A field that must be present and of its kind.
template <typename R, typename T> Champ<R> requis(const char* cle, T R::*membre)
{
    return exige(champ(cle, membre));
}

// The same, read only: for the records that are never written back.
template <typename R, typename T> Champ<R> requiredRead(const char* cle, T R::*membre)
{
    return exige(champLu(cle, membre));
}

// A field read by a rule of its own, `lecteur(value, key)`, given the value even when absent or
// null. Read only: it is not written back.
template <typename R, typename T, typename Lecteur> Champ<R> luPar(const char* cle, T R::*membre, Lecteur lecteur)
{
    const QString nom = QString::fromLatin1(cle);
    return { nom, [membre, lecteur, nom](R& r, const QJsonValue& v) { r.*membre = lecteur(v, nom); },
        [](const R&, QJsonObject&) {} };
}

// A field with its own default.
template <typename R, typename T> Champ<R> ou(const char* cle, T R::*membre, const T& defaut)
{
    Champ<R> c = champ(cle, membre);
    c.lire = [lireSiPresent = c.lire, membre, defaut](R& r, const QJsonValue& v) {
        if (absent(v))
            r.*membre = defaut;
        else
            lireSiPresent(r, v);
    };
    return c;
}

// An instant field given back in local time.
template <typename R, typename T> Champ<R> enHeureLocale(Champ<R> c, T R::*membre)
{
    c.lire = [lireTel = c.lire, membre](R& r, const QJsonValue& v) {
        lireTel(r, v);
        if constexpr (std::is_same_v<T, QDateTime>)
            r.*membre = (r.*membre).toLocalTime();
        else if (r.*membre)
            r.*membre = (r.*membre)->toLocalTime();
    };
    return c;
}

// A value checked for its kind when present, not kept and not written back.
template <typename R, typename T> Champ<R> verifie(const char* cle)
{
    const QString nom = QString::fromLatin1(cle);
    return { nom,
        [nom](R&, const QJsonValue& v) {
            if (!absent(v))
                (void)Codec<T>::lire(v, nom);
        },
        [](const R&, QJsonObject&) {} };
}

// A value checked by a rule of its own, `lecteur(value, key)`, not kept and not written back.
template <typename R, typename Lecteur> Champ<R> verifiePar(const char* cle, Lecteur lecteur)
{
    const QString nom = QString::fromLatin1(cle);
    return { nom, [nom, lecteur](R&, const QJsonValue& v) { (void)lecteur(v, nom); }, [](const R&, QJsonObject&) {} };
}

// The same field left out of the JSON while it holds its kind's empty value: none, an empty list, false.
template <typename R, typename T> Champ<R> omisSiVide(Champ<R> c, T R::*membre)
{
    c.ecrire = [membre, nom = c.cle](const R& r, QJsonObject& json) {
        if (!(r.*membre == Codec<T>::vide()))
            json.insert(nom, Codec<T>::ecrire(r.*membre));
    };
    return c;
}

// An optional value left out of the JSON when it holds none.
template <typename R, typename T> Champ<R> omisSiAbsent(const char* cle, std::optional<T> R::*membre)
{
    return omisSiVide(champ(cle, membre), membre);
}

// The fields of a part that several records share (their base), as fields of one of them.
template <typename R, typename Partie> QList<Champ<R>> champsDeLaPartie(const QList<Champ<Partie>>& champs)
{
    QList<Champ<R>> deR;
    for (const Champ<Partie>& c : champs)
        deR.append({ c.cle, c.lire, c.ecrire });
    return deR;
}

// While one lives on a thread, records are read past damage, as the readers that must go on past a damaged
// payload read them (the stock it takes, the records it names, its line on the pending operations' screen):
// each field is read on its own, one that does not read is left empty and its key noted, and a number written
// as a text that reads as a number (lireNombreSaisi) is that number. Scopes nest; the innermost notes.
class PastDamage
{
public:
    PastDamage();
    ~PastDamage();
    PastDamage(const PastDamage&) = delete;
    PastDamage& operator=(const PastDamage&) = delete;

    static PastDamage* current();
    void note(const QString& key) { m_unreadKeys.append(key); }
    // The keys of the fields that did not read, those of nested records included.
    const QStringList& unreadKeys() const { return m_unreadKeys; }

private:
    QStringList m_unreadKeys;
    PastDamage* m_outer;
};

template <typename R> R lire(const QJsonObject& json, const QList<Champ<R>>& champs, R record = {})
{
    PastDamage* pastDamage = PastDamage::current();
    for (const Champ<R>& c : champs) {
        if (!pastDamage) {
            c.lire(record, json.value(c.cle));
            continue;
        }
        try {
            c.lire(record, json.value(c.cle));
        } catch (const ArgumentError&) {
            pastDamage->note(c.cle);
        }
    }
    return record;
}

// A payload whose type is known read past damage (a line of the pending operations' screen is given it alone);
// none for a record whose own reading refuses it even so. The keys that did not read go to `unreadKeys`.
template <typename R>
std::optional<R> readPastDamage(
    const DeclaredPayload<R>&, const QJsonObject& payload, QStringList* unreadKeys = nullptr)
{
    PastDamage pastDamage;
    std::optional<R> read;
    try {
        read = R::fromJson(payload);
    } catch (const ArgumentError&) {
    }
    if (unreadKeys)
        *unreadKeys = pastDamage.unreadKeys();
    return read;
}

// The same for a queued operation; none for an operation of another type.
template <typename R>
std::optional<R> readPastDamage(
    const DeclaredPayload<R>& declared, const PendingOperation& operation, QStringList* unreadKeys = nullptr)
{
    return declared.holds(operation) ? readPastDamage(declared, operation.payload, unreadKeys) : std::nullopt;
}

template <typename R> QJsonObject ecrire(const R& record, const QList<Champ<R>>& champs)
{
    return champs::ecritParChaque<QJsonObject>(record, champs, &Champ<R>::ecrire);
}

// Fields of the record kept in an object of their own under `cle`: absent or null reads as an empty object,
// so each of its fields as absent.
template <typename R> Champ<R> inObject(const char* cle, const QList<Champ<R>>& inner)
{
    const QString nom = QString::fromLatin1(cle);
    return { nom,
        [nom, inner](R& r, const QJsonValue& v) {
            if (!absent(v) && !v.isObject())
                champs::typeIncorrect(nom);
            const QJsonObject objet = v.toObject();
            for (const Champ<R>& c : inner)
                c.lire(r, objet.value(c.cle));
        },
        [nom, inner](const R& r, QJsonObject& json) { json.insert(nom, ecrire(r, inner)); } };
}

// A list decoder for a record kind: any JSON value, absent or null giving the empty list.
template <typename T> QList<T> listeDepuis(const QJsonValue& v, const QString& cle)
{
    return absent(v) ? QList<T> {} : Codec<QList<T>>::lire(v, cle);
}

} // namespace champs_json
