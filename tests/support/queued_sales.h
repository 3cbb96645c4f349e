#pragma once

#include "core/sync/pending_operation.h"

#include <QDateTime>
#include <QJsonObject>
#include <QStringList>

class LocalDatabase;
class ProviderContainer;

// Registers the coordinator's "vente" step alone (the sales repository's sending pass), without the rest
// of the selling feature.
void enregistrerEnvoiDesVentes(ProviderContainer& container);

// A queued operation as the queue would have stored it; shop "shop-1", recorded at `createdAt`.
PendingOperation operationEnFile(
    const QString& id, const QString& type, const QDateTime& createdAt, const QJsonObject& payload = {});
// The operation after the server refused it `attempts` times with `lastError`.
PendingOperation refusee(PendingOperation operation, SortDeLOperation sorte, const QString& lastError, int attempts,
    const QDateTime& lastAttemptAt);
// Writes it in "pending_operations".
void ecrireEnFile(LocalDatabase& database, const PendingOperation& operation);
// Records these shops on the device as the organisation's (what the shop list does after a sign-in):
// the queue only works on the signed-in organisation's shops.
void connaitreLesBoutiques(
    LocalDatabase& database, const QStringList& shopIds, const QString& organizationId = QStringLiteral("org-1"));
