/*
 * Reads a report's action lines from JSON and writes them back, skipping unusable elements rather
 * than refusing the whole list.
 */
#include "features/dashboard/domain/bilan_action.h"

#include <QJsonArray>

QList<BilanAction> BilanAction::listFromJson(const QJsonValue& json)
{
    if (champs_json::absent(json))
        return {};
    if (!json.isArray())
        champs::typeIncorrect(QStringLiteral("actions"));
    QList<BilanAction> actions;
    for (const QJsonValue& element : json.toArray()) {
        if (!element.isObject())
            continue;
        const QJsonObject o = element.toObject();
        const QJsonValue text = o.value(QStringLiteral("text"));
        if (!text.isString() || text.toString().trimmed().isEmpty())
            continue;
        const QJsonValue code = o.value(QStringLiteral("code"));
        // A code that is absent or not a string becomes an empty one and the line is kept: only
        // the sentence is indispensable.
        actions.append({ code.isString() ? code.toString() : QString(), text.toString() });
    }
    return actions;
}

QJsonObject BilanAction::toJson() const
{
    return { { QStringLiteral("code"), code }, { QStringLiteral("text"), text } };
}
