#pragma once

#include "core/local_db/cached_result.h"
#include "core/local_db/entity_snapshot_cache.h"
#include "core/network/connectivity_service.h"
#include "features/advice/domain/advice.h"

#include <QCoroTask>
#include <optional>

class ApiClient;
class Clock;

// A shop's advice from the server, kept as received for offline reading; without a copy, a reduced advice
// (low stock and expiry) built from the device's catalogue.
class AdviceRepository
{
public:
    AdviceRepository(ApiClient& api, Clock& clock);

    // Fails with "Hors ligne : aucun conseil en cache pour cette boutique." when nothing can be shown.
    QCoro::Task<CachedResult<conseils::Advice>> fetchAdvice(QString shopId);
    // None when there is no copy or it does not read; never fails.
    QCoro::Task<std::optional<conseils::Advice>> cachedAdvice(QString shopId);

    static QString cacheKey(const QString& shopId);

private:
    QCoro::Task<std::optional<conseils::Advice>> conseilsDepuisLesProduits(QString shopId);

    ApiClient& m_api;
    Clock& m_clock;
    ConnectivityService m_connectivity;
    EntitySnapshotCache m_snapshots;
};
