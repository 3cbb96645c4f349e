#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// Instants in the local database: fixed-width local ISO-8601 text ("2026-03-02T09:00:00.000"),
// so that comparing the texts compares the instants.
QString localIsoText(const QDateTime& instant);

// An ISO-8601 instant read leniently (with or without milliseconds, offset or "Z"); nothing when it does not parse.
std::optional<QDateTime> parseIsoInstant(const QString& text);
