/*
 * Serves a shop's day of mobile money sales as the last report kept from the server, with the
 * marks still queued laid over it. Online, the report is fetched and kept under a key of shop and
 * day; otherwise the kept copy is read, and both routes end in superposer. A mark goes into the
 * queue first; envoyer later puts it to the server and amends the kept report. Queued marks are
 * never written into that report, so each read must lay them over it again.
 */
#include "features/mobile_payment/data/mobile_money_check_repository.h"

#include "core/local_db/copie_sans_echec.h"
#include "core/network/api_client.h"
#include "core/network/api_path.h"
#include "core/network/connectivity_service.h"
#include "core/network/reponse_serveur.h"
#include "core/sync/sync_queue_service.h"
#include "platform/errors/app_errors.h"

#include <QHash>
#include <QJsonArray>
#include <QUrlQuery>

namespace {

const QString kReport = QStringLiteral("report");

} // namespace

MobileMoneyCheckRepository::MobileMoneyCheckRepository(ApiClient& api, SyncQueueService& queue,
    std::function<void()> prevenirLesEcrans, Clock& clock, DatabaseHelper& database)
    : DepotHorsLigne(typeDOperation, api, queue, std::move(prevenirLesEcrans), clock, database)
{
}

QString MobileMoneyCheckRepository::cleDuCache(const QString& shopId, const QString& day)
{
    return QStringLiteral("mobile-money-check:") + shopId + QLatin1Char(':') + day;
}

QCoro::Task<JourneePointage> MobileMoneyCheckRepository::journee(QString shopId, QString day)
{
    std::optional<QJsonObject> report;
    auto online = m_connectivity->hasConnection();
    if (co_await std::move(online)) {
        try {
            // Comes before the GET: a report read while marks are being sent could lack one that
            // has already left the queue when superposer looks there.
            auto waiting = m_passe.attendreLaFin(m_clock);
            co_await std::move(waiting);
            QUrlQuery query;
            query.addQueryItem(QStringLiteral("date"), day);
            auto reading = m_api.get(apiPath(u"shops", shopId) + QStringLiteral("/mobile-money-check"), query);
            const ApiResponse answer = co_await std::move(reading);
            const QJsonObject object = objetDe(answer.data);
            // Read before it is kept: a malformed day never replaces the good copy.
            (void)JourneePointage::fromJson(object);
            auto saving = m_cache.save(cleDuCache(shopId, day), QJsonObject { { kReport, object } });
            co_await std::move(saving);
            // Set last, so that a failure in the request, the parsing or the saving leaves report
            // empty and sends the read to the kept copy.
            report = object;
        } catch (...) {
            // Read as if offline.
        }
    }
    if (!report) {
        auto keeping = rapportGarde(shopId, day);
        report = co_await std::move(keeping);
        if (!report)
            throw StateError(QStringLiteral(
                "Cette journée n’est pas gardée sur cet appareil. Connectez-vous une fois pour la charger."));
    }
    auto overlaying = superposer(shopId, JourneePointage::fromJson(*report));
    co_return co_await std::move(overlaying);
}

QCoro::Task<std::optional<JourneePointage>> MobileMoneyCheckRepository::journeeEnCache(QString shopId, QString day)
{
    // This is a plain function returning a task, so the callback holds its own shopId: the
    // parameter is gone by the time the task resumes. The repository must outlive that task.
    return vueGardeeSansEchec<JourneePointage>(rapportGarde(shopId, day),
        [this, shopId](const QJsonObject& report) { return superposer(shopId, JourneePointage::fromJson(report)); });
}

QCoro::Task<std::optional<QJsonObject>> MobileMoneyCheckRepository::rapportGarde(QString shopId, QString day)
{
    return objetGarde(cleDuCache(shopId, day), kReport);
}

QCoro::Task<JourneePointage> MobileMoneyCheckRepository::superposer(QString shopId, JourneePointage journee)
{
    auto listing = m_queue.activePendingOperations(shopId);
    const QList<PendingOperation> operations = co_await std::move(listing);
    // Holds marks of the whole shop, not just this day; one whose sale is not in journee.sales
    // matches nothing below.
    QHash<QString, StatutPointage> marques;
    for (const PendingOperation& operation : operations) {
        // An operation that does not read as a mark, has an unknown status or names no sale is
        // passed over, and the rest of the day still shows.
        const std::optional<MobileMoneyCheckPayload> mark = mobileMoneyCheckPayload.tryRead(operation);
        const std::optional<StatutPointage> statut = mark ? statutDePointageDepuisApi(mark->status) : std::nullopt;
        if (!statut || mark->saleId.isEmpty())
            continue;
        // In the queue's order: a later mark replaces an earlier one, whatever their clock times.
        marques.insert(mark->saleId, *statut);
    }
    if (marques.isEmpty())
        co_return journee;
    QList<VentePointable> ventes;
    for (const VentePointable& vente : journee.sales) {
        const auto marque = marques.constFind(vente.saleId);
        // A sale the server reports received is final.
        const bool finale = vente.status == StatutPointage::received && !vente.enAttente;
        // The condition groups as "no mark, or final". A received sale with enAttente false keeps
        // the server's version even under a queued mark; a received one with enAttente true takes
        // the mark.
        ventes.append(marque == marques.constEnd() || finale ? vente : vente.avecMarque(*marque));
    }
    co_return journee.avecVentes(ventes);
}

QCoro::Task<> MobileMoneyCheckRepository::marquer(QString day, QString saleId, QString shopId, StatutPointage statut)
{
    const MobileMoneyCheckPayload payload { saleId, day, codeDuStatut(statut), std::nullopt };
    // Awaited before the sending starts, so that the mark is already in the queue when the pass
    // looks for work.
    auto queuing = m_queue.enqueue(mobileMoneyCheckPayload, payload, shopId);
    co_await std::move(queuing);
    // Started, not awaited: the mark already shows from the queue.
    envoyerSansAttendre();
}

// An error up to and including the PUT goes to the caller. After it the server has taken the mark,
// so trouble with the kept copy is swallowed rather than reported as a failed send.
QCoro::Task<> MobileMoneyCheckRepository::envoyer(PendingOperation operation)
{
    const MobileMoneyCheckPayload mark = mobileMoneyCheckPayload.read(operation);
    const QString& saleId = mark.saleId;
    // Sends how long the mark has waited, worked out at the moment of sending, not a time of day.
    QJsonObject body { { QStringLiteral("status"), mark.status },
        { QStringLiteral("queuedSeconds"), double(operation.queuedSeconds(m_clock)) } };
    if (mark.note)
        body.insert(QStringLiteral("note"), *mark.note);
    auto putting = m_api.put(apiPath(u"shops", operation.shopId) + QStringLiteral("/sales/") + apiSegment(saleId)
            + QStringLiteral("/mobile-money-check"),
        QJsonValue(body));
    const ApiResponse answer = co_await std::move(putting);
    // Without a date there is no cache key, and without an object there are no accepted values to
    // copy.
    if (mark.date.isEmpty() || !answer.data.isObject())
        co_return;
    try {
        auto keeping = rapportGarde(operation.shopId, mark.date);
        const std::optional<QJsonObject> report = co_await std::move(keeping);
        if (!report)
            co_return;
        const QJsonObject accepted = answer.data.toObject();
        QJsonArray sales = report->value(QStringLiteral("sales")).toArray();
        for (qsizetype i = 0; i < sales.size(); ++i) {
            QJsonObject sale = sales[i].toObject();
            if (sale.value(QStringLiteral("saleId")).toString() != saleId)
                continue;
            // A field absent from the answer reads as undefined, and inserting undefined into a
            // QJsonObject removes the key: an old note goes when the answer has none.
            for (const char* key : { "status", "note", "checkedAt", "checkedBy" })
                sale.insert(QLatin1String(key), accepted.value(QLatin1String(key)));
            // toObject gave a copy, so the changed sale must be put back into the array.
            sales[i] = sale;
        }
        QJsonObject amended = *report;
        amended.insert(QStringLiteral("sales"), sales);
        // Same key and wrapper as in journee, so a day read offline still shows the mark once it
        // has left the queue.
        auto saving = m_cache.save(cleDuCache(operation.shopId, mark.date), QJsonObject { { kReport, amended } });
        co_await std::move(saving);
    } catch (...) {
        // The next read from the server puts the copy right.
    }
}
