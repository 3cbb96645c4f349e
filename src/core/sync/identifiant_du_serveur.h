#pragma once

#include "core/local_db/sql_executor.h"

#include <QString>

// The kinds of record that this device creates offline and that the server may name otherwise.
enum class SorteDEnregistrement { client, produit, fournisseur, commandeFournisseur, factureFournisseur };

// A record created on this device was answered under another identifier. Inside the caller's transaction,
// every unsent queued operation whose payload names the device identifier (as a value or a key, so also
// the path its sender builds from it) and every local row that refers to a record of that kind by it now
// names the server's identifier. The operation being answered (`saufOperation`) is left as it was sent.
// Nothing happens when both identifiers are equal or one is empty.
void remplacerLIdentifiant(SqlExecutor& sql, SorteDEnregistrement sorte, const QString& ancien, const QString& nouveau,
    const QString& saufOperation = QString());
