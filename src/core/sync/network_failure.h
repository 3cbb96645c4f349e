#pragma once

#include "core/sync/pending_operation.h"

#include <QString>
#include <exception>
#include <optional>

// How a failed send of a queued operation is described, classified and retried.

// "serveur: " and the server's trimmed "message" when the answer carried one, else what happened in the shop
// owner's words (the server out of reach, its status); never the request itself, which only the log holds.
QString describeSyncFailure(const std::exception_ptr& error);
// A stored last error as the shop owner reads it: one stored by an earlier version with its request line is
// said in words.
std::optional<QString> inShopWords(const std::optional<QString>& lastError);
SortDeLOperation classerLEchec(const std::exception_ptr& error);
bool isTransientNetworkFailure(const std::exception_ptr& error);
// The server answered 2xx, so it accepted the operation, although its answer could not be taken.
bool accepteeParLeServeur(const std::exception_ptr& error);
// The server will never take the operation as it stands (413: too large to be received): given up at once.
bool refusDefinitif(const std::exception_ptr& error);
// Seconds to wait after `attempts` counted failures: 30 s doubled per attempt, at most one hour.
int delaiAvantNouvelEssai(int attempts);
// The server's own refusal kept in a stored last error, for the shop keeper.
std::optional<QString> messagePourLeCommercant(const std::optional<QString>& lastError);
