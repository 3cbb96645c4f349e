#pragma once

#include <QString>

class SqlExecutor;

// Brings a file written by an older schema (versions 1 to 40) to the current one, step by step,
// inside the opening transaction: any failing statement undoes the whole upgrade.
class SchemaUpgrade
{
public:
    static void upgradeSchema(SqlExecutor& db, int oldVersion);

    static bool tableExists(SqlExecutor& db, const QString& table);
    static bool columnExists(SqlExecutor& db, const QString& table, const QString& column);
    // Before version 24 suppliers were keyed by the server's id; the device's own key now leads.
    static void rekeySuppliersTableToClientSupplierId(SqlExecutor& db);
};
