/*
 * Builds the message of UnreadablePayload: a fixed prefix, then the cause with its first letter
 * lowered.
 */
#include "core/sync/declared_payload.h"

UnreadablePayload::UnreadablePayload(const ArgumentError& why)
    : ArgumentError(prefix() + QStringLiteral(" : ") + why.message().left(1).toLower() + why.message().mid(1))
{
}

QString UnreadablePayload::prefix()
{
    return QStringLiteral("Illisible sur ce téléphone");
}
