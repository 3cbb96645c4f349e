#pragma once

#include "features/catalog/domain/product.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

class InventoryRepository;
class QWidget;

// What the complete-units count ends with: a number of complete units, or counting the parts instead.
enum class ComptageEnsembles { valide, versLesMorceaux };

struct ResultatEnsembles
{
    ComptageEnsembles choix = ComptageEnsembles::valide;
    std::optional<int> ensembles; // only with `valide`
};

// The message of a typed number of complete units, none when it is valid.
std::optional<QString> validerEnsemblesComplets(const QString& texte);

// How many complete units of a composed product are on the shelf, starting from `texteInitial`; none when
// cancelled.
QCoro::Task<std::optional<ResultatEnsembles>> showCompleteUnitsCountDialog(
    QWidget* context, QString texteInitial, Product product);

struct ResultatInventaireSerie
{
    int attendus = 0;
    QStringList scannes;
};

// Scans the units of a product followed by serial number and queues the inventory; none when cancelled or
// the context went. A refused right to correct stock reaches the caller (nothing queued).
QCoro::Task<std::optional<ResultatInventaireSerie>> inventorierParScan(
    QWidget* context, QString note, Product product, InventoryRepository& stock, QString shopId);
