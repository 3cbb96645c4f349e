#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class SqlExecutor;

struct ColumnDefinition
{
    QString name;
    QString definition; // type, constraint and default, as declared: "INTEGER NOT NULL DEFAULT 0"
};

struct IndexDefinition
{
    QString name;
    QString columns; // "shop_id, opened_at DESC"
};

struct TableDefinition
{
    QString name;
    QList<ColumnDefinition> columns;
    QString constraints; // table constraints after the columns: a composite key, a uniqueness rule
    QList<IndexDefinition> indexes;
    bool createOnlyWhenMissing = false;

    const ColumnDefinition& column(const QString& columnName) const;
};

// The schema of the local database at its current version: twenty tables, their columns and indexes.
// Creating a table for a new file and introducing it in an older one go through the same routine,
// so both end with the same columns.
class LocalSchema
{
public:
    // The tables in the order in which a new file creates them.
    static const QList<TableDefinition>& tables();
    static const TableDefinition& table(const QString& name);

    static QString createTableStatement(const TableDefinition& table, bool ifNotExists = false);
    static QString createIndexStatement(const QString& table, const IndexDefinition& index, bool ifNotExists = false);

    // A new file: every table and index, in order.
    static void createSchema(SqlExecutor& db);
    // One table with its indexes. "product_variants" also creates "product_parts", as one routine.
    static void createTable(SqlExecutor& db, const QString& name);
    // One "ALTER TABLE … ADD COLUMN" per column, with the column's declared definition.
    static void addColumns(SqlExecutor& db, const QString& table, const QStringList& columns);
};
