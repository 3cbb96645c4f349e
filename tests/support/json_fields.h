#pragma once

#include <QJsonObject>

// `base` with each of `fields` added, or put in place of its own: a sample answer with a test's own values.
inline QJsonObject avecChamps(QJsonObject base, const QJsonObject& fields)
{
    for (auto it = fields.begin(); it != fields.end(); ++it)
        base.insert(it.key(), it.value());
    return base;
}
