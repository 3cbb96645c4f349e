#pragma once

#include "core/local_db/entity_snapshot_cache.h"
#include "core/network/connectivity_service.h"
#include "features/dashboard/domain/evening_summary.h"

#include <QCoroTask>
#include <functional>
#include <optional>

class ApiClient;
class Clock;
class SessionStore;

// The evening summaries of a shop, with two copies on the phone, kept for the owner who read them: one per
// day and the latest one, which only moves forward in time. A 204 or 404 answer means no summary; no answer
// serves the copy.
class EveningSummaryRepository
{
public:
    EveningSummaryRepository(ApiClient& api, SessionStore& session, Clock& clock);

    QCoro::Task<BilanLu> dernier(QString shopId);
    QCoro::Task<BilanLu> duJour(QString shopId, QString date);
    // Online only.
    QCoro::Task<EveningSummarySettings> reglages(QString shopId);
    QCoro::Task<EveningSummarySettings> modifierReglages(
        QString shopId, bool enabled, int sendHour, qint64 cashAlertThreshold, qint64 stockAlertThreshold);

    static QString cleDuJour(const QString& shopId, const QString& date);
    static QString cleDuDernier(const QString& shopId);

private:
    QCoro::Task<BilanLu> lire(std::function<QString()> chemin, QString key);
    QCoro::Task<std::optional<EveningSummary>> lireCache(QString key);
    QCoro::Task<> garder(EveningSummary summary);

    ApiClient& m_api;
    ConnectivityService m_connectivity;
    EntitySnapshotCache m_snapshots;
};
