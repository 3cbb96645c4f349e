#pragma once

#include "features/catalog/domain/price_adjustment.h"

#include <QCoroTask>
#include <QString>
#include <memory>

class ApiClient;
class ConnectivityService;
class SyncQueueService;

// Sends a bulk price change to the server, first as a preview, then for real. Writes nothing locally: the
// caller refreshes the catalogue after applying.
class PriceAdjustmentRepository
{
public:
    // Without a queue, it makes its own over the shared database.
    explicit PriceAdjustmentRepository(ApiClient& api, SyncQueueService* queue = nullptr);
    ~PriceAdjustmentRepository();

    QCoro::Task<PriceAdjustmentResult> preview(QString shopId, PriceAdjustmentRequest request);
    QCoro::Task<PriceAdjustmentResult> apply(QString shopId, PriceAdjustmentRequest request);

private:
    QCoro::Task<PriceAdjustmentResult> envoyer(
        QString shopId, PriceAdjustmentRequest request, QString action, bool dryRun);

    ApiClient& m_api;
    std::unique_ptr<ConnectivityService> m_connectivity;
    std::unique_ptr<SyncQueueService> m_ownQueue;
    SyncQueueService& m_queue;
};
