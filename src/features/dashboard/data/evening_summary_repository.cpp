/*
 * Reads a shop's evening summaries, by day or the latest one, and reads and changes their
 * settings. Both summary reads go through lire, which asks the server, hands a decoded summary to
 * garder and returns it; without an answer, lireCache supplies the stored copy. garder writes the
 * day's copy and may also write the latest one, so a summary obtained as the latest can later be
 * read offline by its date. The settings have no copy and need a connection.
 */
#include "features/dashboard/data/evening_summary_repository.h"

#include "core/local_db/database_helper.h"
#include "core/network/api_client.h"
#include "core/network/api_path.h"
#include "core/network/http_error.h"
#include "core/network/offline_guard.h"
#include "core/network/reponse_serveur.h"

namespace {

QString chemin(const QString& shopId, const QString& fin)
{
    return apiPath(u"shops", shopId) + fin;
}

} // namespace

EveningSummaryRepository::EveningSummaryRepository(ApiClient& api, SessionStore& session, Clock& clock)
    : m_api(api), m_snapshots(session, Lecteurs::proprietaire, DatabaseHelper::instance(), clock)
{
}

QString EveningSummaryRepository::cleDuJour(const QString& shopId, const QString& date)
{
    return QStringLiteral("evening_summary:") + shopId + u':' + date;
}

QString EveningSummaryRepository::cleDuDernier(const QString& shopId)
{
    return QStringLiteral("evening_summary_latest:") + shopId;
}

QCoro::Task<BilanLu> EveningSummaryRepository::dernier(QString shopId)
{
    auto reading = lire([shopId]() -> QString { return chemin(shopId, QStringLiteral("/evening-summaries/latest")); },
        cleDuDernier(shopId));
    co_return co_await std::move(reading);
}

QCoro::Task<BilanLu> EveningSummaryRepository::duJour(QString shopId, QString date)
{
    auto reading = lire(
        [shopId, date]() -> QString {
            return chemin(shopId, QStringLiteral("/evening-summaries/") + apiSegment(date));
        },
        cleDuJour(shopId, date));
    co_return co_await std::move(reading);
}

// Inside this method chemin is the function passed in, not the helper above; calling it within the
// try block lets an address failure be handled there too.
QCoro::Task<BilanLu> EveningSummaryRepository::lire(std::function<QString()> chemin, QString key)
{
    auto asking = m_connectivity.hasConnection();
    const bool online = co_await std::move(asking);
    if (online) {
        bool sansReponse = false;
        bool introuvable = false;
        std::optional<ApiResponse> response;
        try {
            const QString path = chemin();
            auto getting = m_api.get(path);
            response = co_await std::move(getting);
        } catch (const HttpError& e) {
            // Only a 404 and the lack of any answer are handled here; a 500, for example, goes to
            // the caller even when a copy exists.
            if (e.hasResponse() && e.status() != 404)
                throw;
            introuvable = e.hasResponse();
            sansReponse = !e.hasResponse();
        } catch (const StateError&) {
            sansReponse = true; // an address that cannot be built yet: the copy answers
        }
        // When the server has no summary to give, the result is empty and the stored copy is
        // neither read nor removed.
        if (introuvable || (response && (response->status == 204 || !response->data.isObject())))
            co_return BilanLu {};
        if (!sansReponse) {
            // Here response has a value: each failure was rethrown, returned above or marked in
            // sansReponse.
            std::optional<EveningSummary> decoded;
            std::exception_ptr illisible;
            try {
                decoded = EveningSummary::fromJson(response->data.toObject());
            } catch (...) {
                illisible = std::current_exception();
            }
            if (illisible) {
                // An answer that does not read never hides the copy: it is shown, marked as such.
                auto reading = lireCache(key);
                BilanLu copie;
                copie.bilan = co_await std::move(reading);
                if (!copie.bilan)
                    std::rethrow_exception(illisible);
                copie.depuisLaCopie = true;
                copie.illisible = true;
                co_return copie;
            }
            EveningSummary summary = std::move(*decoded);
            // garder receives its own copy of the summary, so the original can be moved into the
            // result afterwards. It swallows its failures, so a storage error does not spoil a
            // good read.
            auto keeping = garder(summary);
            co_await std::move(keeping);
            BilanLu lu;
            lu.bilan = std::move(summary);
            co_return lu;
        }
    }
    // Reached offline or when no answer came. With no copy stored, bilan is empty and no error is
    // raised.
    auto reading = lireCache(key);
    BilanLu copie;
    copie.bilan = co_await std::move(reading);
    copie.depuisLaCopie = true;
    co_return copie;
}

QCoro::Task<std::optional<EveningSummary>> EveningSummaryRepository::lireCache(QString key)
{
    auto reading = m_snapshots.copieDecodee(
        std::move(key), [](const CachedSnapshot& snapshot) { return EveningSummary::fromJson(snapshot.payload); });
    co_return co_await std::move(reading);
}

QCoro::Task<> EveningSummaryRepository::garder(EveningSummary summary)
{
    try {
        const QJsonObject json = summary.toJson();
        // The key uses the summary's own shop and date, because a read of the latest does not know
        // the date beforehand.
        auto saving = m_snapshots.save(cleDuJour(summary.shopId, summary.date), json);
        co_await std::move(saving);
        // With the latest copy from the 10th, reading the 8th stores only the day's copy; reading
        // the 10th again, or having no readable latest copy, writes the latest too. This relies on
        // date values that sort in time order.
        auto reading = lireCache(cleDuDernier(summary.shopId));
        const std::optional<EveningSummary> latest = co_await std::move(reading);
        // An older day read by date never replaces a newer latest copy.
        if (latest && latest->date > summary.date)
            co_return;
        auto savingLatest = m_snapshots.save(cleDuDernier(summary.shopId), json);
        co_await std::move(savingLatest);
    } catch (...) {
        // a copy that could not be kept is not the reader's concern
    }
}

QCoro::Task<EveningSummarySettings> EveningSummaryRepository::reglages(QString shopId)
{
    auto checking = requireConnection(m_connectivity, QStringLiteral("lire les réglages du bilan du soir"));
    co_await std::move(checking);
    auto getting = m_api.get(chemin(shopId, QStringLiteral("/evening-summary-settings")));
    const ApiResponse response = co_await std::move(getting);
    co_return EveningSummarySettings::fromJson(objetDe(response.data));
}

QCoro::Task<EveningSummarySettings> EveningSummaryRepository::modifierReglages(
    QString shopId, bool enabled, int sendHour, qint64 cashAlertThreshold, qint64 stockAlertThreshold)
{
    auto checking = requireConnection(m_connectivity, QStringLiteral("modifier les réglages du bilan du soir"));
    co_await std::move(checking);
    // All four settings go in each request, so a caller changing one must supply the other three
    // as well.
    const QJsonObject body { { QStringLiteral("enabled"), enabled }, { QStringLiteral("sendHour"), sendHour },
        { QStringLiteral("cashAlertThreshold"), cashAlertThreshold },
        { QStringLiteral("stockAlertThreshold"), stockAlertThreshold } };
    auto putting = m_api.put(chemin(shopId, QStringLiteral("/evening-summary-settings")), QJsonValue(body));
    const ApiResponse response = co_await std::move(putting);
    // The result is decoded from the server's answer, not taken from the values sent.
    co_return EveningSummarySettings::fromJson(objetDe(response.data));
}
