#pragma once

#include "features/catalog/domain/price_adjustment.h"

#include <QCoroTask>
#include <QString>
#include <memory>

class ApiClient;
class ConnectivityService;

// Sends a bulk price change to the server, first as a preview, then for real. Writes nothing locally: the
// caller refreshes the catalogue after applying.
class PriceAdjustmentRepository
{
public:
    explicit PriceAdjustmentRepository(ApiClient& api);
    ~PriceAdjustmentRepository();

    QCoro::Task<PriceAdjustmentResult> preview(QString shopId, PriceAdjustmentRequest request);
    QCoro::Task<PriceAdjustmentResult> apply(QString shopId, PriceAdjustmentRequest request);

private:
    QCoro::Task<PriceAdjustmentResult> envoyer(
        QString shopId, PriceAdjustmentRequest request, QString action, bool dryRun);

    ApiClient& m_api;
    std::unique_ptr<ConnectivityService> m_connectivity;
};
