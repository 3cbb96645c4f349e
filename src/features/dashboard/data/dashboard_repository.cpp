/*
 * Reads shop dashboards, sales trends and consolidated dashboards by one shared path, lire, which
 * each fetch method supplies with a key, an address, a query and a decoder. It may answer from a
 * recent copy, then tries the server, then falls back to the copy on the device. The cached
 * methods go through copie instead and do not contact the server. The fetch and cached methods for
 * one screen must build the same key, or the copy is not found.
 */
#include "features/dashboard/data/dashboard_repository.h"

#include "core/local_db/fresh_copy.h"
#include "core/network/api_client.h"
#include "core/network/api_path.h"
#include "core/network/reponse_serveur.h"
#include "platform/errors/app_errors.h"

#include <exception>

DashboardRepository::DashboardRepository(ApiClient& api, SessionStore& session, Clock& clock)
    : m_api(api),
      m_clock(clock),
      m_snapshots(session, Lecteurs::proprietaireOuGerant, DatabaseHelper::instance(), clock)
{
}

QString DashboardRepository::dashboardKey(const QString& shopId)
{
    return QStringLiteral("dashboard:") + shopId;
}

// The period is part of the key, so each period of a shop has its own copy; fetchSalesTrend sends
// the same code in its query.
QString DashboardRepository::salesTrendKey(const QString& shopId, tendance::TrendPeriod period)
{
    return QStringLiteral("sales_trend:") + shopId + u':' + tendance::codeDe(period);
}

QString DashboardRepository::consolidatedKey(const QString& organizationId)
{
    return QStringLiteral("dashboard_consolidated:") + organizationId;
}

// The address comes as a function so that it is built inside the try block below, where a failure
// to build it leads to the copy like a failed request.
template <typename T>
QCoro::Task<CachedResult<T>> DashboardRepository::lire(QString key, std::function<QString()> chemin, QUrlQuery query,
    bool reuse, std::function<T(const QJsonObject&)> decode, QString offlineMessage)
{
    auto asking = m_connectivity.hasConnection();
    const bool online = co_await std::move(asking);
    if (online && reuse) {
        auto reading = m_snapshots.read(key);
        const std::optional<CachedSnapshot> snapshot = co_await std::move(reading);
        // With the 20000 ms window, a copy 19999 ms old is served and one exactly 20000 ms old is
        // not. The last field is false, so the result is not marked as cached although it comes
        // from the device.
        if (snapshot && snapshot->syncedAt.msecsTo(m_clock.now()) < reuseWindowMs)
            co_return CachedResult<T> { decode(snapshot->payload), snapshot->syncedAt, false };
    }
    if (online) {
        // Carries the outcome out of the handler, because the fallback has to await the store and
        // co_await is not allowed in a catch block.
        bool served = false;
        CachedResult<T> fresh;
        try {
            const QString path = chemin();
            auto getting = readAndKeep<T>(m_api, m_snapshots, m_clock, key, path, query, decode);
            fresh = co_await std::move(getting);
            served = true;
        } catch (...) {
            served = false; // served from the copy below, as when offline
        }
        if (served)
            co_return fresh;
    }
    auto reading = m_snapshots.read(key);
    const std::optional<CachedSnapshot> snapshot = co_await std::move(reading);
    // A failed request without a copy ends here as well, so the caller gets the same message
    // online and offline.
    if (!snapshot)
        throw StateError(offlineMessage);
    co_return CachedResult<T> { decode(snapshot->payload), snapshot->syncedAt, true };
}

template <typename T>
QCoro::Task<std::optional<T>> DashboardRepository::copie(QString key, std::function<T(const QJsonObject&)> decode)
{
    auto reading = m_snapshots.copieDecodee(std::move(key),
        [decode = std::move(decode)](const CachedSnapshot& snapshot) { return decode(snapshot.payload); });
    co_return co_await std::move(reading);
}

// Forcing only turns off the reuse of a recent copy; when the request fails, the stored copy can
// still be served.
QCoro::Task<CachedResult<ShopDashboard>> DashboardRepository::fetchDashboard(QString shopId, bool force)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("topProducts"), QString::number(topProductsAsked));
    auto reading = lire<ShopDashboard>(
        dashboardKey(shopId),
        [shopId]() -> QString { return apiPath(u"shops", shopId) + QStringLiteral("/dashboard"); }, query, !force,
        ShopDashboard::fromJson,
        QStringLiteral("Hors ligne : aucune donnée de tableau de bord en cache pour cette boutique."));
    co_return co_await std::move(reading);
}

QCoro::Task<std::optional<ShopDashboard>> DashboardRepository::cachedDashboard(QString shopId)
{
    auto reading = copie<ShopDashboard>(dashboardKey(shopId), ShopDashboard::fromJson);
    co_return co_await std::move(reading);
}

// Reuse is always off here, so an online read goes to the server even when a copy is seconds old.
QCoro::Task<CachedResult<tendance::SalesTrend>> DashboardRepository::fetchSalesTrend(
    QString shopId, tendance::TrendPeriod period)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("period"), tendance::codeDe(period));
    auto reading = lire<tendance::SalesTrend>(
        salesTrendKey(shopId, period),
        [shopId]() -> QString { return apiPath(u"shops", shopId) + QStringLiteral("/dashboard/sales-trend"); }, query,
        false, tendance::SalesTrend::fromJson,
        QStringLiteral("Hors ligne : aucune tendance des ventes en cache pour cette période."));
    co_return co_await std::move(reading);
}

QCoro::Task<CachedResult<ConsolidatedDashboard>> DashboardRepository::fetchConsolidatedDashboard(
    QString organizationId, bool force)
{
    auto reading = lire<ConsolidatedDashboard>(
        consolidatedKey(organizationId),
        [organizationId]() -> QString {
            return apiPath(u"organizations", organizationId) + QStringLiteral("/dashboard/consolidated");
        },
        {}, !force, ConsolidatedDashboard::fromJson,
        QStringLiteral("Hors ligne : aucune donnée de tableau de bord consolidé en cache."));
    co_return co_await std::move(reading);
}

QCoro::Task<std::optional<ConsolidatedDashboard>> DashboardRepository::cachedConsolidatedDashboard(
    QString organizationId)
{
    auto reading = copie<ConsolidatedDashboard>(consolidatedKey(organizationId), ConsolidatedDashboard::fromJson);
    co_return co_await std::move(reading);
}
