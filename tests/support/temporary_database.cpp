/*
 * Gives each test a database file of its own and a second, direct way into such a file.
 * TemporaryDatabase owns the folder and the helper, and keeps the process's shared helper in step
 * with it. SqliteFile opens its own Qt connection, so it can prepare or inspect a file apart from
 * the helper. Its schema readers return sorted text, which lets two databases be compared whatever
 * order their parts were created in.
 */
#include "temporary_database.h"

#include "test_tasks.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <stdexcept>

// The folder is declared before the helper, so it exists when its path is read here and is removed
// after the helper is gone.
TemporaryDatabase::TemporaryDatabase() : m_helper(std::make_unique<DatabaseHelper>(m_dir.path()))
{
    DatabaseHelper::setShared(m_helper.get());
}

TemporaryDatabase::~TemporaryDatabase()
{
    m_helper.reset();
    DatabaseHelper::setShared(nullptr);
}

LocalDatabase& TemporaryDatabase::open()
{
    return *await(m_helper->database());
}

QString TemporaryDatabase::path() const
{
    return QDir(m_dir.path()).filePath(DatabaseHelper::fileName());
}

// The old helper is destroyed before the new one is made, so references from helper() or open()
// must be taken again afterwards.
void TemporaryDatabase::restart()
{
    m_helper.reset();
    m_helper = std::make_unique<DatabaseHelper>(m_dir.path());
    DatabaseHelper::setShared(m_helper.get());
}

SqliteFile::SqliteFile(const QString& path)
{
    static int counter = 0;
    // Qt knows connections by name, and adding a name twice replaces the first, so a counter keeps
    // files open together apart.
    m_connection = QStringLiteral("test_sqlite_file_") + QString::number(++counter);
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    database.setDatabaseName(path);
    if (!database.open())
        throw std::runtime_error(database.lastError().text().toStdString());
    m_executor = std::make_unique<SqlExecutor>(database);
}

SqliteFile::~SqliteFile()
{
    // The executor was given the connection, and Qt expects no user of it to remain when
    // removeDatabase() is called. Passing false avoids reopening it just to close it.
    m_executor.reset();
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
}

int SqliteFile::userVersion()
{
    return rows(QStringLiteral("PRAGMA user_version")).value(0).value(QStringLiteral("user_version")).toInt();
}

void SqliteFile::setUserVersion(int version)
{
    exec(QStringLiteral("PRAGMA user_version = ") + QString::number(version));
}

QStringList SqliteFile::tables()
{
    QStringList names;
    for (const SqlRow& row : rows(QStringLiteral(
             "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name")))
        names.append(row.value(QStringLiteral("name")).toString());
    return names;
}

QStringList SqliteFile::columns(const QString& table)
{
    QStringList described;
    for (const SqlRow& row : rows(QStringLiteral("PRAGMA table_info(") + SqlExecutor::identifier(table) + ')')) {
        // A missing default leaves an empty place: `id TEXT NOT NULL PRIMARY KEY` reads "id TEXT 1
        // 1", with two spaces.
        described.append(row.value(QStringLiteral("name")).toString() + ' '
            + row.value(QStringLiteral("type")).toString() + ' ' + row.value(QStringLiteral("notnull")).toString() + ' '
            + row.value(QStringLiteral("dflt_value")).toString() + ' ' + row.value(QStringLiteral("pk")).toString());
    }
    described.sort();
    return described;
}

QStringList SqliteFile::indexes()
{
    QStringList described;
    const SqlRows found = rows(
        QStringLiteral("SELECT name, tbl_name FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite_%'"));
    for (const SqlRow& index : found) {
        const QString name = index.value(QStringLiteral("name")).toString();
        QStringList parts;
        for (const SqlRow& column : rows(QStringLiteral("PRAGMA index_xinfo(") + SqlExecutor::identifier(name) + ')')) {
            // index_xinfo also lists columns that are stored but not part of the key, such as the
            // rowid; these have `key` 0 and are left out.
            if (column.value(QStringLiteral("key")).toInt() == 1)
                parts.append(column.value(QStringLiteral("name")).toString()
                    + (column.value(QStringLiteral("desc")).toInt() ? QStringLiteral(" DESC") : QString()));
        }
        described.append(index.value(QStringLiteral("tbl_name")).toString() + '.' + name + '('
            + parts.join(QStringLiteral(", ")) + ')');
    }
    described.sort();
    return described;
}

// `count` must be above zero. Creating `bare` also replaces the shared helper and its end leaves
// none, so measure before opening the test's own database.
double durableCommitMicroseconds(int count)
{
    TemporaryDatabase bare;
    SqliteFile file(bare.path());
    file.rows(QStringLiteral("PRAGMA journal_mode = WAL"));
    file.exec(QStringLiteral("PRAGMA synchronous = FULL"));
    file.exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, payload TEXT NOT NULL)"));
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i)
        file.exec(QStringLiteral("INSERT INTO t (payload) VALUES (?)"), { QStringLiteral("vente") });
    // Nanoseconds to microseconds per commit: 2,000,000 ns over 10 commits gives 200.
    return double(timer.nsecsElapsed()) / count / 1000.0;
}
