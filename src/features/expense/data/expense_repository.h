#pragma once

#include "core/async/passe_unique.h"
#include "core/local_db/cached_result.h"
#include "core/local_db/entity_snapshot_cache.h"
#include "core/network/connectivity_service.h"
#include "core/sync/pending_operation.h"
#include "features/expense/domain/expense.h"
#include "features/expense/domain/expense_payloads.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDate>
#include <QList>
#include <memory>
#include <optional>

class ApiClient;
class Clock;
class SyncQueueService;

// The shop's expenses: recorded offline first through the queue ("EXPENSE_RECORDED", receipt photo inside
// the payload) and sent as a multipart upload; edits, cancellations and receipt photos need the server.
class ExpenseRepository
{
public:
    static inline const QString operationType = expensePayload.operationType();
    // A receipt photo is reduced to this width before it is recorded.
    static constexpr int largeurDuRecu = 1600;

    // Without a queue, one of its own over the shared database.
    ExpenseRepository(ApiClient& api, SyncQueueService* queue, Clock& clock);
    ~ExpenseRepository();

    // A photo that is not a reduced picture is refused with a StateError before anything is stored.
    QCoro::Task<PendingOperation> recordExpense(QString shopId, QString category, double amount, QString paymentMethod,
        std::optional<QString> note = std::nullopt, std::optional<QByteArray> photo = std::nullopt,
        std::optional<QString> photoContentType = std::nullopt);
    // One pass at a time: a call while one runs gets that pass.
    QCoro::Task<> flushPending();
    QCoro::Task<> sendToBackend(PendingOperation operation);
    QCoro::Task<int> pendingExpensesCount(QString shopId);

    QCoro::Task<CachedResult<QList<Expense>>> listExpenses(QString shopId);
    QCoro::Task<CachedResult<QList<CombinedHistoryEntry>>> combinedHistory(
        QString shopId, std::optional<QDate> from = std::nullopt, std::optional<QDate> to = std::nullopt);
    QCoro::Task<std::optional<QList<CombinedHistoryEntry>>> cachedCombinedHistory(QString shopId);
    QCoro::Task<QByteArray> getReceiptPhoto(QString shopId, QString expenseId);
    QCoro::Task<Expense> updateExpense(QString shopId, QString expenseId, QString category, double amount,
        std::optional<QString> note, QString paymentMethod);
    QCoro::Task<Expense> cancelExpense(QString shopId, QString expenseId);

private:
    QCoro::Task<> requireOnline(QString offlineMessage);

    ApiClient& m_api;
    std::unique_ptr<SyncQueueService> m_ownQueue;
    SyncQueueService* m_queue;
    Clock& m_clock;
    ConnectivityService m_connectivity;
    EntitySnapshotCache m_snapshots;
    PasseUnique m_pass;
};
