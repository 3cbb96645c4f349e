/*
 * Fetches a shop's advice by going through its sources in order: the server, the copy kept on the
 * device, then a reduced advice computed from the local products table. A failure at the server
 * step only moves on to the next source; the caller gets an error when the last one gives nothing.
 * Server answers are kept under the key that cachedAdvice() reads, so a screen can show the
 * previous copy while it asks for a new one.
 */
#include "features/advice/data/advice_repository.h"

#include "core/local_db/database_helper.h"
#include "core/local_db/fresh_copy.h"
#include "core/local_db/local_database.h"
#include "core/network/api_client.h"
#include "core/network/api_path.h"
#include "core/network/reponse_serveur.h"
#include "core/time/clock.h"
#include "features/catalog/domain/product.h"
#include "features/shop/data/devise_gardee.h"
#include "platform/errors/app_errors.h"

#include <algorithm>

using conseils::Advice;

AdviceRepository::AdviceRepository(ApiClient& api, Clock& clock)
    : m_api(api), m_clock(clock), m_snapshots(DatabaseHelper::instance(), clock)
{
}

QString AdviceRepository::cacheKey(const QString& shopId)
{
    return QStringLiteral("advice:") + shopId;
}

QCoro::Task<CachedResult<Advice>> AdviceRepository::fetchAdvice(QString shopId)
{
    const QString key = cacheKey(shopId);
    auto asking = m_connectivity.hasConnection();
    const bool online = co_await std::move(asking);
    if (online) {
        std::optional<CachedResult<Advice>> fresh;
        try {
            auto getting = readAndKeep<Advice>(m_api, m_snapshots, m_clock, key,
                apiPath(u"shops", shopId) + QStringLiteral("/advice"), {}, &Advice::fromJson);
            fresh = co_await std::move(getting);
        } catch (...) {
            fresh.reset(); // served from the device below, as when offline
        }
        // co_await is not allowed inside a catch handler, so the handler only clears the result
        // and the fallback reads start after it.
        if (fresh)
            co_return *fresh;
    }
    auto reading = keptCopy<Advice>(m_snapshots, key, &Advice::fromJson);
    const std::optional<CachedResult<Advice>> kept = co_await std::move(reading);
    if (kept)
        co_return *kept;
    auto building = conseilsDepuisLesProduits(shopId);
    std::optional<Advice> local = co_await std::move(building);
    if (!local)
        throw StateError(QStringLiteral("Hors ligne : aucun conseil en cache pour cette boutique."));
    co_return CachedResult<Advice> { std::move(*local), m_clock.now(), true };
}

QCoro::Task<std::optional<Advice>> AdviceRepository::cachedAdvice(QString shopId)
{
    auto reading = m_snapshots.copieDecodee(
        cacheKey(shopId), [](const CachedSnapshot& snapshot) { return Advice::fromJson(snapshot.payload); });
    co_return co_await std::move(reading);
}

QCoro::Task<std::optional<Advice>> AdviceRepository::conseilsDepuisLesProduits(QString shopId)
{
    std::optional<Advice> advice;
    try {
        auto opening = DatabaseHelper::instance().database();
        LocalDatabase* db = co_await std::move(opening);
        QueryOptions lignes;
        lignes.where = QStringLiteral("shop_id = ?");
        lignes.whereArgs = { shopId };
        auto querying = db->query(QStringLiteral("products"), lignes);
        const SqlRows rows = co_await std::move(querying);
        // No row means there is no catalogue to judge. Products without any alert are another
        // case: they give an advice with empty lists.
        if (rows.isEmpty())
            co_return std::nullopt;
        auto readingCurrency = deviseGardeeDeLaBoutique(DatabaseHelper::instance(), shopId);
        const QString currency = co_await std::move(readingCurrency);

        Advice a;
        a.fromLocalProducts = true;
        a.currency = currency;
        // Seven days are 604,800 seconds: at 10:00 on 3 March the limit is 10:00 on 10 March.
        // There is no lower bound, so products already expired are listed too.
        const QDateTime limite = m_clock.now().addSecs(7 * 24 * 3600);
        for (const SqlRow& row : rows) {
            const Product p = Product::fromRow(row);
            if (!p.active)
                continue;
            if (p.isLowStock())
                a.lowStockAlerts.append({ p.id, p.name, p.stockOnHand(), p.minStock });
            if (p.expiryDate && !p.tracksBatches && *p.expiryDate <= limite)
                a.expiringSoonAlerts.append({ p.id, p.name, *p.expiryDate });
        }
        // Nearest date first; equal dates keep the row order.
        std::stable_sort(a.expiringSoonAlerts.begin(), a.expiringSoonAlerts.end(),
            [](const auto& x, const auto& y) { return x.expiryDate < y.expiryDate; });
        // Set only once complete, so a failure above never hands out a half-filled advice.
        advice = std::move(a);
    } catch (...) {
        advice.reset();
    }
    co_return advice;
}
