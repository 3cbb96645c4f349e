#pragma once

#include "core/local_db/database_helper.h"
#include "core/sync/declared_payload.h"
#include "core/sync/pending_operation.h"
#include "core/time/clock.h"
#include "platform/errors/app_errors.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <utility>

class SessionStore;

// A request named a record whose creation the queue gave up: it goes nowhere until the user sends that
// creation again from the pending operations, or abandons it.
class GivenUpCreation : public StateError
{
public:
    GivenUpCreation();
};

// Abandoning a creation would take sales or payments along with it: each must be abandoned on its own first,
// after its own warning and amount.
class MoneyOperationsDepend : public StateError
{
public:
    // The sales and payments, as the queue walked them (without their payloads).
    explicit MoneyOperationsDepend(QList<PendingOperation> operations);
    const QList<PendingOperation>& operations() const { return m_operations; }

private:
    QList<PendingOperation> m_operations;
};

// The queue of writes made on this device that the server has not accepted yet ("pending_operations").
// Sent rows stay in the table, marked as sent. Every instance shares the table.
//
// Given the session, the queue works only on the operations of the signed-in organisation's shops (as the
// local "shops" table knows them): another organisation's operations wait, unsent and unlisted, for a
// sign-in of their own. Staff work (ReglesDesOperations) waits in the same way for the user who recorded it.
// A row that cannot be decoded is set aside: logged once, never sent, listed only where asked for, and it
// never holds the others back, but for what a creation made on this device (below).
//
// Operations on a shared record are sent in the order they were recorded: while an earlier one on that
// record is unsent and still retried, a later one waits, whichever pass (the coordinator's or a feature's
// own) would send it. Operations on other records pass each other. An operation that names a record created
// on this device waits for that creation whatever its state, given up included: until the server accepted
// it, the server does not know the record's id. So whatever the creation's row holds, or whether it reads at
// all: the device knows the ids it made (ReglesDesOperations::madeHere). Abandoning a creation abandons what
// waits for it.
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

    // Who is signed in, read as a gesture is made: queued later, once its direct sending failed, it still names
    // them, whoever has signed in meanwhile.
    QCoro::Task<GestureAuthor> authorNow();

    // Queues a new operation on the shared database, under `madeBy` or else whoever is signed in.
    QCoro::Task<PendingOperation> enqueue(
        QString operationType, QJsonObject payload, QString shopId, std::optional<GestureAuthor> madeBy = std::nullopt);
    // Queues it inside the caller's transaction (on the database's worker): written or undone with it.
    PendingOperation enqueue(SqlExecutor& transaction, QString operationType, QJsonObject payload, QString shopId,
        std::optional<GestureAuthor> madeBy = std::nullopt);
    // The same, for a declared payload.
    template <typename R>
    QCoro::Task<PendingOperation> enqueue(const DeclaredPayload<R>& declared, const R& payload, QString shopId,
        std::optional<GestureAuthor> madeBy = std::nullopt)
    {
        return enqueue(declared.operationType(), declared.write(payload), std::move(shopId), std::move(madeBy));
    }
    template <typename R>
    PendingOperation enqueue(SqlExecutor& transaction, const DeclaredPayload<R>& declared, const R& payload,
        QString shopId, std::optional<GestureAuthor> madeBy = std::nullopt)
    {
        return enqueue(
            transaction, declared.operationType(), declared.write(payload), std::move(shopId), std::move(madeBy));
    }

    // Every unsent operation, given up ones included, oldest first; unreadable rows too when asked.
    QCoro::Task<QList<PendingOperation>> pendingOperations(std::optional<QString> shopId = std::nullopt,
        std::optional<QStringList> operationTypes = std::nullopt, bool withUnreadable = false);
    // The unsent operations of a shop that are still retried, oldest first.
    QCoro::Task<QList<PendingOperation>> activePendingOperations(QString shopId);
    // What a sending pass would try now, oldest first.
    QCoro::Task<QList<PendingOperation>> operationsDueForRetry(
        std::optional<QStringList> operationTypes = std::nullopt);
    // Whether any operation would be tried by a pass now (worked out without the interface thread).
    QCoro::Task<bool> anyDueForRetry();
    // One sending pass over the due operations of these types; a failed send never stops it.
    QCoro::Task<> flushPending(QStringList operationTypes, Sender sender);
    // The unsent operations that wait for an earlier one on the same record, by identifier.
    QCoro::Task<QSet<QString>> operationsRetenues();
    // The same, each with the creation it waits for (that operation's id), or empty when it waits for another
    // earlier operation on its record.
    QCoro::Task<QHash<QString, QString>> waitingOperations();
    // Those of the unsent operations that wait for a creation the queue gave up: they go nowhere until the
    // user retries or abandons that creation.
    QCoro::Task<QSet<QString>> waitingForGivenUpCreation();
    // Whether an operation of this type and payload would wait for one still queued: a request sent at
    // once must then be queued instead, so as not to overtake it.
    QCoro::Task<bool> attendrait(QString operationType, QJsonObject payload);
    // Whether an operation recorded after this one on one of its records was already accepted by the server:
    // sent now, this one would overwrite that newer value.
    QCoro::Task<bool> overtakenByNewerAccepted(QString id);
    // Before a request sent at once (not queued) that names these records (keys as the rules give them,
    // "customer:c1"): those this device created and has not sent yet go first, at once, by the creations'
    // pass. Throws GivenUpCreation when the queue gave one of them up, a StateError (the creating type's
    // refusal) when one of them is still not on the server; the caller then names the others by currentId,
    // the server having perhaps renamed them.
    QCoro::Task<> sendCreationsFirst(QStringList enregistrements);
    // Unsent, still retried operations of every shop created more than 24 hours ago.
    QCoro::Task<QList<PendingOperation>> stalePendingOperations();
    // When the server last accepted a queued operation, as the table records it.
    QCoro::Task<std::optional<QDateTime>> derniereSynchronisationReussie();
    // Makes these operations due at once, with no counted attempt.
    QCoro::Task<> reprendre(QStringList ids);
    // What abandoning these operations takes along: every unsent operation that names a record one of them
    // creates, or a record created by one so taken, oldest first.
    QCoro::Task<QList<PendingOperation>> abandonTakes(QStringList ids);
    // Deletes these operations, and those that wait for a creation among them (abandonTakes). Throws
    // MoneyOperationsDepend, deleting nothing, when a sale or a payment not among `ids` would go with them.
    QCoro::Task<> abandonner(QStringList ids);
    // Those of the operations the signed-in user may act on (peutAgirSurLOperation); all without a session.
    QCoro::Task<QList<PendingOperation>> aLaPortee(QList<PendingOperation> operations);
    // Deletes those of these operations the signed-in user may act on.
    QCoro::Task<> abandonnerParLUtilisateur(QStringList ids);

    // The last time, in this process, the server accepted a queued operation.
    static std::optional<QDateTime> dernierEnvoiReussi();

    // An unsent operation as the queue's walks read it: the records it names and those it creates, worked out
    // once, off the interface thread; its payload is left out for a walk.
    struct QueuedOperation
    {
        PendingOperation operation;
        QStringList names;
        QStringList creates;
        std::optional<QString> damage; // why its row does not read, for an unreadable one
        bool sendable = false; // still retried and due at the time the reading was asked for
    };

    // The pass that sends what this device created and other operations name (products, customers): the
    // application's sending steps give it (the latest given serves). A pass that finds one of its
    // operations waiting for an operation of another type runs it first, then sends what it let through.
    static void definirLEnvoiDesCreations(const void* proprietaire, std::function<QCoro::Task<>()> envoi);
    static void oublierLEnvoiDesCreations(const void* proprietaire);

private:
    QCoro::Task<QList<PendingOperation>> select(QString where, QVariantList arguments, bool withUnreadable = false);
    // The same, decoded on the database's worker, with their records when asked, and whether each is sendable at
    // `dueAt` when given.
    QCoro::Task<QList<QueuedOperation>> selectQueued(QString where, QVariantList arguments, bool withUnreadable,
        bool withRecords, std::optional<QDateTime> dueAt = std::nullopt);
    // What a sending pass would try now, oldest first.
    QCoro::Task<QList<QueuedOperation>> dueForRetry(std::optional<QStringList> operationTypes);
    // Every readable unsent operation in scope, given up ones included, oldest first, with its records (and
    // without its payload, which no walk reads), and
    // whether it is sendable at `dueAt` when given.
    QCoro::Task<QList<QueuedOperation>> unsentInOrder(std::optional<QDateTime> dueAt = std::nullopt);
    // Those of `unsent` that wait for one of these creations, or for a creation that waits for one, oldest first.
    static QList<PendingOperation> dependantsAmong(
        const QList<QueuedOperation>& unsent, const QStringList& creationIds);
    // Appends the organisation's condition; false when no organisation is signed in (nothing in scope).
    QCoro::Task<bool> scope(QString* where, QVariantList* arguments);
    // The condition on "id" that selects those of these operations that are in scope; none when none is.
    QCoro::Task<std::optional<std::pair<QString, QVariantList>>> inScope(QStringList ids);
    QCoro::Task<> store(PendingOperation operation);
    std::optional<QString> signedInUser() const;
    // The outcome of the operation sent before, when given, stored; then the operation `id` as stored now,
    // when it is still there and unsent.
    QCoro::Task<std::optional<PendingOperation>> storeThenReread(std::optional<PendingOperation> outcome, QString id);
    // The unsent creations (ReglesDesOperations::creationPendingMessage) of any of these records.
    QCoro::Task<QList<PendingOperation>> unsentCreations(QStringList enregistrements);
    // Runs the creations' pass once, never from inside itself; it never fails.
    static QCoro::Task<> envoyerLesCreationsDAbord();
    PendingOperation newOperation(
        QString operationType, QJsonObject payload, QString shopId, const std::optional<GestureAuthor>& madeBy) const;

    DatabaseHelper* m_database;
    Clock* m_clock;
    SessionStore* m_session;
};

// Whether this user may act on (see, retry, abandon) a queued operation: the owner on every one, anyone on
// their own, a shop manager on an employee's. Fails closed: an operation of unknown author is the owner's.
bool peutAgirSurLOperation(
    const PendingOperation& operation, const std::optional<QString>& userId, const std::optional<QString>& role);
