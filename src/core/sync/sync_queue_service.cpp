#include "core/sync/sync_queue_service.h"

#include "core/local_db/local_time_text.h"
#include "core/session/droits.h"
#include "core/session/session_store.h"
#include "core/sync/freed_elsewhere.h"
#include "core/sync/network_failure.h"
#include "core/sync/regles_des_operations.h"
#include "platform/errors/app_errors.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QDebug>
#include <QSet>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <chrono>
#include <utility>

// Arguments of awaited calls are named locals: GCC 12 destroys the temporaries of a co_await expression
// twice when the awaited task throws.

namespace {

const QString queueTable = QStringLiteral("pending_operations");
const QString stillRetriedCondition
    = QStringLiteral("(failure_class IS NULL OR failure_class <> ? OR attempt_count < ?)");

// Operations a pass walks past before the interface gets a turn.
constexpr int walkStretch = 512;

std::optional<QDateTime> g_dernierEnvoiReussi;
QSet<QString> g_reportedUnreadable; // logged once per process

struct EnvoiDesCreations
{
    const void* proprietaire;
    std::function<QCoro::Task<>()> envoi;
};
QList<EnvoiDesCreations> g_envoisDesCreations;
bool g_creationsEnCours = false;

// The application's creations pass, when it gave one; its failure is logged, never passed on.
QCoro::Task<> runCreationsPass()
{
    if (g_envoisDesCreations.isEmpty())
        co_return;
    const std::function<QCoro::Task<>()> envoi = g_envoisDesCreations.last().envoi;
    try {
        auto sending = envoi();
        co_await std::move(sending);
    } catch (...) {
        qDebug().noquote() << QStringLiteral("File d'envoi : envoi des créations interrompu (")
                + describeSyncFailure(std::current_exception()) + QLatin1Char(')');
    }
}

// "column IN (?,?,…)" with the values appended to the arguments.
QString inCondition(const QString& column, const QStringList& values, QVariantList& arguments)
{
    QStringList marks;
    for (const QString& value : values) {
        marks.append(QStringLiteral("?"));
        arguments.append(value);
    }
    return column + QStringLiteral(" IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString typeCondition(const QStringList& types, QVariantList& arguments)
{
    return QStringLiteral(" AND ") + inCondition(QStringLiteral("operation_type"), types, arguments);
}

QVariantList retriedArguments()
{
    return { nomDeSorte(SortDeLOperation::chargeUtileInvalide), SyncQueueService::invalidPayloadAttempts };
}

// The rows a pass may try at `now`, before their back-off is looked at; the arguments appended.
QString retryCondition(const QDateTime& now, QVariantList& arguments)
{
    arguments += retriedArguments();
    arguments.append(localIsoText(now.addSecs(-SyncQueueService::minimumWaitSeconds)));
    arguments.append(localIsoText(now));
    return QStringLiteral("synced_at IS NULL AND ") + stillRetriedCondition
        + QStringLiteral(" AND (last_attempt_at IS NULL OR last_attempt_at <= ? OR last_attempt_at > ?)");
}

// Tried by a pass now: never failed, or its wait (at least the minimum, the back-off once counted) is over.
// A last attempt later than now means the clock was moved back since: the wait is over rather than
// stretched by however far the clock went back.
bool operationIsDue(const PendingOperation& operation, const QDateTime& now)
{
    if (!operation.lastAttemptAt || *operation.lastAttemptAt > now)
        return true;
    const int wait = operation.attemptCount == 0 ? SyncQueueService::minimumWaitSeconds
                                                 : delaiAvantNouvelEssai(operation.attemptCount);
    return now >= operation.lastAttemptAt->addSecs(wait);
}

// Walks unsent operations oldest first and tells which must wait. A creation holds the operations that name
// the records it creates whatever its state (waiting, failing, given up): until it is accepted, the server does
// not know their ids. Any operation holds the later ones on every record it names while it is still retried.
// It reads the records each operation names as the queue worked them out, off the interface thread.
class Holds
{
public:
    using Queued = SyncQueueService::QueuedOperation;

    bool held(const Queued& queued) const
    {
        return std::any_of(queued.names.cbegin(), queued.names.cend(), [this](const QString& cle) {
            return m_tenus.contains(cle);
        }) || !creationAwaited(queued).isEmpty();
    }
    // The creation (its operation's id) that this operation waits for; empty when it waits for none.
    QString creationAwaited(const Queued& queued) const
    {
        for (const QString& cle : queued.names) {
            if (const auto creation = m_creations.constFind(cle);
                creation != m_creations.cend() && *creation != queued.operation.id)
                return *creation;
        }
        return {};
    }
    // The operation stays unsent. `evenGivenUp`: it failed in this pass, and holds the rest of the pass.
    void keep(const Queued& queued, bool evenGivenUp = false)
    {
        for (const QString& cle : queued.creates)
            m_creations.insert(cle, queued.operation.id);
        // Given up, it holds only what it creates: the other records it names go on without it.
        if (!evenGivenUp && estAbandonneeParLaFile(queued.operation))
            return;
        for (const QString& cle : queued.names)
            m_tenus.insert(cle);
    }

private:
    QSet<QString> m_tenus; // records an earlier unsent operation acts on
    QHash<QString, QString> m_creations; // record key -> the unsent creation of that record
};

// Sent by a pass: still retried, and its wait is over.
bool sendable(const PendingOperation& operation, const QDateTime& now)
{
    return !estAbandonneeParLaFile(operation) && operationIsDue(operation, now);
}

// Whether one of these due operations waits for the creation, still retried, of a record by an operation of
// another type: only the creations' pass can let it through.
bool awaitsACreationOfAnotherType(const QList<SyncQueueService::QueuedOperation>& unsent, const QStringList& types)
{
    Holds autres;
    for (const SyncQueueService::QueuedOperation& queued : unsent) {
        if (!types.contains(queued.operation.operationType)) {
            if (!estAbandonneeParLaFile(queued.operation))
                autres.keep(queued);
        } else if (queued.sendable && !autres.creationAwaited(queued).isEmpty()) {
            return true;
        }
    }
    return false;
}

// Staff work out of this sign-in: recorded by another user, or of unknown author (queued before the device
// kept authors, the owner's) while someone else is signed in.
bool waitsForItsAuthor(const PendingOperation& operation, const std::optional<SessionStore::Signataire>& signedIn)
{
    if (!ReglesDesOperations::instance().travailDuPersonnel(operation.operationType))
        return false;
    if (!signedIn)
        return true;
    if (!operation.recordedBy)
        return !estProprietaire(signedIn->role);
    return *operation.recordedBy != signedIn->userId;
}

// Whether a creation of this type other than the damaged ones, sent or not, makes this record: its row says so.
bool madeByAnother(SqlExecutor& sql, const ReglesDesOperations& regles, const QString& type, const QString& record,
    const QSet<QString>& damaged)
{
    const QString id = record.mid(record.indexOf(QLatin1Char(':')) + 1);
    const SqlRows rows = sql.rawQuery(
        QStringLiteral("SELECT * FROM pending_operations WHERE operation_type = ? AND instr(payload_json, ?) > 0"),
        { type, id });
    return std::any_of(rows.cbegin(), rows.cend(), [&](const SqlRow& row) {
        try {
            const PendingOperation other = PendingOperation::fromRow(row);
            return !damaged.contains(other.id) && regles.createdRecords(other).contains(record);
        } catch (const std::exception&) {
            return false;
        }
    });
}

// A creation whose row does not read, or reads without the id it makes (stored null), still made its record on
// this device, and the device knows the ids it made: it is taken to make those of its kind made in its shop that
// no other creation makes. What names them waits for it, and goes with it when it is abandoned.
void attributeWhatDamagedCreationsMade(
    SqlExecutor& sql, QList<SyncQueueService::QueuedOperation>& unsent, const ReglesDesOperations& regles)
{
    QSet<QString> damaged;
    for (const SyncQueueService::QueuedOperation& queued : std::as_const(unsent)) {
        if ((queued.damage || queued.creates.isEmpty()) && regles.createsRecords(queued.operation.operationType))
            damaged.insert(queued.operation.id);
    }
    if (damaged.isEmpty())
        return;
    QSet<QString> madeByTheOthers; // the unsent ones that read: sent ones are asked of the table below
    for (const SyncQueueService::QueuedOperation& queued : std::as_const(unsent)) {
        if (!damaged.contains(queued.operation.id))
            madeByTheOthers.unite(QSet<QString>(queued.creates.cbegin(), queued.creates.cend()));
    }
    QHash<QString, QStringList> madeByDamaged; // by type and shop
    for (SyncQueueService::QueuedOperation& queued : unsent) {
        if (!damaged.contains(queued.operation.id))
            continue;
        const QString& type = queued.operation.operationType;
        const QString key = type + QLatin1Char('\n') + queued.operation.shopId;
        auto made = madeByDamaged.find(key);
        if (made == madeByDamaged.end()) {
            QStringList records = regles.madeHere(sql, type, queued.operation.shopId);
            records.removeIf([&](const QString& record) {
                return madeByTheOthers.contains(record) || madeByAnother(sql, regles, type, record, damaged);
            });
            made = madeByDamaged.insert(key, records);
        }
        queued.creates = *made;
        for (const QString& record : std::as_const(*made)) {
            if (!queued.names.contains(record))
                queued.names.append(record);
        }
    }
}

} // namespace

SyncQueueService::SyncQueueService(DatabaseHelper& database, Clock& clock, SessionStore* session)
    : m_database(&database), m_clock(&clock), m_session(session)
{
}

QCoro::Task<bool> SyncQueueService::scope(QString* where, QVariantList* arguments)
{
    if (!m_session)
        co_return true;
    auto reading = m_session->organizationId();
    const std::optional<QString> organizationId = co_await std::move(reading);
    if (!organizationId)
        co_return false;
    *where += QStringLiteral(" AND shop_id IN (SELECT id FROM shops WHERE organization_id = ?)");
    arguments->append(*organizationId);
    co_return true;
}

std::optional<QDateTime> SyncQueueService::dernierEnvoiReussi()
{
    return g_dernierEnvoiReussi;
}

PendingOperation SyncQueueService::newOperation(
    QString operationType, QJsonObject payload, QString shopId, const std::optional<GestureAuthor>& madeBy) const
{
    PendingOperation operation;
    operation.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    operation.shopId = std::move(shopId);
    operation.operationType = std::move(operationType);
    operation.payload = std::move(payload);
    operation.createdAt = m_clock->now();
    if (madeBy) {
        operation.recordedBy = madeBy->userId;
        operation.recordedByRole = madeBy->role;
    } else if (const std::optional<SessionStore::Signataire> author
        // Read from the memory copy: this may run inside a caller's transaction, on the database's worker.
        = m_session ? m_session->cachedSignataire() : std::nullopt) {
        operation.recordedBy = author->userId;
        operation.recordedByRole = author->role;
    }
    return operation;
}

QCoro::Task<GestureAuthor> SyncQueueService::authorNow()
{
    GestureAuthor author;
    if (!m_session)
        co_return author;
    try {
        auto loading = m_session->userId(); // the memory copy that cachedSignataire reads
        co_await std::move(loading);
    } catch (...) {
        // An unreadable session: the gesture is recorded without its author, never lost.
    }
    if (const std::optional<SessionStore::Signataire> signedIn = m_session->cachedSignataire()) {
        author.userId = signedIn->userId;
        author.role = signedIn->role;
    }
    co_return author;
}

QCoro::Task<PendingOperation> SyncQueueService::enqueue(
    QString operationType, QJsonObject payload, QString shopId, std::optional<GestureAuthor> madeBy)
{
    if (!madeBy)
        madeBy = co_await authorNow();
    const PendingOperation operation
        = newOperation(std::move(operationType), std::move(payload), std::move(shopId), madeBy);
    LocalDatabase* db = co_await m_database->database();
    const SqlRow row = operation.toRow();
    co_await db->insert(queueTable, row);
    co_return operation;
}

PendingOperation SyncQueueService::enqueue(SqlExecutor& transaction, QString operationType, QJsonObject payload,
    QString shopId, std::optional<GestureAuthor> madeBy)
{
    const PendingOperation operation
        = newOperation(std::move(operationType), std::move(payload), std::move(shopId), madeBy);
    transaction.insert(queueTable, operation.toRow());
    return operation;
}

QCoro::Task<QList<SyncQueueService::QueuedOperation>> SyncQueueService::selectQueued(
    QString where, QVariantList arguments, bool withUnreadable, bool withRecords, std::optional<QDateTime> dueAt)
{
    auto scoping = scope(&where, &arguments);
    if (!co_await std::move(scoping))
        co_return QList<QueuedOperation>();
    LocalDatabase* db = co_await m_database->database();
    QueryOptions options;
    options.where = where;
    options.whereArgs = arguments;
    // The order they were recorded in on this device, whatever the clock said meanwhile (it may have been
    // moved back): rows are only ever appended and updated in place, so their rowid grows with each one.
    options.orderBy = QStringLiteral("rowid ASC");
    const std::optional<SessionStore::Signataire> signedIn = m_session ? m_session->cachedSignataire() : std::nullopt;
    const bool authorsChecked = m_session != nullptr;
    // Decoded, and their records worked out, on the database's worker: a queue of thousands would hold the
    // interface. The rules are declared once at start-up and only read afterwards.
    // Whether each is due is worked out there too: comparing local times costs a conversion each.
    auto decoding = db->run([options, signedIn, authorsChecked, withRecords, dueAt](SqlExecutor& sql) {
        const SqlRows rows = sql.query(queueTable, options);
        const ReglesDesOperations& regles = ReglesDesOperations::instance();
        QList<QueuedOperation> decoded;
        decoded.reserve(rows.size());
        for (const SqlRow& row : rows) {
            QueuedOperation queued;
            try {
                queued.operation = PendingOperation::fromRow(row);
            } catch (const std::exception& error) {
                queued.operation = PendingOperation::unreadableFromRow(row);
                queued.damage = QString::fromUtf8(error.what());
            }
            queued.operation.recordedBy = regles.auteur(queued.operation);
            if (authorsChecked && waitsForItsAuthor(queued.operation, signedIn))
                continue;
            if (dueAt)
                queued.sendable = !queued.damage && sendable(queued.operation, *dueAt);
            if (withRecords) {
                queued.names = regles.enregistrements(queued.operation);
                queued.creates = regles.createdRecords(queued.operation);
                // A walk reads no payload, and thousands of them freed on the interface thread would hold it.
                queued.operation.payload = QJsonObject();
            }
            decoded.append(std::move(queued));
        }
        if (withRecords)
            attributeWhatDamagedCreationsMade(sql, decoded, regles);
        return decoded;
    });
    QList<QueuedOperation> decoded = co_await std::move(decoding);
    // Filtered in place: a second list of thousands built and freed here would hold the interface.
    bool damaged = false;
    for (const QueuedOperation& queued : std::as_const(decoded)) {
        if (!queued.damage)
            continue;
        damaged = true;
        if (!g_reportedUnreadable.contains(queued.operation.id)) {
            g_reportedUnreadable.insert(queued.operation.id);
            qWarning().noquote() << QStringLiteral("File d'envoi : opération mise de côté (") + *queued.damage
                    + QLatin1Char(')');
        }
    }
    // A walk keeps an unreadable creation: what it made still waits for it.
    if (damaged && !withUnreadable)
        decoded.removeIf([](const QueuedOperation& queued) { return queued.damage && queued.creates.isEmpty(); });
    co_return decoded;
}

QCoro::Task<QList<PendingOperation>> SyncQueueService::select(
    QString where, QVariantList arguments, bool withUnreadable)
{
    auto reading = selectQueued(std::move(where), std::move(arguments), withUnreadable, false);
    QList<QueuedOperation> queued = co_await std::move(reading);
    // Moved, not copied: thousands of operations copied then let go of would hold the interface.
    QList<PendingOperation> operations;
    operations.reserve(queued.size());
    for (QueuedOperation& one : queued)
        operations.append(std::move(one.operation));
    co_return operations;
}

QCoro::Task<QList<PendingOperation>> SyncQueueService::pendingOperations(
    std::optional<QString> shopId, std::optional<QStringList> operationTypes, bool withUnreadable)
{
    if (operationTypes && operationTypes->isEmpty())
        co_return QList<PendingOperation>();
    QString where = QStringLiteral("synced_at IS NULL");
    QVariantList arguments;
    if (shopId) {
        where += QStringLiteral(" AND shop_id = ?");
        arguments.append(*shopId);
    }
    if (operationTypes)
        where += typeCondition(*operationTypes, arguments);
    co_return co_await select(where, arguments, withUnreadable);
}

QCoro::Task<QList<PendingOperation>> SyncQueueService::activePendingOperations(QString shopId)
{
    QVariantList arguments = retriedArguments();
    arguments.append(shopId);
    const QString where
        = QStringLiteral("synced_at IS NULL AND ") + stillRetriedCondition + QStringLiteral(" AND shop_id = ?");
    co_return co_await select(where, arguments);
}

QCoro::Task<QList<SyncQueueService::QueuedOperation>> SyncQueueService::dueForRetry(
    std::optional<QStringList> operationTypes)
{
    if (operationTypes && operationTypes->isEmpty())
        co_return QList<QueuedOperation>();
    const QDateTime now = m_clock->now();
    QVariantList arguments;
    QString where = retryCondition(now, arguments);
    if (operationTypes)
        where += typeCondition(*operationTypes, arguments);
    auto reading = selectQueued(where, arguments, false, false, now);
    QList<QueuedOperation> candidates = co_await std::move(reading);
    candidates.removeIf([](const QueuedOperation& candidate) { return !candidate.sendable; });
    co_return candidates;
}

QCoro::Task<QList<PendingOperation>> SyncQueueService::operationsDueForRetry(std::optional<QStringList> operationTypes)
{
    auto reading = dueForRetry(std::move(operationTypes));
    const QList<QueuedOperation> candidates = co_await std::move(reading);
    QList<PendingOperation> due;
    due.reserve(candidates.size());
    for (const QueuedOperation& candidate : candidates)
        due.append(candidate.operation);
    co_return due;
}

QCoro::Task<bool> SyncQueueService::anyDueForRetry()
{
    const QDateTime now = m_clock->now();
    QVariantList arguments;
    QString where = retryCondition(now, arguments);
    if (!co_await scope(&where, &arguments))
        co_return false;
    LocalDatabase* db = co_await m_database->database();
    const std::optional<SessionStore::Signataire> signedIn = m_session ? m_session->cachedSignataire() : std::nullopt;
    const bool authorsChecked = m_session != nullptr;
    // Asked at every tick, over a queue of thousands perhaps: the rows are read without their payloads, oldest
    // first, and a payload only once its row is due (it may not read, or be another user's staff work).
    auto finding = db->run([where, arguments, now, signedIn, authorsChecked](SqlExecutor& sql) {
        QueryOptions options;
        options.columns = QStringList { QStringLiteral("rowid"), QStringLiteral("id"), QStringLiteral("attempt_count"),
            QStringLiteral("last_attempt_at"), QStringLiteral("failure_class") };
        options.where = where;
        options.whereArgs = arguments;
        options.orderBy = QStringLiteral("rowid ASC");
        for (const SqlRow& row : sql.query(queueTable, options)) {
            if (!sendable(PendingOperation::outcomeFromRow(row), now))
                continue;
            QueryOptions whole;
            whole.where = QStringLiteral("rowid = ?");
            whole.whereArgs = { row.value(QStringLiteral("rowid")) };
            const SqlRows found = sql.query(queueTable, whole);
            if (found.isEmpty())
                continue;
            PendingOperation operation;
            try {
                operation = PendingOperation::fromRow(found.first());
            } catch (const std::exception&) {
                continue; // set aside, never sent
            }
            operation.recordedBy = ReglesDesOperations::instance().auteur(operation);
            if (!authorsChecked || !waitsForItsAuthor(operation, signedIn))
                return true;
        }
        return false;
    });
    co_return co_await std::move(finding);
}

QCoro::Task<QList<SyncQueueService::QueuedOperation>> SyncQueueService::unsentInOrder(std::optional<QDateTime> dueAt)
{
    co_return co_await selectQueued(QStringLiteral("synced_at IS NULL"), {}, false, true, dueAt);
}

QCoro::Task<> SyncQueueService::store(PendingOperation operation)
{
    LocalDatabase* db = co_await m_database->database();
    const QVariantList arguments { operation.id };
    co_await db->update(queueTable, operation.outcomeRow(), QStringLiteral("id = ?"), arguments);
}

QCoro::Task<std::optional<PendingOperation>> SyncQueueService::storeThenReread(
    std::optional<PendingOperation> outcome, QString id)
{
    LocalDatabase* db = co_await m_database->database();
    // One trip to the worker for both: the outcome is committed (durably) before the next is read, let alone sent.
    auto working = db->run([outcome = std::move(outcome), id](SqlExecutor& sql) {
        if (outcome)
            sql.update(queueTable, outcome->outcomeRow(), QStringLiteral("id = ?"), { outcome->id });
        QueryOptions options;
        options.where = QStringLiteral("id = ? AND synced_at IS NULL");
        options.whereArgs = { id };
        return sql.query(queueTable, options);
    });
    const SqlRows rows = co_await std::move(working);
    std::optional<PendingOperation> current;
    try {
        if (!rows.isEmpty())
            current = PendingOperation::fromRow(rows.first());
    } catch (const std::exception&) {
        // Damaged since the pass read it: set aside like any unreadable row.
    }
    co_return current;
}

void SyncQueueService::definirLEnvoiDesCreations(const void* proprietaire, std::function<QCoro::Task<>()> envoi)
{
    oublierLEnvoiDesCreations(proprietaire);
    g_envoisDesCreations.append({ proprietaire, std::move(envoi) });
}

void SyncQueueService::oublierLEnvoiDesCreations(const void* proprietaire)
{
    g_envoisDesCreations.removeIf(
        [proprietaire](const EnvoiDesCreations& e) { return e.proprietaire == proprietaire; });
}

QCoro::Task<> SyncQueueService::envoyerLesCreationsDAbord()
{
    // Another pass already runs them: this one goes on without waiting, what it holds goes in a later pass.
    if (g_creationsEnCours || g_envoisDesCreations.isEmpty())
        co_return;
    g_creationsEnCours = true;
    auto sending = runCreationsPass();
    co_await std::move(sending);
    g_creationsEnCours = false;
}

QCoro::Task<> SyncQueueService::flushPending(QStringList operationTypes, Sender sender)
{
    if (operationTypes.isEmpty())
        co_return;
    // Every unsent operation, not only those of this pass: an earlier one of another type may hold a record,
    // and a creation given up still holds what names its record.
    QList<QueuedOperation> unsent = co_await unsentInOrder(m_clock->now());
    // A pass that sends creations may be the very pass the creations' pass would wait for: it never runs
    // them first, what it holds goes in a later pass.
    const ReglesDesOperations& regles = ReglesDesOperations::instance();
    const bool sendsCreations = std::any_of(operationTypes.cbegin(), operationTypes.cend(),
        [&regles](const QString& type) { return regles.createsRecords(type); });
    if (!sendsCreations && awaitsACreationOfAnotherType(unsent, operationTypes)) {
        // A product or a customer created on this device goes before the operations that name it, in this
        // pass rather than the coordinator's next one.
        auto creations = envoyerLesCreationsDAbord();
        co_await std::move(creations);
        unsent = co_await unsentInOrder(m_clock->now());
    }
    const std::optional<QString> organizationId = m_session ? m_session->cachedOrganizationId() : std::nullopt;
    const std::optional<QString> userId = signedInUser();
    Holds holds;
    // The outcome of the last send, stored before the next operation is read (or, at the end, on its own).
    std::optional<PendingOperation> aGarder;
    // A week offline is tens of thousands walked past: the interface gets its turn between stretches.
    int walkedPast = 0;
    for (const QueuedOperation& queued : std::as_const(unsent)) {
        if (!operationTypes.contains(queued.operation.operationType) || !queued.sendable || holds.held(queued)) {
            holds.keep(queued);
            if (++walkedPast % walkStretch == 0)
                co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            continue;
        }
        PendingOperation operation = queued.operation;
        // A sign-out or another sign-in during the pass: the rest waits for its own organisation and user.
        if (m_session && (m_session->cachedOrganizationId() != organizationId || signedInUser() != userId))
            break;
        // As it is now: an earlier send of this pass may have re-pointed it to a server id, or it was
        // abandoned or sent meanwhile.
        auto rereading = storeThenReread(std::exchange(aGarder, std::nullopt), operation.id);
        const std::optional<PendingOperation> current = co_await std::move(rereading);
        if (!current)
            continue;
        operation = *current;
        std::exception_ptr failure;
        try {
            auto sending = sender(operation); // named: GCC 12 destroys co_await temporaries twice inside try
            co_await std::move(sending);
        } catch (...) {
            failure = std::current_exception();
        }
        // A 2xx accepted the operation, whatever became of its answer: sending it again would do it twice.
        if (failure && accepteeParLeServeur(failure)) {
            qDebug().noquote() << QStringLiteral("File d'envoi : opération acceptée, réponse non lue (")
                    + describeSyncFailure(failure) + QLatin1Char(')');
            failure = nullptr;
        }
        const QDateTime now = m_clock->now();
        if (!failure) {
            g_dernierEnvoiReussi = now;
            operation.syncedAt = now;
            operation.lastError.reset();
            operation.failureClass.reset();
        } else {
            const SortDeLOperation sorte = classerLEchec(failure);
            if (sorte != SortDeLOperation::transitoire)
                ++operation.attemptCount;
            if (refusDefinitif(failure))
                operation.attemptCount = std::max(operation.attemptCount, invalidPayloadAttempts);
            operation.lastError = describeSyncFailure(failure);
            operation.lastAttemptAt = now;
            operation.failureClass = sorte;
            holds.keep(queued, true);
        }
        aGarder = std::move(operation);
    }
    releaseElsewhere(std::move(unsent));
    if (aGarder)
        co_await store(*aGarder);
}

QCoro::Task<QHash<QString, QString>> SyncQueueService::waitingOperations()
{
    QList<QueuedOperation> unsent = co_await unsentInOrder();
    // Walked, and let go of, on a pool thread: thousands waiting would hold the screen that asks.
    QFuture<QHash<QString, QString>> walking = QtConcurrent::run([unsent = std::move(unsent)]() mutable {
        Holds holds;
        QHash<QString, QString> waiting;
        for (const QueuedOperation& queued : std::as_const(unsent)) {
            if (holds.held(queued))
                waiting.insert(queued.operation.id, holds.creationAwaited(queued));
            holds.keep(queued);
        }
        unsent = QList<QueuedOperation>();
        return waiting;
    });
    co_return co_await walking;
}

QCoro::Task<QSet<QString>> SyncQueueService::waitingForGivenUpCreation()
{
    QList<QueuedOperation> unsent = co_await unsentInOrder();
    QFuture<QSet<QString>> walking = QtConcurrent::run([unsent = std::move(unsent)]() mutable {
        QStringList givenUp;
        for (const QueuedOperation& queued : std::as_const(unsent)) {
            if (estAbandonneeParLaFile(queued.operation) && !queued.creates.isEmpty())
                givenUp.append(queued.operation.id);
        }
        // The same walk as an abandon's: what names a record they create, or one created by what waits for them.
        QSet<QString> waiting;
        for (const PendingOperation& dependant : dependantsAmong(unsent, givenUp))
            waiting.insert(dependant.id);
        unsent = QList<QueuedOperation>();
        return waiting;
    });
    co_return co_await walking;
}

QCoro::Task<QSet<QString>> SyncQueueService::operationsRetenues()
{
    const QHash<QString, QString> waiting = co_await waitingOperations();
    co_return QSet<QString>(waiting.keyBegin(), waiting.keyEnd());
}

QCoro::Task<bool> SyncQueueService::attendrait(QString operationType, QJsonObject payload)
{
    PendingOperation candidate;
    candidate.operationType = std::move(operationType);
    candidate.payload = std::move(payload);
    if (ReglesDesOperations::instance().enregistrements(candidate).isEmpty())
        co_return false;
    QList<QueuedOperation> unsent = co_await unsentInOrder();
    QueuedOperation asked;
    asked.operation = candidate;
    asked.names = ReglesDesOperations::instance().enregistrements(candidate);
    QFuture<bool> walking = QtConcurrent::run([unsent = std::move(unsent), asked]() mutable {
        Holds holds;
        for (const QueuedOperation& queued : std::as_const(unsent))
            holds.keep(queued);
        unsent = QList<QueuedOperation>();
        return holds.held(asked);
    });
    co_return co_await walking;
}

QCoro::Task<bool> SyncQueueService::overtakenByNewerAccepted(QString id)
{
    const QVariantList arguments { id };
    auto reading = select(QStringLiteral("id = ?"), arguments);
    const QList<PendingOperation> found = co_await std::move(reading);
    const QStringList cles
        = found.isEmpty() ? QStringList() : ReglesDesOperations::instance().enregistrements(found.first());
    if (cles.isEmpty())
        co_return false;
    // Only the sent rows recorded after it that mention one of its records' identifiers are decoded.
    QVariantList laterArguments { id };
    QStringList mentions;
    for (const QString& cle : cles) {
        mentions.append(QStringLiteral("instr(payload_json, ?) > 0"));
        laterArguments.append(cle.mid(cle.indexOf(QLatin1Char(':')) + 1));
    }
    const QString where = QStringLiteral("synced_at IS NOT NULL AND rowid > (SELECT rowid FROM pending_operations "
                                         "WHERE id = ?) AND (")
        + mentions.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    auto readingLater = select(where, laterArguments);
    const QList<PendingOperation> sent = co_await std::move(readingLater);
    OrdreParEnregistrement order;
    order.retenir(found.first());
    co_return std::any_of(
        sent.cbegin(), sent.cend(), [&order](const PendingOperation& operation) { return order.retenue(operation); });
}

QCoro::Task<QList<PendingOperation>> SyncQueueService::unsentCreations(QStringList enregistrements)
{
    // As the walks know them: a creation whose row does not read still made what the device knows it made.
    auto reading = unsentInOrder();
    const QList<QueuedOperation> unsent = co_await std::move(reading);
    QList<PendingOperation> creations;
    for (const QueuedOperation& queued : unsent) {
        if (std::any_of(queued.creates.cbegin(), queued.creates.cend(),
                [&](const QString& cle) { return enregistrements.contains(cle); }))
            creations.append(queued.operation);
    }
    co_return creations;
}

QCoro::Task<> SyncQueueService::sendCreationsFirst(QStringList enregistrements)
{
    auto finding = unsentCreations(enregistrements);
    QList<PendingOperation> creations = co_await std::move(finding);
    QStringList retried;
    for (const PendingOperation& operation : std::as_const(creations)) {
        if (operation.failureClass != SortDeLOperation::chargeUtileInvalide
            || operation.attemptCount < invalidPayloadAttempts)
            retried.append(operation.id);
    }
    if (!retried.isEmpty()) {
        // Asked for now by the user: a creation waiting out its back-off goes at once; its count stays.
        QVariantList arguments;
        const QString where = inCondition(QStringLiteral("id"), retried, arguments);
        LocalDatabase* db = co_await m_database->database();
        const QVariantMap due { { QStringLiteral("last_attempt_at"), QVariant() } };
        co_await db->update(queueTable, due, where, arguments);
        auto sending = runCreationsPass();
        co_await std::move(sending);
        auto findingAgain = unsentCreations(enregistrements);
        creations = co_await std::move(findingAgain);
    }
    if (creations.isEmpty())
        co_return;
    // One the device cannot read is never sent again on its own either.
    if (std::any_of(creations.cbegin(), creations.cend(),
            [](const PendingOperation& creation) { return creation.unreadable || estAbandonneeParLaFile(creation); }))
        throw GivenUpCreation();
    throw StateError(ReglesDesOperations::instance().creationPendingMessage(creations.first().operationType));
}

MoneyOperationsDepend::MoneyOperationsDepend(QList<PendingOperation> operations)
    : StateError(operations.size() == 1
            ? QStringLiteral("Une vente ou un paiement en dépend : abandonnez-le d’abord, après avoir lu son "
                             "propre avertissement, puis recommencez.")
            : QStringLiteral("Des ventes ou des paiements en dépendent : abandonnez d’abord chacun d’eux, après "
                             "avoir lu son propre avertissement, puis recommencez.")),
      m_operations(std::move(operations))
{
}

GivenUpCreation::GivenUpCreation()
    : StateError(QStringLiteral("Sa création a été refusée par le serveur et n’est plus renvoyée d’elle-même : "
                                "ouvrez « En attente d’envoi », réessayez-la (ou abandonnez-la), puis recommencez."))
{
}

QList<PendingOperation> SyncQueueService::dependantsAmong(
    const QList<QueuedOperation>& unsent, const QStringList& creationIds)
{
    QSet<QString> cles;
    QSet<QString> abandoned(creationIds.cbegin(), creationIds.cend());
    for (const QueuedOperation& queued : unsent) {
        if (abandoned.contains(queued.operation.id))
            cles.unite(QSet<QString>(queued.creates.cbegin(), queued.creates.cend()));
    }
    QList<PendingOperation> dependants;
    if (cles.isEmpty())
        return dependants;
    // Oldest first, so that a dependant that is itself a creation passes its own records on.
    for (const QueuedOperation& queued : unsent) {
        if (abandoned.contains(queued.operation.id))
            continue;
        if (std::none_of(
                queued.names.cbegin(), queued.names.cend(), [&](const QString& cle) { return cles.contains(cle); }))
            continue;
        dependants.append(queued.operation);
        abandoned.insert(queued.operation.id);
        cles.unite(QSet<QString>(queued.creates.cbegin(), queued.creates.cend()));
    }
    return dependants;
}

QCoro::Task<QList<PendingOperation>> SyncQueueService::stalePendingOperations()
{
    QVariantList arguments = retriedArguments();
    arguments.append(localIsoText(m_clock->now().addSecs(-staleAfterSeconds)));
    const QString where
        = QStringLiteral("synced_at IS NULL AND ") + stillRetriedCondition + QStringLiteral(" AND created_at < ?");
    co_return co_await select(where, arguments);
}

QCoro::Task<std::optional<QDateTime>> SyncQueueService::derniereSynchronisationReussie()
{
    LocalDatabase* db = co_await m_database->database();
    const SqlRows rows = co_await db->rawQuery(
        QStringLiteral("SELECT MAX(synced_at) AS dernier FROM pending_operations WHERE synced_at IS NOT NULL"));
    const QVariant latest = rows.value(0).value(QStringLiteral("dernier"));
    if (latest.isNull())
        co_return std::nullopt;
    co_return parseIsoInstant(latest.toString());
}

QCoro::Task<std::optional<std::pair<QString, QVariantList>>> SyncQueueService::inScope(QStringList ids)
{
    if (ids.isEmpty())
        co_return std::nullopt;
    QVariantList arguments;
    const QString where = inCondition(QStringLiteral("id"), ids, arguments);
    auto reading = select(where, arguments, true);
    const QList<PendingOperation> found = co_await std::move(reading);
    QStringList kept;
    for (const PendingOperation& operation : found)
        kept.append(operation.id);
    if (kept.isEmpty())
        co_return std::nullopt;
    QVariantList keptArguments;
    const QString keptWhere = inCondition(QStringLiteral("id"), kept, keptArguments);
    co_return std::make_pair(keptWhere, keptArguments);
}

QCoro::Task<> SyncQueueService::reprendre(QStringList ids)
{
    auto finding = inScope(std::move(ids));
    const std::optional<std::pair<QString, QVariantList>> kept = co_await std::move(finding);
    if (!kept)
        co_return;
    QVariantMap reset;
    reset.insert(QStringLiteral("attempt_count"), 0);
    reset.insert(QStringLiteral("last_attempt_at"), QVariant());
    reset.insert(QStringLiteral("last_error"), QVariant());
    reset.insert(QStringLiteral("failure_class"), QVariant());
    LocalDatabase* db = co_await m_database->database();
    co_await db->update(queueTable, reset, kept->first, kept->second);
}

QCoro::Task<QList<PendingOperation>> SyncQueueService::abandonTakes(QStringList ids)
{
    auto reading = unsentInOrder();
    const QList<QueuedOperation> unsent = co_await std::move(reading);
    const QList<PendingOperation> dependants = dependantsAmong(unsent, ids);
    if (dependants.isEmpty())
        co_return dependants;
    // Read whole again, payloads included: what a question shows of them (their amounts) is there.
    QStringList dependantIds;
    for (const PendingOperation& dependant : dependants)
        dependantIds.append(dependant.id);
    QVariantList arguments;
    const QString where
        = QStringLiteral("synced_at IS NULL AND ") + inCondition(QStringLiteral("id"), dependantIds, arguments);
    auto rereading = select(where, arguments);
    co_return co_await std::move(rereading);
}

QCoro::Task<> SyncQueueService::abandonner(QStringList ids)
{
    if (ids.isEmpty())
        co_return;
    // A creation abandoned takes what names its record with it: nothing would ever let those be sent. Money
    // never goes that way: each sale or payment is abandoned on its own, after its own warning.
    auto reading = unsentInOrder();
    const QList<QueuedOperation> unsent = co_await std::move(reading);
    const QList<PendingOperation> dependants = dependantsAmong(unsent, ids);
    QList<PendingOperation> money;
    for (const PendingOperation& dependant : dependants) {
        if (ReglesDesOperations::instance().movesMoney(dependant.operationType))
            money.append(dependant);
        ids.append(dependant.id);
    }
    if (!money.isEmpty())
        throw MoneyOperationsDepend(money);
    auto finding = inScope(std::move(ids));
    const std::optional<std::pair<QString, QVariantList>> kept = co_await std::move(finding);
    if (!kept)
        co_return;
    LocalDatabase* db = co_await m_database->database();
    co_await db->remove(queueTable, kept->first, kept->second);
}

QCoro::Task<QList<PendingOperation>> SyncQueueService::aLaPortee(QList<PendingOperation> operations)
{
    if (!m_session)
        co_return operations;
    auto reading = lireLesDroits(*m_session);
    const Droits droits = co_await std::move(reading);
    // Kept in place: a queue of thousands is neither copied nor grown again on the interface thread.
    operations.removeIf([&droits](const PendingOperation& operation) {
        return !peutAgirSurLOperation(operation, droits.userId, droits.role);
    });
    co_return operations;
}

QCoro::Task<> SyncQueueService::abandonnerParLUtilisateur(QStringList ids)
{
    if (ids.isEmpty())
        co_return;
    QVariantList arguments;
    const QString where = inCondition(QStringLiteral("id"), ids, arguments);
    auto reading = select(where, arguments, true);
    const QList<PendingOperation> listed = co_await std::move(reading);
    auto filtering = aLaPortee(listed);
    const QList<PendingOperation> theirs = co_await std::move(filtering);
    QStringList allowed;
    for (const PendingOperation& operation : theirs)
        allowed.append(operation.id);
    co_await abandonner(allowed);
}

std::optional<QString> SyncQueueService::signedInUser() const
{
    const std::optional<SessionStore::Signataire> signedIn = m_session ? m_session->cachedSignataire() : std::nullopt;
    return signedIn ? std::optional<QString>(signedIn->userId) : std::nullopt;
}

bool peutAgirSurLOperation(
    const PendingOperation& operation, const std::optional<QString>& userId, const std::optional<QString>& role)
{
    if (estProprietaire(role))
        return true;
    if (!userId || !operation.recordedBy)
        return false;
    if (*operation.recordedBy == *userId)
        return true;
    return supervisesWorkOf(role, operation.recordedByRole);
}
