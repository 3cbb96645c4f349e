/*
 * Reads a shop's monthly statements, as a list or one month at a time, from the server first and
 * from the device's copy when no answer comes. Failures are held as exception pointers and sorted
 * after the catch block, where co_await is allowed again: no answer leads to the copy, while an
 * error answer goes to the caller, except that a 404 for one month means there is no statement.
 * Decoded answers pass through garderListe or garderBilan, which ignore storage failures, before
 * they are returned.
 */
#include "features/dashboard/data/monthly_statement_repository.h"

#include "core/network/api_client.h"
#include "core/network/api_path.h"
#include "core/network/connectivity_service.h"
#include "core/network/http_error.h"
#include "core/network/reponse_serveur.h"

namespace {

// The store keeps JSON objects, so the list is wrapped under this name; garderListe and
// listeEnCache must agree on it.
const QString cleDesBilans = QStringLiteral("bilans");

QString cheminDesBilans(const QString& shopId)
{
    return apiPath(u"shops", shopId) + QStringLiteral("/monthly-statements");
}

// True for a failure where the server gave no answer at all: the device's copy stands in.
bool sansReponse(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const HttpError& error) {
        return !error.hasResponse();
    } catch (...) {
        return false;
    }
}

// Gives 0 for a failure without an HTTP answer, which cannot be mistaken for the 404 that duMois
// looks for.
int statutDe(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const HttpError& error) {
        return error.hasResponse() ? error.status() : 0;
    } catch (...) {
        return 0;
    }
}

} // namespace

MonthlyStatementRepository::MonthlyStatementRepository(
    ApiClient& api, SessionStore& session, DatabaseHelper& database, Clock& clock)
    : m_api(api),
      m_cache(session, Lecteurs::proprietaire, database, clock),
      m_connectivity(std::make_unique<ConnectivityService>())
{
}

// Defined here, where ConnectivityService is a complete type: the header only declares it, and
// unique_ptr needs the full type to delete it.
MonthlyStatementRepository::~MonthlyStatementRepository() = default;

QString MonthlyStatementRepository::cleDeLaListe(const QString& shopId)
{
    return QStringLiteral("monthly_statements:") + shopId;
}

// For shop 7 this key starts with monthly_statement:7: and the list's is monthly_statements:7, so
// the two never coincide: one has a colon where the other has the plural s.
QString MonthlyStatementRepository::cleDuMois(const QString& shopId, const QString& month)
{
    return QStringLiteral("monthly_statement:") + shopId + u':' + month;
}

QCoro::Task<BilansMensuelsLus> MonthlyStatementRepository::liste(QString shopId)
{
    auto online = m_connectivity->hasConnection();
    if (co_await std::move(online)) {
        std::optional<ApiResponse> answer;
        std::exception_ptr failure;
        try {
            auto reading = m_api.get(cheminDesBilans(shopId));
            answer = co_await std::move(reading);
        } catch (...) {
            failure = std::current_exception();
        }
        // An error answer is passed on even when a copy exists; past this point a remaining
        // failure means that no answer came.
        if (failure && !sansReponse(failure))
            std::rethrow_exception(failure);
        if (answer && answer->data.isArray()) {
            // Decoding is outside the try block, so a list that does not read goes to the caller
            // as an error.
            const QList<MonthlyStatementSummary> bilans
                = listeDe<MonthlyStatementSummary>(answer->data, &MonthlyStatementSummary::fromJson);
            auto keeping = garderListe(shopId, bilans);
            co_await std::move(keeping);
            co_return BilansMensuelsLus { bilans, false };
        }
    }
    // An empty list from here can mean that there is no copy; depuisLaCopie, set to true, tells it
    // from a server list with no months.
    auto reading = listeEnCache(shopId);
    QList<MonthlyStatementSummary> copie = co_await std::move(reading);
    co_return BilansMensuelsLus { std::move(copie), true };
}

QCoro::Task<QList<MonthlyStatementSummary>> MonthlyStatementRepository::listeEnCache(QString shopId)
{
    std::optional<CachedSnapshot> copie;
    try {
        auto reading = m_cache.read(cleDeLaListe(shopId));
        copie = co_await std::move(reading);
    } catch (...) {
        co_return QList<MonthlyStatementSummary> {};
    }
    if (!copie)
        co_return QList<MonthlyStatementSummary> {};
    try {
        const QJsonValue bilans = copie->payload.value(cleDesBilans);
        // A copy without the wrapped list counts as empty and is not passed to listeDe.
        if (bilans.isUndefined() || bilans.isNull())
            co_return QList<MonthlyStatementSummary> {};
        co_return listeDe<MonthlyStatementSummary>(bilans, &MonthlyStatementSummary::fromJson);
    } catch (...) {
        co_return QList<MonthlyStatementSummary> {};
    }
}

QCoro::Task<BilanMensuelLu> MonthlyStatementRepository::duMois(QString shopId, QString month)
{
    auto online = m_connectivity->hasConnection();
    if (co_await std::move(online)) {
        std::optional<ApiResponse> answer;
        std::exception_ptr failure;
        try {
            auto reading = m_api.get(cheminDesBilans(shopId) + u'/' + month);
            answer = co_await std::move(reading);
        } catch (...) {
            failure = std::current_exception();
        }
        // Tested before the next check, which would rethrow a 404 like any other error answer.
        if (failure && statutDe(failure) == 404)
            co_return BilanMensuelLu { std::nullopt, false };
        if (failure && !sansReponse(failure))
            std::rethrow_exception(failure);
        if (answer && answer->data.isObject()) {
            std::optional<MonthlyStatement> decode;
            std::exception_ptr illisible;
            try {
                decode = MonthlyStatement::fromJson(answer->data.toObject());
            } catch (...) {
                illisible = std::current_exception();
            }
            if (illisible) {
                // An answer that does not read never hides the copy: it is shown, marked as such.
                auto reading = bilanEnCache(cleDuMois(shopId, month));
                // Both flags are set only when a copy replaces the unreadable answer; without one,
                // the decoding error goes to the caller.
                std::optional<MonthlyStatement> copie = co_await std::move(reading);
                if (!copie)
                    std::rethrow_exception(illisible);
                co_return BilanMensuelLu { std::move(copie), true, true };
            }
            MonthlyStatement bilan = std::move(*decode);
            auto keeping = garderBilan(bilan);
            co_await std::move(keeping);
            co_return BilanMensuelLu { std::move(bilan), false };
        }
    }
    // The lookup uses the requested shop and month, while garderBilan saves under the statement's
    // own, so a copy is found only when they match.
    auto reading = bilanEnCache(cleDuMois(shopId, month));
    std::optional<MonthlyStatement> copie = co_await std::move(reading);
    co_return BilanMensuelLu { std::move(copie), true };
}

QCoro::Task<> MonthlyStatementRepository::garderListe(QString shopId, QList<MonthlyStatementSummary> bilans)
{
    QJsonArray elements;
    for (const MonthlyStatementSummary& bilan : bilans)
        elements.append(bilan.toJson());
    try {
        auto saving = m_cache.save(cleDeLaListe(shopId), QJsonObject { { cleDesBilans, elements } });
        co_await std::move(saving);
    } catch (...) {
        // Keeping a copy never makes a read fail.
    }
}

QCoro::Task<std::optional<MonthlyStatement>> MonthlyStatementRepository::bilanEnCache(QString cle)
{
    auto reading = m_cache.copieDecodee(
        std::move(cle), [](const CachedSnapshot& copie) { return MonthlyStatement::fromJson(copie.payload); });
    co_return co_await std::move(reading);
}

// A failed save ends silently: duMois still returns the statement it has in hand.
QCoro::Task<> MonthlyStatementRepository::garderBilan(MonthlyStatement bilan)
{
    // Under the statement's own shop and month, whatever the request asked.
    try {
        auto saving = m_cache.save(cleDuMois(bilan.shopId, bilan.month), bilan.toJson());
        co_await std::move(saving);
    } catch (...) {
    }
}
