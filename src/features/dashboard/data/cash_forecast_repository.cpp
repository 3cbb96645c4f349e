/*
 * Reads a shop's cash forecast from the server, falling back to the copy on the device, and keeps
 * a starting balance that stays on the device. A fetch tries the server when there is a
 * connection, then the copy, and raises an error when neither gives a forecast. Both records share
 * one snapshot store, and the API client and clock are held by reference, so they must outlive the
 * repository.
 */
#include "features/dashboard/data/cash_forecast_repository.h"

#include "core/local_db/fresh_copy.h"
#include "core/network/api_client.h"
#include "core/network/api_path.h"
#include "core/network/reponse_serveur.h"
#include "platform/errors/app_errors.h"

#include <exception>

CashForecastRepository::CashForecastRepository(ApiClient& api, SessionStore& session, Clock& clock)
    : m_api(api), m_clock(clock), m_snapshots(session, Lecteurs::proprietaire, DatabaseHelper::instance(), clock)
{
}

QString CashForecastRepository::forecastKey(const QString& shopId)
{
    return QStringLiteral("cash-forecast:") + shopId;
}

// The prefix differs from the forecast's, so a balance for shop 7 under cash-forecast-balance:7
// leaves cash-forecast:7 untouched.
QString CashForecastRepository::balanceKey(const QString& shopId)
{
    return QStringLiteral("cash-forecast-balance:") + shopId;
}

QCoro::Task<CachedResult<CashForecast>> CashForecastRepository::fetch(QString shopId)
{
    // Holds the server error past the handler, since co_await is not allowed inside a catch block;
    // it stays null when offline.
    std::exception_ptr failure;
    auto asking = m_connectivity.hasConnection();
    const bool online = co_await std::move(asking);
    if (online) {
        try {
            auto getting = readAndKeep<CashForecast>(m_api, m_snapshots, m_clock, forecastKey(shopId),
                apiPath(u"shops", shopId) + QStringLiteral("/cash-forecast"), {}, &CashForecast::fromJson);
            CachedResult<CashForecast> fresh = co_await std::move(getting);
            co_return std::move(fresh);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    auto reading = cached(shopId);
    std::optional<CachedResult<CashForecast>> copy = co_await std::move(reading);
    if (copy)
        co_return std::move(*copy);
    // Without a copy, the server's own error goes first; the state error below is left for the
    // offline case.
    if (failure)
        std::rethrow_exception(failure);
    throw StateError(QStringLiteral("Hors ligne : aucune prévision de trésorerie en cache pour cette boutique."));
}

QCoro::Task<std::optional<CachedResult<CashForecast>>> CashForecastRepository::cached(QString shopId)
{
    auto reading = m_snapshots.copieDecodee(forecastKey(shopId), [](const CachedSnapshot& snapshot) {
        return CachedResult<CashForecast> { CashForecast::fromJson(snapshot.payload), snapshot.syncedAt, true };
    });
    co_return co_await std::move(reading);
}

QCoro::Task<std::optional<StartingBalance>> CashForecastRepository::startingBalance(QString shopId)
{
    std::optional<StartingBalance> balance;
    try {
        auto reading = m_snapshots.read(balanceKey(shopId));
        const std::optional<CachedSnapshot> snapshot = co_await std::move(reading);
        const QJsonValue amount = snapshot ? snapshot->payload.value(QStringLiteral("amount")) : QJsonValue();
        // A missing record or amount, or one stored as text, fails this test and gives none; a
        // stored 0 is a number and counts as a balance.
        if (amount.isDouble())
            balance = StartingBalance { amount.toDouble(), snapshot->syncedAt };
    } catch (...) {
        balance.reset();
    }
    co_return balance;
}

QCoro::Task<> CashForecastRepository::saveStartingBalance(QString shopId, double amount)
{
    // Asking for the key first turns a user who may not keep a balance into an error before the
    // save is started.
    auto naming = m_snapshots.cleGardee(balanceKey(shopId));
    if (!co_await std::move(naming))
        throw StateError(QStringLiteral("Seul le propriétaire peut garder un solde de départ sur cet appareil."));
    auto saving = m_snapshots.save(balanceKey(shopId), QJsonObject { { QStringLiteral("amount"), amount } });
    co_await std::move(saving);
}
