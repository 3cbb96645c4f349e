/*
 * Opens the device's SQLite file once, on a worker thread, and hands out the resulting
 * LocalDatabase. The first call of database() starts open(), which checks the driver, resolves the
 * path and has the worker run openOnWorker. The outcome lands in m_database or m_openFailure
 * before the shared future finishes, and that future wakes the waiting requests. The connection
 * and its executor belong to the worker, so closing is handed to it as well.
 */
#include "core/local_db/database_helper.h"

#include "core/local_db/database_error.h"
#include "core/local_db/local_schema.h"
#include "core/local_db/recherche_pliee.h"
#include "core/local_db/schema_upgrade.h"
#include "core/local_db/sql_executor.h"
#include "core/local_db/sql_worker.h"
#include "platform/errors/app_errors.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QCoroFuture>
#include <QDir>
#include <QPromise>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStandardPaths>

namespace {

DatabaseHelper* g_installed = nullptr;
DatabaseHelper* g_process = nullptr;
QAtomicInt g_connectionCounter;
bool g_engineReady = false;

// Changes only the sentence meant for the user; the engine's text and code are carried over for
// the log.
DatabaseError openingError(const DatabaseError& error)
{
    if (error.isCorruptFile()) {
        return DatabaseError(QStringLiteral("Le fichier de données de cet appareil est endommagé ou n'est pas une "
                                            "base de données ; il a été laissé tel quel."),
            error.detail(), error.nativeCode());
    }
    return DatabaseError(QStringLiteral("La base de données de cet appareil n'a pas pu être préparée ; elle est "
                                        "restée dans son état précédent."),
        error.detail(), error.nativeCode());
}

// Creation for a new file, the ladder for an older one, then the current version. A file written by a
// newer build keeps its own version and schema untouched, so that build still recognises it.
void prepareSchema(SqlExecutor& db)
{
    // SQLite gives 0 for a file whose user_version was never set, which is how a new file is
    // recognised.
    const int version
        = db.rawQuery(QStringLiteral("PRAGMA user_version")).value(0).value(QStringLiteral("user_version")).toInt();
    if (version == 0)
        LocalSchema::createSchema(db);
    else if (version > 0 && version < DatabaseHelper::schemaVersion)
        SchemaUpgrade::upgradeSchema(db, version);
    if (version < DatabaseHelper::schemaVersion)
        db.execute(QStringLiteral("PRAGMA user_version = ") + QString::number(DatabaseHelper::schemaVersion));
}

} // namespace

DatabaseHelper& DatabaseHelper::instance()
{
    if (g_installed)
        return *g_installed;
    if (!g_process) {
        g_process = new DatabaseHelper();
        // The connection lives as long as the process; only the application's teardown ends its thread.
        if (QCoreApplication::instance())
            qAddPostRoutine([] {
                if (g_process)
                    g_process->m_worker->stop([helper = g_process] { helper->closeOnWorker(); });
            });
    }
    return *g_process;
}

void DatabaseHelper::setShared(DatabaseHelper* helper)
{
    g_installed = helper;
}

// Qt registers connections by name for the whole process, and adding one under a name in use
// replaces the former. The counter therefore gives each helper a name of its own.
DatabaseHelper::DatabaseHelper(QString folder)
    : m_folder(std::move(folder)),
      m_connectionName(QStringLiteral("quarnet_local_") + QString::number(g_connectionCounter.fetchAndAddRelaxed(1))),
      m_worker(std::make_unique<SqlWorker>())
{
}

DatabaseHelper::~DatabaseHelper()
{
    // The worker is stopped while the members closeOnWorker needs are still alive. A Qt SQL
    // connection may only be used from the thread that created it, hence the closing passed to the
    // worker.
    m_worker->stop([this] { closeOnWorker(); });
    if (g_installed == this)
        g_installed = nullptr;
}

QCoro::Task<> DatabaseHelper::configureDatabaseFactoryForPlatform()
{
    if (g_engineReady)
        co_return;
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        throw StateError(QStringLiteral("Le moteur SQLite est introuvable sur cet appareil."));
    // Set only once the driver is found, so a failed check is made again at the next call.
    g_engineReady = true;
}

QCoro::Task<QString> DatabaseHelper::resolveDatabasePath()
{
    const QString folder
        = m_folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : m_folder;
    // mkpath also succeeds when the folder already exists, so this throws only for an unknown
    // location or a folder that cannot be created.
    if (folder.isEmpty() || !QDir().mkpath(folder))
        throw StateError(QStringLiteral("Le dossier de données de l'application est introuvable sur cet appareil."));
    co_return QDir(folder).filePath(fileName());
}

QCoro::Task<LocalDatabase*> DatabaseHelper::database()
{
    if (m_database)
        co_return m_database.get();
    // Nothing is awaited between this test and the assignment of m_opening, so a second request on
    // the same thread finds the future set and joins it instead of opening the file again.
    if (!m_opening) {
        auto done = std::make_shared<QPromise<void>>();
        done->start();
        m_opening = done->future();
        open(done); // runs on; the shared future tells every requester when it ends
    }
    QFuture<void> opening = *m_opening;
    co_await opening;
    // m_opening stays set after a failure, so a later request awaits a future already finished and
    // receives the same exception.
    if (m_openFailure)
        std::rethrow_exception(m_openFailure);
    co_return m_database.get();
}

QCoro::Task<> DatabaseHelper::open(std::shared_ptr<QPromise<void>> done)
{
    // Inside a try block every awaited task is named first: GCC 12 destroys temporaries of a co_await
    // expression there twice.
    try {
        auto engine = configureDatabaseFactoryForPlatform();
        co_await std::move(engine);
        auto resolving = resolveDatabasePath();
        const QString path = co_await std::move(resolving);
        SqlWorker::Job job = [this, path] { openOnWorker(path); };
        auto opening = m_worker->perform(std::move(job));
        co_await std::move(opening);
        m_database = std::make_unique<LocalDatabase>(*m_worker, *m_executor);
    } catch (...) {
        m_openFailure = std::current_exception();
    }
    // Reached on success and on failure, and only after the outcome is stored, because waiting
    // requests read it as soon as the future finishes. Finishing earlier would let them return a
    // null database.
    done->finish();
}

void DatabaseHelper::openOnWorker(const QString& path)
{
    {
        // This handle lives only inside the block, so it no longer refers to the connection if
        // closeOnWorker has to remove it below.
        QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        connection.setDatabaseName(path);
        if (connection.open()) {
            m_executor = std::make_unique<SqlExecutor>(connection);
        } else {
            const QSqlError error = connection.lastError();
            // The handle is emptied before its name is removed, since Qt expects no handle to be
            // in use by then; the error was copied beforehand.
            connection = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_connectionName);
            throw DatabaseError(QStringLiteral("La base de données de cet appareil n'a pas pu être ouverte."),
                error.text(), error.nativeErrorCode());
        }
    }
    try {
        declarerLePliageSql(QSqlDatabase::database(m_connectionName, false));
        // Write-ahead log with every commit synced: each commit stays durable, at a fraction of the
        // rollback journal's cost. A file system without WAL support keeps the rollback journal.
        m_executor->rawQuery(QStringLiteral("PRAGMA journal_mode = WAL"));
        // Both settings come before the transaction, because SQLite does not allow the switch to
        // WAL or a new synchronous level inside one.
        m_executor->execute(QStringLiteral("PRAGMA synchronous = FULL"));
        m_executor->transaction([this] { prepareSchema(*m_executor); });
    } catch (const DatabaseError& error) {
        closeOnWorker();
        throw openingError(error);
    } catch (...) {
        closeOnWorker();
        throw;
    }
}

void DatabaseHelper::closeOnWorker()
{
    // Without an executor there is nothing to close: the file was never opened, or a failed
    // opening has already cleaned up.
    if (!m_executor)
        return;
    // The executor was built from the connection, so it goes first; removeDatabase expects no
    // query or handle still using it.
    m_executor.reset();
    QSqlDatabase::database(m_connectionName, false).close();
    QSqlDatabase::removeDatabase(m_connectionName);
}
