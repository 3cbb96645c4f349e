/*
 * Puts the device's database and sync queue into a chosen state, so that a test need not make a
 * sale first. An operation is built in memory, may be given a refusal, and counts as queued once
 * it is inserted. The shops it belongs to are written separately, in their own table.
 */
#include "queued_sales.h"

#include "core/local_db/local_database.h"
#include "core/network/api_client.h"
#include "core/providers/core_providers.h"
#include "core/sync/sync_queue_service.h"
#include "core/sync/sync_steps.h"
#include "features/sales/data/sales_providers.h"
#include "test_tasks.h"

void enregistrerEnvoiDesVentes(ProviderContainer& container)
{
    // The repository is looked up when the step runs, so registering the step does not create it.
    container.read(syncStepsProvider).add(QStringLiteral("vente"), [](ProviderContainer& c) {
        return c.read(salesRepositoryProvider).flushPending();
    });
}

PendingOperation operationEnFile(
    const QString& id, const QString& type, const QDateTime& createdAt, const QJsonObject& payload)
{
    PendingOperation operation;
    operation.id = id;
    operation.shopId = QStringLiteral("shop-1");
    operation.operationType = type;
    operation.payload = payload;
    operation.createdAt = createdAt;
    return operation;
}

// Works on its own copy, so the caller's operation stays unrefused. `attempts` replaces the count
// rather than adding to it.
PendingOperation refusee(PendingOperation operation, SortDeLOperation sorte, const QString& lastError, int attempts,
    const QDateTime& lastAttemptAt)
{
    operation.failureClass = sorte;
    operation.lastError = lastError;
    operation.attemptCount = attempts;
    operation.lastAttemptAt = lastAttemptAt;
    return operation;
}

void ecrireEnFile(LocalDatabase& database, const PendingOperation& operation)
{
    await(database.insert(QStringLiteral("pending_operations"), operation.toRow()));
}

void connaitreLesBoutiques(LocalDatabase& database, const QStringList& shopIds, const QString& organizationId)
{
    for (const QString& shopId : shopIds) {
        const QVariantMap row { { QStringLiteral("id"), shopId }, { QStringLiteral("organization_id"), organizationId },
            { QStringLiteral("name"), shopId }, { QStringLiteral("currency"), QStringLiteral("XAF") },
            { QStringLiteral("time_zone"), QStringLiteral("Africa/Douala") } };
        // Replace lets a test name the same shop twice, the last organisation winning.
        await(database.insert(QStringLiteral("shops"), row, ConflictRule::Replace));
    }
}
