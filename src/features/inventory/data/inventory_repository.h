#pragma once

#include "core/async/passe_unique.h"
#include "core/local_db/cached_result.h"
#include "core/local_db/database_helper.h"
#include "core/local_db/entity_snapshot_cache.h"
#include "core/sync/pending_operation.h"
#include "core/time/clock.h"
#include "features/catalog/domain/product.h"
#include "features/inventory/domain/count_progress_entry.h"
#include "features/inventory/domain/droit_de_corriger.h"
#include "features/inventory/domain/mouvements_en_attente.h"
#include "features/inventory/domain/serial_unit.h"
#include "features/inventory/domain/stock_movement.h"
#include "features/inventory/domain/stock_movement_payload.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class ApiClient;
class ConnectivityService;
class SyncQueueService;
template <typename T> class QPromise;

// One count of a run of counts, recorded as a counted adjustment.
struct AjustementCompte
{
    QString productId;
    double countedQuantity = 0;
    std::optional<QString> note;
};

// A queued stock movement as posted: the path of its kind and its body.
struct EnvoiDeMouvement
{
    QString path;
    QJsonObject body;
};

// The one repository of a shop's stock. Every movement recorded on the device is queued as
// "STOCK_MOVEMENT_CREATED" and sent later to the endpoint of its kind; corrections (every kind but an
// entry) are refused before anything is written when the user may not correct stock. Reads fall back to
// what the device keeps.
class InventoryRepository
{
public:
    static inline const QString typeDOperation = stockMovementPayload.operationType();
    // A movement refused this many times is failed (whatever the class of its failures).
    static constexpr int essaisAvantEchec = 5;

    // Without a right check every correction is allowed; without a queue the repository makes its own.
    InventoryRepository(ApiClient& api, VerificationDuDroitDeCorriger droit = {}, SyncQueueService* queue = nullptr,
        Clock& clock = Clock::system(), DatabaseHelper& database = DatabaseHelper::instance());
    ~InventoryRepository();
    InventoryRepository(const InventoryRepository&) = delete;
    InventoryRepository& operator=(const InventoryRepository&) = delete;

    // Recording: queued only; the caller starts flushPending when it wants the movement sent at once.
    QCoro::Task<> recordManualEntry(QString shopId, QString productId, double quantity, std::optional<QString> note,
        std::optional<double> unitCost, QStringList serialNumbers);
    QCoro::Task<> recordManualExit(QString shopId, QString productId, double quantity, std::optional<QString> note);
    QCoro::Task<> recordLoss(QString shopId, QString productId, double quantity, QString reason);
    QCoro::Task<> recordAdjustment(
        QString shopId, QString productId, double countedQuantity, std::optional<QString> note);
    // A run of counts: the right is checked once, and every count is queued or none is.
    QCoro::Task<> recordAdjustments(QString shopId, QList<AjustementCompte> counts);
    QCoro::Task<> recordComposedAdjustment(
        QString shopId, QString productId, double countedCompleteUnits, std::optional<QString> note);
    QCoro::Task<> recordSerialInventory(
        QString shopId, QString productId, QStringList serialNumbers, std::optional<QString> note);

    // The queue's sender: completes when the server accepted the movement.
    QCoro::Task<> sendToBackend(PendingOperation operation);
    // Throws StateError for another type or kind.
    static EnvoiDeMouvement requeteDEnvoi(const PendingOperation& operation, const Clock& clock);
    // One sending pass; a caller during a pass shares it (and asks for one more after it). Offline it ends
    // at once, counting no attempt.
    QCoro::Task<> flushPending();

    // Unsent movements the queue still sends.
    QCoro::Task<int> pendingMovementsCount(QString shopId);
    // Unsent movements refused five times or more, oldest first.
    QCoro::Task<QList<PendingOperation>> failedMovements(QString shopId);
    QCoro::Task<int> failedMovementsCount(QString shopId);
    QCoro::Task<MouvementsNonEnvoyes> mouvementsNonEnvoyes(QString shopId);
    // Abandons the unsent failed movements of the shop that the signed-in user may abandon.
    QCoro::Task<> discardFailedMovements(QString shopId);
    // The same kind of movement of the product queued in the last ten minutes, sent or not.
    QCoro::Task<std::optional<SaisieRecente>> saisieRecente(QString kind, QString productId, QString shopId);
    // Every serial number the device knows in the shop, whatever its product and status.
    QCoro::Task<QSet<QString>> knownSerialNumbers(QString shopId);
    // Needs the network; nothing is queued or kept. The server applies a transfer once per
    // `clientOperationId`: a retry of an unanswered attempt sends the same one.
    QCoro::Task<> transferStock(QString organizationId, QString originShopId, QString originProductId,
        QString destinationShopId, QString destinationProductId, double quantity, std::optional<QString> note,
        QString clientOperationId);

    // Reads.
    static QString cleDeLHistorique(const QString& shopId);
    QCoro::Task<CachedResult<QList<StockMovement>>> listMovements(QString shopId);
    // Never fails: none when there is no readable copy.
    QCoro::Task<std::optional<QList<StockMovement>>> cachedMovements(QString shopId);
    QCoro::Task<QList<Product>> listLowStock(QString shopId);
    // Never fails for the network or a bad answer: falls back to the device's copy.
    QCoro::Task<QList<SerialUnit>> availableSerialUnits(QString shopId, QString productId);
    QCoro::Task<QList<SerialUnit>> localSerialUnits(QString shopId, QString productId);

    // Counting progress of a guided inventory, on this device only.
    QCoro::Task<> recordCountProgress(
        QString shopId, QString category, QString productId, double countedQuantity, double systemQuantity);
    QCoro::Task<QList<CountProgressEntry>> countProgressForCategory(QString shopId, QString category);
    QCoro::Task<> clearCountProgress(QString shopId, QString category);

private:
    QCoro::Task<> exigerLeDroitDeCorriger();
    QCoro::Task<> enqueue(QString shopId, StockMovementPayload payload);
    // Queued only under the right to correct the stock.
    QCoro::Task<> enqueueCorrection(QString shopId, StockMovementPayload payload);
    QCoro::Task<> cacheReceivedSerialUnits(QString shopId, QString productId, QStringList serialNumbers);
    QCoro::Task<> lancerLaPasse();
    QCoro::Task<QList<PendingOperation>> unsentMovements(QString shopId);
    QCoro::Task<QList<StockMovement>> avecLesNomsDuCatalogue(QString shopId, QList<StockMovement> movements);
    QCoro::Task<QList<StockMovement>> decoderLaCopie(QString shopId, const CachedSnapshot& snapshot);
    QCoro::Task<QList<SerialUnit>> replaceLocalUnits(QString shopId, QString productId, QList<SerialUnit> units);

    ApiClient& m_api;
    VerificationDuDroitDeCorriger m_droit;
    std::unique_ptr<SyncQueueService> m_ownQueue;
    SyncQueueService& m_queue;
    Clock& m_clock;
    DatabaseHelper& m_database;
    EntitySnapshotCache m_cache;
    std::unique_ptr<ConnectivityService> m_connectivity;
    PasseUnique m_passe;
};
