#pragma once

#include "core/async/passe_unique.h"
#include "core/local_db/cached_result.h"
#include "core/local_db/database_helper.h"
#include "core/local_db/entity_snapshot_cache.h"
#include "core/network/connectivity_service.h"
#include "core/sync/pending_operation.h"
#include "core/time/clock.h"
#include "features/sales/domain/cart_line.h"
#include "features/sales/domain/cart_totals.h"
#include "features/sales/domain/sale.h"
#include "features/sales/domain/sale_payload.h"
#include "features/sales/domain/seller.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

class ApiClient;
class SyncQueueService;
template <typename T> class QPromise;

// What the counter hands over to record one sale.
struct NewSale
{
    QString shopId;
    QList<CartLine> lines;
    QList<SalePayment> payments; // amounts above 0, in the payment screen's order
    std::optional<SaleDiscount> discount;
    std::optional<QString> customerId;
    std::optional<QDate> dueDate;
    std::optional<QString> clientCashSessionId; // the till open on this device
    std::optional<double> cashReceived;
};

// The sales of one shop recorded on this device and not on the server yet.
struct VentesNonEnvoyees
{
    int nombre = 0;
    double montant = 0;
    std::optional<QString> dernierRefus; // the latest refusal by the server, when one was refused
    // Of them, those waiting for a record whose creation the server refused (a product, a customer): they
    // leave only once the user retried or abandoned that creation.
    int waitingForRefusedRecord = 0;
};

// Which page of the history, with which filters.
struct SalesQuery
{
    int page = 0;
    std::optional<QDate> from;
    std::optional<QDate> to;
    std::optional<QString> paymentMethod;
    std::optional<QString> createdByUserId;

    bool isFirstPageUnfiltered() const { return page == 0 && !from && !to && !paymentMethod && !createdByUserId; }
};

// Selling's access to data: a sale is always recorded on the device first, as a queued "SALE_CREATED",
// and reaches the server only through this repository's sending pass; the history with an offline copy
// of its first page; cancellations, returns and the sellers, online only.
class SalesRepository
{
public:
    static inline const QString operationType = salePayload.operationType();
    static constexpr int pageSize = 50;

    // Without a queue, the repository keeps one of its own over the database.
    SalesRepository(ApiClient& api, SyncQueueService* queue = nullptr,
        DatabaseHelper& database = DatabaseHelper::instance(), Clock& clock = Clock::system());
    ~SalesRepository();
    SalesRepository(const SalesRepository&) = delete;
    SalesRepository& operator=(const SalesRepository&) = delete;

    // The body that is queued for this sale; the discount is bounded to what the customer paid against.
    static SalePayload saleBody(const NewSale& sale, const QString& clientSaleId);

    // Queues the sale; never posts it. Fails only when the queue cannot store it.
    QCoro::Task<PendingOperation> recordSale(NewSale sale);
    // One sending pass at a time; does nothing offline.
    QCoro::Task<> flushPending();
    // Posts the stored body with "queuedSeconds"; every failure reaches the queue.
    QCoro::Task<> sendToBackend(PendingOperation operation);

    QCoro::Task<VentesNonEnvoyees> unsentSales(QString shopId);
    QCoro::Task<double> pendingSalesAmount(QString shopId);
    QCoro::Task<int> pendingSalesCount(QString shopId);
    // The "CREDIT" amounts of this customer's unsent sales in this shop.
    QCoro::Task<double> pendingCreditFor(QString customerId, QString shopId);

    QCoro::Task<CachedResult<QList<Sale>>> listSales(QString shopId, SalesQuery query = {});
    // The offline copy of the first page, or none; never fails.
    QCoro::Task<std::optional<QList<Sale>>> ventesEnCache(QString shopId);

    QCoro::Task<Sale> cancelSale(QString saleId, QString shopId);
    QCoro::Task<Sale> recordReturn(
        QList<ReturnedItem> items, ReturnOutcome outcome, QString returnId, QString saleId, QString shopId);
    QCoro::Task<QList<Seller>> listSellers(QString shopId);

    static QString cacheKey(const QString& shopId) { return QStringLiteral("sales:") + shopId; }

private:
    QCoro::Task<> sendPass();
    static QString path(const QString& shopId, const QString& rest = {});

    ApiClient& m_api;
    std::unique_ptr<SyncQueueService> m_ownQueue;
    SyncQueueService& m_queue;
    Clock& m_clock;
    ConnectivityService m_connectivity;
    EntitySnapshotCache m_cache;
    PasseUnique m_passe;
};
