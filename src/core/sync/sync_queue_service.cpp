#include "core/sync/sync_queue_service.h"

#include "core/local_db/local_time_text.h"
#include "core/session/session_store.h"
#include "core/sync/network_failure.h"

#include <QDebug>
#include <QSet>
#include <QUuid>
#include <algorithm>

// Arguments of awaited calls are named locals: GCC 12 destroys the temporaries of a co_await expression
// twice when the awaited task throws.

namespace {

const QString queueTable = QStringLiteral("pending_operations");
const QString stillRetried = QStringLiteral("(failure_class IS NULL OR failure_class <> ? OR attempt_count < ?)");

std::optional<QDateTime> g_dernierEnvoiReussi;
QSet<QString> g_reportedUnreadable; // logged once per process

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

PendingOperation SyncQueueService::newOperation(QString operationType, QJsonObject payload, QString shopId) const
{
    PendingOperation operation;
    operation.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    operation.shopId = std::move(shopId);
    operation.operationType = std::move(operationType);
    operation.payload = std::move(payload);
    operation.createdAt = m_clock->now();
    return operation;
}

QCoro::Task<PendingOperation> SyncQueueService::enqueue(QString operationType, QJsonObject payload, QString shopId)
{
    const PendingOperation operation = newOperation(std::move(operationType), std::move(payload), std::move(shopId));
    LocalDatabase* db = co_await m_database->database();
    const SqlRow row = operation.toRow();
    co_await db->insert(queueTable, row);
    co_return operation;
}

PendingOperation SyncQueueService::enqueue(
    SqlExecutor& transaction, QString operationType, QJsonObject payload, QString shopId)
{
    const PendingOperation operation = newOperation(std::move(operationType), std::move(payload), std::move(shopId));
    transaction.insert(queueTable, operation.toRow());
    return operation;
}

QCoro::Task<QList<PendingOperation>> SyncQueueService::select(
    QString where, QVariantList arguments, bool withUnreadable)
{
    if (!co_await scope(&where, &arguments))
        co_return QList<PendingOperation>();
    LocalDatabase* db = co_await m_database->database();
    QueryOptions options;
    options.where = where;
    options.whereArgs = arguments;
    // Operations made in the same instant keep the order they were queued in.
    options.orderBy = QStringLiteral("created_at ASC, rowid ASC");
    const SqlRows rows = co_await db->query(queueTable, options);
    QList<PendingOperation> operations;
    operations.reserve(rows.size());
    for (const SqlRow& row : rows) {
        try {
            operations.append(PendingOperation::fromRow(row));
        } catch (const std::exception& error) {
            const PendingOperation setAside = PendingOperation::unreadableFromRow(row);
            if (!g_reportedUnreadable.contains(setAside.id)) {
                g_reportedUnreadable.insert(setAside.id);
                qWarning().noquote() << QStringLiteral("File d'envoi : opération mise de côté (")
                        + QString::fromUtf8(error.what()) + QLatin1Char(')');
            }
            if (withUnreadable)
                operations.append(setAside);
        }
    }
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
    const QString where = QStringLiteral("synced_at IS NULL AND ") + stillRetried + QStringLiteral(" AND shop_id = ?");
    co_return co_await select(where, arguments);
}

QCoro::Task<QList<PendingOperation>> SyncQueueService::operationsDueForRetry(std::optional<QStringList> operationTypes)
{
    if (operationTypes && operationTypes->isEmpty())
        co_return QList<PendingOperation>();
    const QDateTime now = m_clock->now();
    QVariantList arguments = retriedArguments();
    arguments.append(localIsoText(now.addSecs(-minimumWaitSeconds)));
    QString where = QStringLiteral("synced_at IS NULL AND ") + stillRetried
        + QStringLiteral(" AND (last_attempt_at IS NULL OR last_attempt_at <= ?)");
    if (operationTypes)
        where += typeCondition(*operationTypes, arguments);
    const QList<PendingOperation> candidates = co_await select(where, arguments);
    QList<PendingOperation> due;
    for (const PendingOperation& operation : candidates) {
        if (!operation.lastAttemptAt || operation.attemptCount == 0
            || now >= operation.lastAttemptAt->addSecs(delaiAvantNouvelEssai(operation.attemptCount)))
            due.append(operation);
    }
    co_return due;
}

QCoro::Task<> SyncQueueService::store(PendingOperation operation)
{
    LocalDatabase* db = co_await m_database->database();
    const QVariantList arguments { operation.id };
    // Only the outcome: the payload may have been re-pointed to a server id while this one was sent.
    SqlRow row = operation.toRow();
    for (const char* unchanged : { "shop_id", "operation_type", "payload_json", "created_at" })
        row.remove(QLatin1String(unchanged));
    co_await db->update(queueTable, row, QStringLiteral("id = ?"), arguments);
}

QCoro::Task<std::optional<PendingOperation>> SyncQueueService::stillUnsent(QString id)
{
    LocalDatabase* db = co_await m_database->database();
    QueryOptions options;
    options.where = QStringLiteral("id = ? AND synced_at IS NULL");
    options.whereArgs = { id };
    const SqlRows rows = co_await db->query(queueTable, options);
    std::optional<PendingOperation> current;
    try {
        if (!rows.isEmpty())
            current = PendingOperation::fromRow(rows.first());
    } catch (const std::exception&) {
        // Damaged since the pass read it: set aside like any unreadable row.
    }
    co_return current;
}

QCoro::Task<> SyncQueueService::flushPending(QStringList operationTypes, Sender sender)
{
    const QList<PendingOperation> due = co_await operationsDueForRetry(operationTypes);
    const std::optional<QString> organizationId = m_session ? m_session->cachedOrganizationId() : std::nullopt;
    for (PendingOperation operation : due) {
        // A sign-out or a sign-in elsewhere during the pass: the rest waits for its own organisation.
        if (m_session && m_session->cachedOrganizationId() != organizationId)
            co_return;
        // As it is now: an earlier send of this pass may have re-pointed it to a server id, or it was
        // abandoned or sent meanwhile.
        auto rereading = stillUnsent(operation.id);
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
        }
        co_await store(operation);
    }
}

QCoro::Task<QList<PendingOperation>> SyncQueueService::stalePendingOperations()
{
    QVariantList arguments = retriedArguments();
    arguments.append(localIsoText(m_clock->now().addSecs(-staleAfterSeconds)));
    const QString where
        = QStringLiteral("synced_at IS NULL AND ") + stillRetried + QStringLiteral(" AND created_at < ?");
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

QCoro::Task<> SyncQueueService::reprendre(QStringList ids)
{
    if (ids.isEmpty())
        co_return;
    QVariantList arguments;
    QString where = inCondition(QStringLiteral("id"), ids, arguments);
    if (!co_await scope(&where, &arguments))
        co_return;
    QVariantMap reset;
    reset.insert(QStringLiteral("attempt_count"), 0);
    reset.insert(QStringLiteral("last_attempt_at"), QVariant());
    reset.insert(QStringLiteral("last_error"), QVariant());
    reset.insert(QStringLiteral("failure_class"), QVariant());
    LocalDatabase* db = co_await m_database->database();
    co_await db->update(queueTable, reset, where, arguments);
}

QCoro::Task<> SyncQueueService::abandonner(QStringList ids)
{
    if (ids.isEmpty())
        co_return;
    QVariantList arguments;
    QString where = inCondition(QStringLiteral("id"), ids, arguments);
    if (!co_await scope(&where, &arguments))
        co_return;
    LocalDatabase* db = co_await m_database->database();
    co_await db->remove(queueTable, where, arguments);
}
