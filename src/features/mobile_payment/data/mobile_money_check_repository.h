#pragma once

#include "core/sync/depot_hors_ligne.h"
#include "features/mobile_payment/domain/mobile_money_check_payload.h"
#include "features/mobile_payment/domain/pointage_mobile_money.h"

#include <QCoroTask>
#include <functional>

// The daily check of the sales paid by mobile money: the day read from the server (the device's copy
// otherwise), marks recorded offline-first through the queue and shown at once, sent one pass at a time.
class MobileMoneyCheckRepository : public DepotHorsLigne
{
public:
    static inline const QString typeDOperation = mobileMoneyCheckPayload.operationType();

    // `prevenirLesEcrans` runs after every send started by a mark, so that the screens read the device again.
    MobileMoneyCheckRepository(ApiClient& api, SyncQueueService& queue, std::function<void()> prevenirLesEcrans,
        Clock& clock, DatabaseHelper& database = DatabaseHelper::instance());

    static QString cleDuCache(const QString& shopId, const QString& day);

    QCoro::Task<JourneePointage> journee(QString shopId, QString day);
    QCoro::Task<std::optional<JourneePointage>> journeeEnCache(QString shopId, QString day);
    QCoro::Task<> marquer(QString day, QString saleId, QString shopId, StatutPointage statut);

private:
    QCoro::Task<std::optional<QJsonObject>> rapportGarde(QString shopId, QString day);
    QCoro::Task<JourneePointage> superposer(QString shopId, JourneePointage journee);
    QCoro::Task<> envoyer(PendingOperation operation) override;
};
