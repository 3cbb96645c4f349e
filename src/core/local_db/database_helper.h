#pragma once

#include "core/local_db/local_database.h"

#include <QCoroTask>
#include <QFuture>
#include <QString>
#include <exception>
#include <memory>
#include <optional>

class SqlExecutor;
class SqlWorker;

template <typename T> class QPromise;

// The one owner of the device's SQLite database "quarnet_local.db": opened once, on its own worker
// thread, created or upgraded to the current schema in one transaction, shared and never closed.
// The outcome of the first opening, success or failure, holds for the life of the helper.
class DatabaseHelper
{
public:
    static constexpr int schemaVersion = 42;
    static QString fileName() { return QStringLiteral("quarnet_local.db"); }

    // The helper of the process, over the per-user application-support folder.
    static DatabaseHelper& instance();
    // Makes `helper` the one that instance() gives (tests); nullptr restores the process's own.
    static void setShared(DatabaseHelper* helper);

    // A helper over the file in `folder`; an empty folder means the application-support folder.
    explicit DatabaseHelper(QString folder = QString());
    ~DatabaseHelper();
    DatabaseHelper(const DatabaseHelper&) = delete;
    DatabaseHelper& operator=(const DatabaseHelper&) = delete;

    // The open database. The first request opens the file; requests made meanwhile share that opening.
    QCoro::Task<LocalDatabase*> database();
    // The full path of the file; creates its folder when missing.
    QCoro::Task<QString> resolveDatabasePath();
    // Makes sure the SQLite engine can be loaded; does the work once per process.
    static QCoro::Task<> configureDatabaseFactoryForPlatform();

private:
    QCoro::Task<> open(std::shared_ptr<QPromise<void>> done);
    void openOnWorker(const QString& path);
    void closeOnWorker();

    QString m_folder;
    QString m_connectionName;
    std::unique_ptr<SqlWorker> m_worker;
    std::unique_ptr<SqlExecutor> m_executor; // created, used and destroyed on the worker only
    std::unique_ptr<LocalDatabase> m_database;
    // The first opening, shared by every request made meanwhile. Joined by hand rather than through PasseUnique:
    // the opening runs on by itself (`open`) whatever becomes of the request that started it, and its outcome,
    // a failure included, holds for the life of the helper instead of being tried again by the next request.
    std::optional<QFuture<void>> m_opening;
    std::exception_ptr m_openFailure;
};
