/*
 * Writes instants as local-time text with three millisecond digits, and reads ISO text back as
 * local time whatever its offset.
 */
#include "core/local_db/local_time_text.h"

QString localIsoText(const QDateTime& instant)
{
    return instant.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

std::optional<QDateTime> parseIsoInstant(const QString& text)
{
    const QDateTime parsed = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toLocalTime();
}
