#pragma once

#include "core/local_db/database_helper.h"
#include "core/local_db/sql_executor.h"

#include <QTemporaryDir>
#include <memory>

// A local database in a fresh temporary folder, with its own DatabaseHelper installed as the process's
// shared one (DatabaseHelper::instance()) while the fixture lives. One per test gives a fresh file:
//
//     TemporaryDatabase db;
//     LocalDatabase& local = db.open();
//     SyncQueueService queue(db.helper(), clock);
class TemporaryDatabase
{
public:
    TemporaryDatabase();
    ~TemporaryDatabase();

    DatabaseHelper& helper() { return *m_helper; }
    // Opens the file (created at the current schema) and gives the open database; throws on failure.
    LocalDatabase& open();
    QString folder() const { return m_dir.path(); }
    QString path() const;
    // A new helper over the same file, as after a restart of the application.
    void restart();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<DatabaseHelper> m_helper;
};

// Direct, synchronous access to a SQLite file from the test thread: to build old files before the helper
// opens them and to read back what it wrote. Closed when destroyed.
class SqliteFile
{
public:
    explicit SqliteFile(const QString& path);
    ~SqliteFile();

    SqlExecutor& sql() { return *m_executor; }
    void exec(const QString& sql, const QVariantList& arguments = {}) { m_executor->execute(sql, arguments); }
    SqlRows rows(const QString& sql, const QVariantList& arguments = {})
    {
        return m_executor->rawQuery(sql, arguments);
    }
    int userVersion();
    void setUserVersion(int version);
    // The tables' names, sorted, without SQLite's own.
    QStringList tables();
    // Every column of a table as "name type notnull default pk", sorted by name.
    QStringList columns(const QString& table);
    // Every index as "table.index(columns)", sorted.
    QStringList indexes();

private:
    QString m_connection;
    std::unique_ptr<SqlExecutor> m_executor;
};

// Microseconds of one bare durable commit on this disk (WAL, synchronous FULL, one row per transaction,
// straight through SQLite), averaged over `count` commits in a fresh file: what benchmarks compare to.
double durableCommitMicroseconds(int count);
