#pragma once

#include "core/async/passe_unique.h"
#include "core/local_db/database_helper.h"
#include "core/local_db/entity_snapshot_cache.h"
#include "core/network/api_client.h"
#include "core/network/connectivity_service.h"
#include "core/sync/pending_operation.h"
#include "core/sync/sync_queue_service.h"
#include "core/time/clock.h"
#include "features/sales/domain/cash_session_payloads.h"
#include "features/sales/domain/layaway.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QPair>
#include <QString>
#include <memory>
#include <optional>

// The shop's layaways: read through the device's copy, instalments taken offline-first through the queue and
// shown at once, hand-over and refund online only and once every instalment has reached the server.
class LayawayRepository
{
public:
    static inline const QString paymentType = layawayPaymentPayload.operationType();

    LayawayRepository(ApiClient& api, SyncQueueService& queue, DatabaseHelper& database = DatabaseHelper::instance(),
        Clock& clock = Clock::system());
    ~LayawayRepository();
    LayawayRepository(const LayawayRepository&) = delete;
    LayawayRepository& operator=(const LayawayRepository&) = delete;

    static QString cacheKey(const QString& shopId);

    // From the server, else from the device's copy; queued instalments overlaid.
    QCoro::Task<QList<Layaway>> listLayaways(QString shopId);
    // The device's copy only; none when there is none or it cannot be read.
    QCoro::Task<std::optional<QList<Layaway>>> epargnesEnCache(QString shopId);
    QCoro::Task<QHash<QString, QList<LayawayPayment>>> versementsEnAttenteParEpargne(QString shopId);

    QCoro::Task<Layaway> openLayaway(QString customerId, QList<QPair<QString, double>> items, QString shopId);
    // Queued, then sent without waiting; fails only when it cannot be stored.
    QCoro::Task<LayawayPayment> recordPayment(QString layawayId, QString method, QString shopId, double amount);
    QCoro::Task<> handOver(std::optional<QString> clientCashSessionId, QString layawayId, QString shopId);
    QCoro::Task<> cancel(QString layawayId, QString shopId);

    // One sending pass at a time: a call while one runs waits for that pass; its failure is dropped, the
    // queue keeps what was not sent.
    QCoro::Task<> flushPending();

private:
    static QString path(const QString& shopId, const QString& rest = {});
    QCoro::Task<std::optional<QJsonArray>> keptList(QString shopId);
    QCoro::Task<QList<Layaway>> overlaid(QString shopId, QJsonArray list);
    QCoro::Task<> exigerLaConnexion(QString words);
    QCoro::Task<> exigerQueLesVersementsSontArrives(QString shopId, QString layawayId, QString words);
    QCoro::Task<> rejouer();
    QCoro::Task<> send(PendingOperation operation);
    QCoro::Task<> memoriserLEpargneAcceptee(QString shopId, QJsonValue answer);

    ApiClient& m_api;
    SyncQueueService& m_queue;
    Clock& m_clock;
    EntitySnapshotCache m_cache;
    ConnectivityService m_connectivity;
    PasseUnique m_pass;
};
