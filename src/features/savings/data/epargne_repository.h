#pragma once

#include "core/sync/depot_hors_ligne.h"
#include "features/savings/domain/savings_entry_payload.h"
#include "features/savings/domain/vue_epargne.h"

#include <QCoroTask>
#include <QJsonObject>
#include <functional>
#include <optional>

// The owner's savings at outside institutions: the overview read from the server (the device's copy when
// offline), entries recorded offline-first through the queue and shown at once, cancels online.
class EpargneRepository : public DepotHorsLigne
{
public:
    static inline const QString typeDOperation = savingsEntryPayload.operationType();

    // `prevenirLesEcrans` runs after every send, so that the screens read the device again.
    EpargneRepository(ApiClient& api, SyncQueueService& queue, std::function<void()> prevenirLesEcrans, Clock& clock,
        DatabaseHelper& database = DatabaseHelper::instance());

    static QString cleDuCache(const QString& shopId);
    static QString chemin(const QString& shopId);

    // Waits (at most 8 s) for the pass in flight first, so that the answer holds what was just recorded.
    QCoro::Task<VueEpargne> vue(QString shopId);
    // The device's copy with the queued entries; none when there is none or it cannot be read.
    QCoro::Task<std::optional<VueEpargne>> vueEnCache(QString shopId);
    // Queues the entry, starts a send without waiting for it, and completes.
    QCoro::Task<> enregistrer(QString shopId, SensEpargne sens, QString institution, double amount, QString note,
        bool fromTill, bool openingBalance);
    // Needs the network; a refusal passes on as the client's HttpError.
    QCoro::Task<> annuler(QString shopId, QString movementId);

    // The body posted for a queued entry.
    static QJsonObject corpsDEnvoi(const PendingOperation& operation, const Clock& clock);

private:
    QCoro::Task<VueEpargne> superposer(QString shopId, VueEpargne vue);
    QCoro::Task<std::optional<QJsonObject>> brutGarde(QString shopId);
    QCoro::Task<> envoyer(PendingOperation operation) override;
    QCoro::Task<> memoriser(
        QString shopId, QJsonValue answer, std::function<QJsonObject(const QJsonObject&, const QJsonObject&)> merge);
};
