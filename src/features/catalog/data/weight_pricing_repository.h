#pragma once

#include "core/local_db/entity_snapshot_cache.h"
#include "core/time/clock.h"
#include "features/catalog/domain/weight_pricing.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

class ApiClient;
class ConnectivityService;
class SyncQueueService;

// The shop's metal rates and the weights of its pieces on the server; reads fall back to the last answer
// kept on the device, writes need the network.
class WeightPricingRepository
{
public:
    static constexpr int itemsPerRequest = 500;

    // Without a queue, it makes its own over the shared database.
    WeightPricingRepository(
        ApiClient& api, EntitySnapshotCache cache, Clock& clock = Clock::system(), SyncQueueService* queue = nullptr);
    ~WeightPricingRepository();

    QCoro::Task<QList<WeightRate>> listRates(QString shopId);
    QCoro::Task<QList<WeightItem>> listItems(QString shopId);
    QCoro::Task<WeightRate> createRate(
        QString shopId, QString name, double pricePerGram, MakingFeeType feeType, double feeValue, int roundingStep);
    QCoro::Task<WeightRate> updateRate(QString rateId, QString shopId, QString name, double pricePerGram,
        MakingFeeType feeType, double feeValue, int roundingStep);
    QCoro::Task<> deleteRate(QString rateId, QString shopId);
    // Recomputes the sale prices of the rate's pieces on the server; a dry run only says what would change.
    QCoro::Task<RepriceResult> reprice(QString rateId, QString shopId, bool dryRun = false);
    // Saves the weights in slices; an empty list does nothing.
    QCoro::Task<> assign(QList<WeightItem> items, QString shopId);
    QCoro::Task<> unassign(QString key, QString shopId);

private:
    static QString _base(const QString& shopId);
    // Both snapshots of the shop; a failure to remove one is ignored.
    QCoro::Task<> _oublier(QString shopId);
    // A DELETE, then both snapshots forgotten; a catalogue change signalled when prices moved.
    QCoro::Task<> supprimer(QString shopId, QString path, QString action, bool prixChanges);
    // Creates the rate, or updates it when an identifier is given.
    QCoro::Task<WeightRate> envoyerTarif(QString shopId, std::optional<QString> rateId, QString name,
        double pricePerGram, MakingFeeType feeType, double feeValue, int roundingStep);

    ApiClient& m_api;
    EntitySnapshotCache m_cache;
    Clock& m_clock;
    std::unique_ptr<ConnectivityService> m_connectivity;
    std::unique_ptr<SyncQueueService> m_ownQueue;
    SyncQueueService& m_queue;
};

// Whether this device shows the weight-pricing features for a shop; kept on the device only.
class PrixAuPoidsReglage
{
public:
    explicit PrixAuPoidsReglage(EntitySnapshotCache cache);

    // False when never set or unreadable.
    QCoro::Task<bool> actif(QString shopId);
    QCoro::Task<> definir(QString shopId, bool actif);

private:
    EntitySnapshotCache m_cache;
};
