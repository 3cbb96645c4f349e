#pragma once

#include "json_fields.h"

#include <QJsonArray>
#include <QJsonObject>

// A member of the staff as the server lists them: active, in no shop; `extra` adds or replaces fields.
inline QJsonObject utilisateurJson(const QString& id, const QString& role, const QJsonObject& extra = {})
{
    return avecChamps(QJsonObject { { "id", id }, { "role", role }, { "active", true },
                          { "createdAt", "2026-01-05T08:00:00Z" }, { "shopIds", QJsonArray {} } },
        extra);
}
