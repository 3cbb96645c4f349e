/*
 * Turns database calls into jobs for the SqlWorker and awaits their end. The single-statement
 * methods wrap one SqlExecutor call in run, while batch uses transaction; both templates go
 * through call to perform, which hands the job over. A result comes back through a shared optional
 * that the job fills before the awaiting coroutine takes it.
 */
#include "core/local_db/local_database.h"

#include "core/local_db/sql_worker.h"

LocalDatabase::LocalDatabase(SqlWorker& worker, SqlExecutor& executor) : m_worker(worker), m_executor(executor)
{
}

QCoro::Task<> LocalDatabase::perform(std::function<void(SqlExecutor&)> job, bool inTransaction)
{
    SqlExecutor* executor = &m_executor;
    // The job captures the executor and not this, so on the worker it does not touch the
    // LocalDatabase; the executor must outlive the job.
    SqlWorker::Job onWorker = [executor, job = std::move(job), inTransaction] {
        if (inTransaction)
            executor->transaction([&] { job(*executor); });
        else
            job(*executor);
    };
    auto task = m_worker.perform(std::move(onWorker));
    co_await std::move(task);
}

QCoro::Task<SqlRows> LocalDatabase::rawQuery(QString sql, QVariantList arguments)
{
    // The lambda holds its own copies of the arguments, because it runs later on the worker.
    auto task = run([sql, arguments](SqlExecutor& db) { return db.rawQuery(sql, arguments); });

    co_return co_await std::move(task);
}

QCoro::Task<int> LocalDatabase::execute(QString sql, QVariantList arguments)
{
    auto task = run([sql, arguments](SqlExecutor& db) { return db.execute(sql, arguments); });

    co_return co_await std::move(task);
}

QCoro::Task<SqlRows> LocalDatabase::query(QString table, QueryOptions options)
{
    auto task = run([table, options](SqlExecutor& db) { return db.query(table, options); });

    co_return co_await std::move(task);
}

QCoro::Task<> LocalDatabase::insert(QString table, QVariantMap values, ConflictRule rule)
{
    auto task = run([table, values, rule](SqlExecutor& db) { db.insert(table, values, rule); });

    co_await std::move(task);
}

QCoro::Task<int> LocalDatabase::update(QString table, QVariantMap values, QString where, QVariantList whereArgs)
{
    auto task = run(
        [table, values, where, whereArgs](SqlExecutor& db) { return db.update(table, values, where, whereArgs); });

    co_return co_await std::move(task);
}

QCoro::Task<int> LocalDatabase::remove(QString table, QString where, QVariantList whereArgs)
{
    auto task = run([table, where, whereArgs](SqlExecutor& db) { return db.remove(table, where, whereArgs); });

    co_return co_await std::move(task);
}

QCoro::Task<> LocalDatabase::batch(QList<SqlStatement> statements)
{
    auto task = transaction([statements](SqlExecutor& db) {
        // An exception from one statement leaves the loop, so the later ones are not run. The
        // counts from execute are dropped, which makes the work void; an empty list still goes
        // through a transaction.
        for (const SqlStatement& statement : statements)
            db.execute(statement.sql, statement.arguments);
    });
    co_await std::move(task);
}
