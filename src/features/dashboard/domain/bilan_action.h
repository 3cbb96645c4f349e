#pragma once

#include "core/validation/champs_json.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

// One line of a report's to-do list: an action code and the server's sentence.
struct BilanAction
{
    QString code;
    QString text;

    // Null gives none; anything but a list is refused. Elements that are not objects, or whose sentence is
    // blank, are skipped; the sentence is kept as written.
    static QList<BilanAction> listFromJson(const QJsonValue& json);
    QJsonObject toJson() const;
    bool operator==(const BilanAction&) const = default;
};

// A report's "actions" field.
template <typename R> champs_json::Champ<R> champDesActions(QList<BilanAction> R::*membre)
{
    return { QStringLiteral("actions"),
        [membre](R& r, const QJsonValue& v) { r.*membre = BilanAction::listFromJson(v); },
        [membre](const R& r, QJsonObject& json) {
            json.insert(QStringLiteral("actions"), champs_json::Codec<QList<BilanAction>>::ecrire(r.*membre));
        } };
}
