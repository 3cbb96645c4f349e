#pragma once

#include "features/catalog/domain/product.h"

#include <QCoroTask>
#include <QString>
#include <optional>

class InventoryRepository;

// The sentence of a count that could not be kept on the device.
QString refusDeComptage();

// What became of one count of the guided inventory.
struct IssueDuComptage
{
    // The movement is queued: the count is done, and is never queued again whatever became of its progress.
    bool enFile = false;
    // What the user is told: why nothing was queued, or that only the rayon's progress was not kept.
    std::optional<QString> message;
};

// Awaits `mouvement`, the queueing of the count of `product` at `compte` against its stock on hand, then keeps
// the count as the progress of the product's rayon. Sending is left to the caller.
QCoro::Task<IssueDuComptage> mettreLeComptageEnFile(
    InventoryRepository& stock, QCoro::Task<> mouvement, QString shopId, Product product, double compte);

// A count already queued, kept as the progress of the product's rayon: none, or the sentence saying that only
// the progress was not kept.
QCoro::Task<std::optional<QString>> garderLaProgression(
    InventoryRepository& stock, QString shopId, Product product, double compte, double systeme);
