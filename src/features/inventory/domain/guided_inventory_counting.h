#pragma once

#include "core/providers/provider_container.h"
#include "features/catalog/domain/product.h"
#include "features/inventory/domain/count_progress_entry.h"
#include "features/inventory/domain/guided_inventory.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class InventoryRepository;

// What recording a count gave: whether it is queued (the product is then counted), and what the user is told
// (why nothing was queued, or that only the rayon's progress was not kept).
struct CountOutcome
{
    bool recorded = false;
    std::optional<QString> message;
};

// The guided inventory's work with the device and the server, apart from its screen: a count recorded, queued
// and kept as the rayon's progress, then sent, the product marked counted; complete units of a kit; the units
// scanned of a serial product; a part's or a variant's stock corrected on line; the movements waiting or
// refused counted again; a product read again from the device. The state it changes is the screen's
// `GuidedInventory`; the screen shows the dialogs, says what the outcomes say and draws the state.
class GuidedInventoryCounting : public QObject
{
    Q_OBJECT
public:
    // `inventaire` outlives the model (both are the screen's).
    GuidedInventoryCounting(
        ProviderContainer& container, QString shopId, GuidedInventory& inventaire, QObject* parent = nullptr);

    // The product counted at `quantity` retail units: an adjustment queued, the rayon's progress kept, then sent.
    QCoro::Task<CountOutcome> recordCount(Product product, double quantity);
    // A kit counted in complete units (its parts follow on the server).
    QCoro::Task<CountOutcome> recordCompleteUnits(Product product, double units);
    // A serial product whose units were scanned and queued by the scan itself: the count kept as the rayon's
    // progress (`expected` units were known), then sent. Always recorded.
    QCoro::Task<CountOutcome> keepSerialCount(Product product, double scanned, double expected);
    // A correction made on line (a part's or a variant's stock): none, or the sentence saying why it failed.
    QCoro::Task<std::optional<QString>> correctOnline(QCoro::Task<> correction);

    // The movements waiting and refused counted again; `syncCountsChanged` when a count moved.
    QCoro::Task<> refreshSyncCounts();
    // What waits sent, then counted again.
    QCoro::Task<> sendThenCount();
    // The product read again from the device's copy (after a screen changed its parts, say).
    QCoro::Task<> relireDuCache(QString productId);
    // The rayon's progress kept on the device; none when it cannot be read.
    QCoro::Task<QList<CountProgressEntry>> rayonProgress(QString rayon);

signals:
    void syncCountsChanged();

private:
    // `movement` queued for the count of `product`, then sent without waiting (even when the model is gone).
    QCoro::Task<CountOutcome> queue(QCoro::Task<> movement, Product product, double quantity);

    ProviderContainer& m_container;
    QString m_shopId;
    GuidedInventory& m_inventaire;
};
