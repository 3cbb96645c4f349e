#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

// Reading the shape of a server answer before it is trusted: a wrong shape throws an ArgumentError with a
// French sentence, so a malformed answer never replaces a good copy.
QJsonObject objetDe(const QJsonValue& answer);
QJsonArray tableauDe(const QJsonValue& answer);

// Every element must be an object that `parse` accepts; one bad element refuses the whole list.
template <typename T, typename Parse> QList<T> listeDe(const QJsonValue& answer, Parse parse)
{
    QList<T> items;
    const QJsonArray elements = tableauDe(answer);
    items.reserve(elements.size());
    for (const QJsonValue& element : elements)
        items.append(parse(objetDe(element)));
    return items;
}

// A text for a request body, null when absent.
QJsonValue texteOuNul(const std::optional<QString>& value);
// A number for a request body, null when absent.
QJsonValue nombreOuNul(const std::optional<double>& value);
