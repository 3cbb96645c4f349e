#pragma once

#include "core/local_db/cached_result.h"
#include "core/local_db/entity_snapshot_cache.h"
#include "core/network/connectivity_service.h"
#include "features/dashboard/domain/sales_trend.h"
#include "features/dashboard/domain/shop_dashboard.h"

#include <QCoroTask>
#include <QUrlQuery>
#include <functional>
#include <optional>

class ApiClient;
class Clock;
class SessionStore;

// The figures of the home screens, read from the server and kept as received for offline reading, for the
// owner or shop manager who read them. A server failure is served like being offline: that user's copy,
// marked as from the cache.
class DashboardRepository
{
public:
    static constexpr int reuseWindowMs = 20000;
    static constexpr int topProductsAsked = 10;

    DashboardRepository(ApiClient& api, SessionStore& session, Clock& clock);

    // Unforced and online, a copy younger than 20 seconds is served with no request.
    QCoro::Task<CachedResult<ShopDashboard>> fetchDashboard(QString shopId, bool force = false);
    // None when there is no copy or it does not read; never fails.
    QCoro::Task<std::optional<ShopDashboard>> cachedDashboard(QString shopId);
    QCoro::Task<CachedResult<tendance::SalesTrend>> fetchSalesTrend(QString shopId, tendance::TrendPeriod period);
    QCoro::Task<CachedResult<ConsolidatedDashboard>> fetchConsolidatedDashboard(
        QString organizationId, bool force = false);
    QCoro::Task<std::optional<ConsolidatedDashboard>> cachedConsolidatedDashboard(QString organizationId);

    static QString dashboardKey(const QString& shopId);
    static QString salesTrendKey(const QString& shopId, tendance::TrendPeriod period);
    static QString consolidatedKey(const QString& organizationId);

private:
    // One read: the copy when young enough (with `reuse`), else the server, else the copy marked as cached.
    template <typename T>
    QCoro::Task<CachedResult<T>> lire(QString key, std::function<QString()> chemin, QUrlQuery query, bool reuse,
        std::function<T(const QJsonObject&)> decode, QString offlineMessage);
    template <typename T> QCoro::Task<std::optional<T>> copie(QString key, std::function<T(const QJsonObject&)> decode);

    ApiClient& m_api;
    Clock& m_clock;
    ConnectivityService m_connectivity;
    EntitySnapshotCache m_snapshots;
};
