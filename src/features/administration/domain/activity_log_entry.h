#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

// One entry of the organisation's activity log: who did what to which account, and when.
struct ActivityLogEntry
{
    QString actorUserId;
    std::optional<QString> actorEmail;
    std::optional<QString> actorPhone;
    std::optional<QString> actorFirstName;
    std::optional<QString> actorLastName;
    std::optional<QString> targetUserId; // absent when the action concerns no user
    std::optional<QString> targetEmail;
    std::optional<QString> targetPhone;
    std::optional<QString> targetFirstName;
    std::optional<QString> targetLastName;
    QString action;
    std::optional<QString> details; // the server's free text, shown unchanged
    QDateTime occurredAt; // local time

    // Throws an ArgumentError naming the field when a required one is missing or any is of the wrong type.
    static ActivityLogEntry fromJson(const QJsonObject& json);

    // The actor's name; "Compte supprimé" when nothing names him any more.
    QString actorIdentity() const;
    // Nothing without a target; else the target's name, or "Utilisateur".
    std::optional<QString> targetIdentity() const;
};
