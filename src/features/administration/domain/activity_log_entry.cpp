#include "features/administration/domain/activity_log_entry.h"

#include "core/formatting/user_display_name.h"
#include "features/administration/domain/champs_json.h"

ActivityLogEntry ActivityLogEntry::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    texte(json, QStringLiteral("id")); // checked, not kept
    ActivityLogEntry entry;
    entry.actorUserId = texte(json, QStringLiteral("actorUserId"));
    entry.actorEmail = texteOptionnel(json, QStringLiteral("actorEmail"));
    entry.actorPhone = texteOptionnel(json, QStringLiteral("actorPhone"));
    entry.actorFirstName = texteOptionnel(json, QStringLiteral("actorFirstName"));
    entry.actorLastName = texteOptionnel(json, QStringLiteral("actorLastName"));
    entry.targetUserId = texteOptionnel(json, QStringLiteral("targetUserId"));
    entry.targetEmail = texteOptionnel(json, QStringLiteral("targetEmail"));
    entry.targetPhone = texteOptionnel(json, QStringLiteral("targetPhone"));
    entry.targetFirstName = texteOptionnel(json, QStringLiteral("targetFirstName"));
    entry.targetLastName = texteOptionnel(json, QStringLiteral("targetLastName"));
    entry.action = texte(json, QStringLiteral("action"));
    entry.details = texteOptionnel(json, QStringLiteral("details"));
    entry.occurredAt = instantLocal(json, QStringLiteral("occurredAt"));
    return entry;
}

QString ActivityLogEntry::actorIdentity() const
{
    return greetingName(actorEmail, actorFirstName, actorLastName, actorPhone)
        .value_or(QStringLiteral("Compte supprimé"));
}

std::optional<QString> ActivityLogEntry::targetIdentity() const
{
    if (!targetUserId)
        return std::nullopt;
    return greetingName(targetEmail, targetFirstName, targetLastName, targetPhone)
        .value_or(QStringLiteral("Utilisateur"));
}
