#pragma once

#include "core/local_db/sql_executor.h"
#include "core/time/clock.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

// The class of a failed send, stored by name in "failure_class".
enum class SortDeLOperation {
    transitoire, // out of reach or unable to answer: retried, not counted
    conflitDEtat, // refused in the present state: retried with back-off, counted, no limit
    chargeUtileInvalide, // will fail again: retried with back-off, counted, given up after five
};

QString nomDeSorte(SortDeLOperation sorte);
std::optional<SortDeLOperation> sorteDepuisNom(const QString& name);

// Who made a gesture, as its operation will name them (PendingOperation::recordedBy and recordedByRole).
struct GestureAuthor
{
    std::optional<QString> userId;
    std::optional<QString> role;
};

// One queued write, one row of "pending_operations".
struct PendingOperation
{
    QString id;
    QString shopId;
    QString operationType;
    QJsonObject payload;
    QDateTime createdAt;
    std::optional<QDateTime> syncedAt;
    int attemptCount = 0; // counted failed attempts; transient failures do not count
    std::optional<QString> lastError;
    std::optional<QDateTime> lastAttemptAt;
    std::optional<SortDeLOperation> failureClass;
    // Who recorded it, and that user's role then: absent for an operation recorded signed out, or before the
    // device kept it. Stored inside "payload_json" under keys of their own, never part of `payload`.
    std::optional<QString> recordedBy;
    std::optional<QString> recordedByRole;
    // A stored row that cannot be decoded: never sent, listed so that it can be abandoned. Only its
    // identifier, shop, type and (when readable) creation time are known.
    bool unreadable = false;

    // Throws a StateError when the payload or the creation time cannot be decoded.
    static PendingOperation fromRow(const SqlRow& row);
    // What can still be read of a row that fromRow refuses.
    static PendingOperation unreadableFromRow(const SqlRow& row);
    SqlRow toRow() const;
    // Only the columns a send changes: its outcome, stored without rewriting the payload (which may have been
    // re-pointed to a server id meanwhile).
    SqlRow outcomeRow() const;
    // Its id and the columns a send changes, as outcomeRow writes them: whether it is due, without its payload.
    static PendingOperation outcomeFromRow(const SqlRow& row);

    // Whole seconds the operation has waited, never below 0; senders post it as "queuedSeconds".
    qint64 queuedSeconds(const Clock& clock = Clock::system()) const;
};

// Refused by the server (a state conflict or an invalid payload), as opposed to not sent yet.
bool estRefusee(const PendingOperation& operation);
// Given up by the queue after too many invalid-payload refusals: never sent again on its own.
bool estAbandonneeParLaFile(const PendingOperation& operation);
