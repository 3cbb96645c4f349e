#pragma once

#include "core/local_db/database_helper.h"
#include "core/sync/pending_operation.h"
#include "core/time/clock.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <functional>
#include <optional>

class SessionStore;

// The queue of writes made on this device that the server has not accepted yet ("pending_operations").
// Sent rows stay in the table, marked as sent. Every instance shares the table.
//
// Given the session, the queue works only on the operations of the signed-in organisation's shops (as the
// local "shops" table knows them): another organisation's operations wait, unsent and unlisted, for a
// sign-in of their own. A row that cannot be decoded is set aside: logged once, never sent, listed only
// where asked for, and it never holds the others back.
class SyncQueueService
{
public:
    // Performs the request of one operation; completes when the server accepted it, throws otherwise.
    using Sender = std::function<QCoro::Task<>(PendingOperation)>;

    static constexpr int minimumWaitSeconds = 30;
    static constexpr int invalidPayloadAttempts = 5;
    static constexpr int staleAfterSeconds = 86400;

    explicit SyncQueueService(DatabaseHelper& database = DatabaseHelper::instance(), Clock& clock = Clock::system(),
        SessionStore* session = nullptr);

    // Queues a new operation on the shared database.
    QCoro::Task<PendingOperation> enqueue(QString operationType, QJsonObject payload, QString shopId);
    // Queues it inside the caller's transaction (on the database's worker): written or undone with it.
    PendingOperation enqueue(SqlExecutor& transaction, QString operationType, QJsonObject payload, QString shopId);

    // Every unsent operation, given up ones included, oldest first; unreadable rows too when asked.
    QCoro::Task<QList<PendingOperation>> pendingOperations(std::optional<QString> shopId = std::nullopt,
        std::optional<QStringList> operationTypes = std::nullopt, bool withUnreadable = false);
    // The unsent operations of a shop that are still retried, oldest first.
    QCoro::Task<QList<PendingOperation>> activePendingOperations(QString shopId);
    // What a sending pass would try now, oldest first.
    QCoro::Task<QList<PendingOperation>> operationsDueForRetry(
        std::optional<QStringList> operationTypes = std::nullopt);
    // One sending pass over the due operations of these types; a failed send never stops it.
    QCoro::Task<> flushPending(QStringList operationTypes, Sender sender);
    // Unsent, still retried operations of every shop created more than 24 hours ago.
    QCoro::Task<QList<PendingOperation>> stalePendingOperations();
    // When the server last accepted a queued operation, as the table records it.
    QCoro::Task<std::optional<QDateTime>> derniereSynchronisationReussie();
    // Makes these operations due at once, with no counted attempt.
    QCoro::Task<> reprendre(QStringList ids);
    // Deletes these operations.
    QCoro::Task<> abandonner(QStringList ids);

    // The last time, in this process, the server accepted a queued operation.
    static std::optional<QDateTime> dernierEnvoiReussi();

private:
    QCoro::Task<QList<PendingOperation>> select(QString where, QVariantList arguments, bool withUnreadable = false);
    // Appends the organisation's condition; false when no organisation is signed in (nothing in scope).
    QCoro::Task<bool> scope(QString* where, QVariantList* arguments);
    QCoro::Task<> store(PendingOperation operation);
    // The operation as stored now, when it is still there and unsent.
    QCoro::Task<std::optional<PendingOperation>> stillUnsent(QString id);
    PendingOperation newOperation(QString operationType, QJsonObject payload, QString shopId) const;

    DatabaseHelper* m_database;
    Clock* m_clock;
    SessionStore* m_session;
};
