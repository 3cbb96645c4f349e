/*
 * Decodes one activity log entry and works out the names to show for its two sides. Decoding
 * follows a table that ties each JSON key to a member; the names are computed on demand from the
 * decoded fields.
 */
#include "features/administration/domain/activity_log_entry.h"

#include "core/formatting/user_display_name.h"
#include "core/validation/champs_json.h"

ActivityLogEntry ActivityLogEntry::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = ActivityLogEntry;
    // Built once and shared by later calls. A new field needs a line here as well as a member.
    static const QList<Champ<R>> champs { exige(verifie<R, QString>("id")), // checked, not kept
        requis("actorUserId", &R::actorUserId), champ("actorEmail", &R::actorEmail),
        champ("actorPhone", &R::actorPhone), champ("actorFirstName", &R::actorFirstName),
        champ("actorLastName", &R::actorLastName), champ("targetUserId", &R::targetUserId),
        champ("targetEmail", &R::targetEmail), champ("targetPhone", &R::targetPhone),
        champ("targetFirstName", &R::targetFirstName), champ("targetLastName", &R::targetLastName),
        requis("action", &R::action), champ("details", &R::details),
        enHeureLocale(requis("occurredAt", &R::occurredAt), &R::occurredAt) };
    return lire(json, champs);
}

QString ActivityLogEntry::actorIdentity() const
{
    // The four arguments have the same type, so the compiler would not notice two swapped.
    return greetingName(actorEmail, actorFirstName, actorLastName, actorPhone)
        .value_or(QStringLiteral("Compte supprimé"));
}

std::optional<QString> ActivityLogEntry::targetIdentity() const
{
    // The identifier alone decides: a target email without targetUserId still gives nothing.
    if (!targetUserId)
        return std::nullopt;
    return greetingName(targetEmail, targetFirstName, targetLastName, targetPhone)
        .value_or(QStringLiteral("Utilisateur"));
}
