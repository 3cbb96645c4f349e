#pragma once

#include "core/async/passe_unique.h"
#include "core/local_db/database_helper.h"
#include "core/network/api_client.h"
#include "core/network/connectivity_service.h"
#include "core/sync/pending_operation.h"
#include "core/sync/sync_queue_service.h"
#include "core/time/clock.h"
#include "features/sales/domain/cash_session.h"
#include "features/sales/domain/cash_session_payloads.h"

#include <QCoroTask>
#include <QDate>
#include <QFuture>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

template <typename T> class QPromise;

// The till sessions of this device: opening and closing offline-first (row and queued operation in one
// transaction), their sending, the server's current session and history, and the merges that teach the
// device the server's identifiers and a close made on another device.
class CashSessionRepository
{
public:
    static inline const QString openedType = cashSessionOpenedPayload.operationType();
    static inline const QString closedType = cashSessionClosedPayload.operationType();
    static constexpr int pageSize = 10;

    CashSessionRepository(ApiClient& api, SyncQueueService& queue,
        DatabaseHelper& database = DatabaseHelper::instance(), Clock& clock = Clock::system());
    ~CashSessionRepository();
    CashSessionRepository(const CashSessionRepository&) = delete;
    CashSessionRepository& operator=(const CashSessionRepository&) = delete;

    QCoro::Task<CashSession> openSession(QString currency, QString shopId, double openingFloat);
    QCoro::Task<CashSession> closeSession(
        QString clientSessionId, std::optional<QString> closingNote, QString shopId, double countedCash);

    // Posts one queued till operation; throws when the server did not accept it.
    QCoro::Task<> sendToBackend(PendingOperation operation);
    // One sending pass at a time: a call while one runs asks for one more pass and waits for the end.
    QCoro::Task<> flushPending();

    QCoro::Task<std::optional<CashSession>> fetchCurrent(QString shopId, bool withReport = true);
    QCoro::Task<QList<CashSession>> fetchSessions(
        QString shopId, int page = 0, std::optional<QDate> from = std::nullopt, std::optional<QDate> to = std::nullopt);

    QCoro::Task<std::optional<CashSession>> localSession(QString clientSessionId);
    QCoro::Task<std::optional<CashSession>> localOpenSession(QString shopId);
    QCoro::Task<QList<CashSession>> localSessions(QString shopId);

    // Never fails: a shop whose read fails is skipped.
    QCoro::Task<> reconcileOpenSessions();

private:
    QCoro::Task<> sendPass();
    QCoro::Task<> rememberServerId(CashSession session);
    QCoro::Task<> reconcilierCaisseFermeeAilleurs(QString shopId);
    QCoro::Task<std::optional<CashSession>> firstSession(QString where, QVariantList arguments);
    static QString path(const QString& shopId, const QString& rest);

    ApiClient& m_api;
    SyncQueueService& m_queue;
    DatabaseHelper& m_database;
    Clock& m_clock;
    ConnectivityService m_connectivity;
    PasseUnique m_passe;
};
