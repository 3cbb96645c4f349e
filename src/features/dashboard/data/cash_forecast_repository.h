#pragma once

#include "core/local_db/cached_result.h"
#include "core/local_db/entity_snapshot_cache.h"
#include "core/network/connectivity_service.h"
#include "features/dashboard/domain/cash_forecast.h"

#include <QCoroTask>
#include <QDateTime>
#include <optional>

class ApiClient;
class Clock;
class SessionStore;

// The owner's money at hand, typed on this device and never sent.
struct StartingBalance
{
    double amount = 0;
    QDateTime savedAt;
};

// The shop's 30-day cash forecast, read from the server and kept as received for offline reading, and the
// starting balance kept on the device only; both are the owner's own, kept and served for that owner only.
class CashForecastRepository
{
public:
    CashForecastRepository(ApiClient& api, SessionStore& session, Clock& clock);

    // The server's forecast; offline, or when the server or its answer fails, the device's copy. Without a
    // copy: the failure, or offline a state error.
    QCoro::Task<CachedResult<CashForecast>> fetch(QString shopId);
    // The device's copy; none when there is none or it does not read. Never fails.
    QCoro::Task<std::optional<CachedResult<CashForecast>>> cached(QString shopId);
    // Never fails: a missing or unreadable balance is none.
    QCoro::Task<std::optional<StartingBalance>> startingBalance(QString shopId);
    // Replaces the balance, dated now; a storage failure is passed on, and so is a user who may not keep one.
    QCoro::Task<> saveStartingBalance(QString shopId, double amount);

    static QString forecastKey(const QString& shopId);
    static QString balanceKey(const QString& shopId);

private:
    ApiClient& m_api;
    Clock& m_clock;
    ConnectivityService m_connectivity;
    EntitySnapshotCache m_snapshots;
};
