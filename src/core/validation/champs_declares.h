#pragma once

#include "core/local_db/local_time_text.h"
#include "core/validation/record_fields.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

// A record's fields declared once, each with its JSON key, its column and its kind; reading from the
// server's JSON, reading from a row and writing a row are derived from that list, with the rules of
// record_fields.h (a required value missing or of the wrong type refuses the whole record). Fields with
// rules of their own stay hand-written beside the list.
namespace champs_declares {

template <typename R> struct Champ
{
    std::function<void(R&, const QJsonObject&)> depuisJson;
    std::function<void(R&, const QVariantMap&)> depuisLigne;
    std::function<void(const R&, QVariantMap&)> versLigne;
};

template <typename R> R depuisJson(const QJsonObject& json, const QList<Champ<R>>& champs, R record = {})
{
    for (const Champ<R>& c : champs)
        c.depuisJson(record, json);
    return record;
}

template <typename R> R depuisLigne(const QVariantMap& ligne, const QList<Champ<R>>& champs, R record = {})
{
    for (const Champ<R>& c : champs)
        c.depuisLigne(record, ligne);
    return record;
}

template <typename R> QVariantMap versLigne(const R& record, const QList<Champ<R>>& champs)
{
    QVariantMap ligne;
    for (const Champ<R>& c : champs)
        c.versLigne(record, ligne);
    return ligne;
}

// Required text.
template <typename R> Champ<R> texte(const char* cle, const char* colonne, QString R::*membre)
{
    const QString k = QString::fromLatin1(cle), col = QString::fromLatin1(colonne);
    return { [=](R& r, const QJsonObject& j) { r.*membre = champs::texte(j, k); },
        [=](R& r, const QVariantMap& l) { r.*membre = champs::texte(l, col); },
        [=](const R& r, QVariantMap& l) { l.insert(col, r.*membre); } };
}

// Text that may be absent; kept as null.
template <typename R> Champ<R> texteOptionnel(const char* cle, const char* colonne, std::optional<QString> R::*membre)
{
    const QString k = QString::fromLatin1(cle), col = QString::fromLatin1(colonne);
    return { [=](R& r, const QJsonObject& j) { r.*membre = champs::texteOptionnel(j, k); },
        [=](R& r, const QVariantMap& l) { r.*membre = champs::texteOptionnel(l, col); },
        [=](const R& r, QVariantMap& l) { l.insert(col, champs::ouNul(r.*membre)); } };
}

// A whole number, `defaut` when absent.
template <typename R> Champ<R> entierOu(const char* cle, const char* colonne, int R::*membre, int defaut)
{
    const QString k = QString::fromLatin1(cle), col = QString::fromLatin1(colonne);
    return { [=](R& r, const QJsonObject& j) { r.*membre = champs::entierOu(j, k, defaut); },
        [=](R& r, const QVariantMap& l) { r.*membre = champs::entierOu(l, col, defaut); },
        [=](const R& r, QVariantMap& l) { l.insert(col, r.*membre); } };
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
        [=](const R& r, QVariantMap& l) { l.insert(col, champs::enDrapeau(r.*membre)); } };
}

// A required instant: from the server in local time, kept as fixed-width local text.
template <typename R> Champ<R> instant(const char* cle, const char* colonne, QDateTime R::*membre)
{
    const QString k = QString::fromLatin1(cle), col = QString::fromLatin1(colonne);
    return { [=](R& r, const QJsonObject& j) { r.*membre = champs::instant(j, k).toLocalTime(); },
        [=](R& r, const QVariantMap& l) { r.*membre = champs::instant(l, col); },
        [=](const R& r, QVariantMap& l) { l.insert(col, localIsoText(r.*membre)); } };
}

// An instant that may be absent; kept as null.
template <typename R>
Champ<R> instantOptionnel(const char* cle, const char* colonne, std::optional<QDateTime> R::*membre)
{
    const QString k = QString::fromLatin1(cle), col = QString::fromLatin1(colonne);
    return { [=](R& r, const QJsonObject& j) {
                if (const std::optional<QDateTime> at = champs::instantOptionnel(j, k))
                    r.*membre = at->toLocalTime();
                else
                    r.*membre = std::nullopt;
            },
        [=](R& r, const QVariantMap& l) { r.*membre = champs::instantOptionnel(l, col); },
        [=](const R& r, QVariantMap& l) {
            l.insert(col, r.*membre ? QVariant(localIsoText(*(r.*membre))) : QVariant());
        } };
}

} // namespace champs_declares
