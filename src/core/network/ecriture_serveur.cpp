/*
 * Serialises JSON values by walking them recursively and appending to one QString, converted to
 * UTF-8 only at the end. Object keys and string values share the same escaping, and numbers held
 * as reals go through texteDecimal, so a non-finite one aborts the whole text with its
 * ArgumentError. Commas are written before every element but the first, so empty arrays and
 * objects come out as [] and {}.
 */
#include "core/network/ecriture_serveur.h"

#include "platform/errors/app_errors.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QVariant>
#include <cmath>

namespace {

void ecrireTexteJson(const QString& texte, QString& sortie)
{
    // Read in parallel with lettres: the character at index k is written as a backslash and
    // lettres[k], so both must keep the same order. A line feed, at index 4, gives \n.
    static const QString echappes = QStringLiteral("\"\\\b\f\n\r\t");
    static const char lettres[] = "\"\\bfnrt";
    sortie += QLatin1Char('"');
    for (qsizetype i = 0; i < texte.size(); ++i) {
        const QChar c = texte.at(i);
        const qsizetype k = echappes.indexOf(c);
        // A lone half of a surrogate pair has no UTF-8 form: escaped, so that it reads back the same.
        const bool seul = (c.isHighSurrogate() && !(i + 1 < texte.size() && texte.at(i + 1).isLowSurrogate()))
            || (c.isLowSurrogate() && !(i > 0 && texte.at(i - 1).isHighSurrogate()));
        if (k >= 0) {
            sortie += QLatin1Char('\\');
            sortie += QLatin1Char(lettres[k]);
        } else if (c.unicode() < 0x20 || seul) {
            sortie += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        } else {
            sortie += c;
        }
    }
    sortie += QLatin1Char('"');
}

void ecrireValeurJson(const QJsonValue& valeur, QString& sortie)
{
    switch (valeur.type()) {
    case QJsonValue::Bool:
        sortie += valeur.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        break;
    case QJsonValue::Double: {
        // Qt keeps apart a number read or given as an integer and one given as a real.
        const QVariant nombre = valeur.toVariant();
        sortie += nombre.typeId() == QMetaType::LongLong ? QString::number(nombre.toLongLong())
                                                         : texteDecimal(valeur.toDouble());
        break;
    }
    case QJsonValue::String:
        ecrireTexteJson(valeur.toString(), sortie);
        break;
    case QJsonValue::Array: {
        sortie += QLatin1Char('[');
        bool premier = true;
        for (const QJsonValue& element : valeur.toArray()) {
            if (!premier)
                sortie += QLatin1Char(',');
            premier = false;
            ecrireValeurJson(element, sortie);
        }
        sortie += QLatin1Char(']');
        break;
    }
    case QJsonValue::Object: {
        sortie += QLatin1Char('{');
        const QJsonObject objet = valeur.toObject();
        bool premier = true;
        for (auto it = objet.constBegin(); it != objet.constEnd(); ++it) {
            if (!premier)
                sortie += QLatin1Char(',');
            premier = false;
            ecrireTexteJson(it.key(), sortie);
            sortie += QLatin1Char(':');
            ecrireValeurJson(it.value(), sortie);
        }
        sortie += QLatin1Char('}');
        break;
    }
    // An undefined value has no JSON form, so it is written as null, which keeps the surrounding
    // text valid.
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        sortie += QStringLiteral("null");
        break;
    }
}

} // namespace

QString texteDecimal(double valeur)
{
    if (!std::isfinite(valeur))
        throw ArgumentError(QStringLiteral("Un nombre illisible ne peut pas être envoyé au serveur."));
    QString texte = QString::number(valeur, 'f', QLocale::FloatingPointShortest);
    // Shortest digits drop the point of a whole number: 1500 arrives here as "1500" and leaves as
    // "1500.0", while 0.1 is left alone.
    if (!texte.contains(QLatin1Char('.')))
        texte += QStringLiteral(".0");
    return texte;
}

QByteArray jsonCompact(const QJsonValue& valeur)
{
    QString sortie;
    ecrireValeurJson(valeur, sortie);
    // Lone surrogates are already plain ASCII escapes by now, so this conversion has none to
    // replace.
    return sortie.toUtf8();
}
