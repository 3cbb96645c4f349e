#pragma once

#include "core/local_db/sql_executor.h"

#include <QCoroTask>
#include <memory>
#include <optional>
#include <type_traits>

class SqlWorker;

// The open local database as its users see it: every statement runs on the database's worker,
// in the order asked, and is awaited from the UI event loop.
//
// GCC 12 destroys the temporaries of a co_await expression twice when the awaited task throws: build the
// task in its own statement, then await it by name:
//     auto writing = db->transaction([=](SqlExecutor& sql) { ... });
//     co_await std::move(writing);
class LocalDatabase
{
public:
    LocalDatabase(SqlWorker& worker, SqlExecutor& executor);

    QCoro::Task<SqlRows> rawQuery(QString sql, QVariantList arguments = {});
    QCoro::Task<int> execute(QString sql, QVariantList arguments = {});
    QCoro::Task<SqlRows> query(QString table, QueryOptions options = {});
    QCoro::Task<> insert(QString table, QVariantMap values, ConflictRule rule = ConflictRule::Abort);
    QCoro::Task<int> update(QString table, QVariantMap values, QString where = QString(), QVariantList whereArgs = {});
    QCoro::Task<int> remove(QString table, QString where = QString(), QVariantList whereArgs = {});
    // Every statement in one transaction: all of them are written, or none.
    QCoro::Task<> batch(QList<SqlStatement> statements);

    // Runs `work(SqlExecutor&)` whole on the worker inside one transaction and gives its result.
    // The executor may be handed to other components (the queue's enqueue) so that their writes join.
    template <typename Work> auto transaction(Work work) -> QCoro::Task<std::invoke_result_t<Work, SqlExecutor&>>;
    // Runs `work(SqlExecutor&)` whole on the worker, outside any transaction.
    template <typename Work> auto run(Work work) -> QCoro::Task<std::invoke_result_t<Work, SqlExecutor&>>;

private:
    QCoro::Task<> perform(std::function<void(SqlExecutor&)> job, bool inTransaction);

    template <typename Work>
    auto call(Work work, bool inTransaction) -> QCoro::Task<std::invoke_result_t<Work, SqlExecutor&>>;

    SqlWorker& m_worker;
    SqlExecutor& m_executor;
};

template <typename Work>
auto LocalDatabase::call(Work work, bool inTransaction) -> QCoro::Task<std::invoke_result_t<Work, SqlExecutor&>>
{
    using Result = std::invoke_result_t<Work, SqlExecutor&>;
    if constexpr (std::is_void_v<Result>) {
        std::function<void(SqlExecutor&)> job = [work = std::move(work)](SqlExecutor& sql) { work(sql); };
        auto task = perform(std::move(job), inTransaction);
        co_await std::move(task);
    } else {
        auto result = std::make_shared<std::optional<Result>>();
        std::function<void(SqlExecutor&)> job
            = [work = std::move(work), result](SqlExecutor& sql) { result->emplace(work(sql)); };
        auto task = perform(std::move(job), inTransaction);
        co_await std::move(task);
        co_return std::move(**result);
    }
}

template <typename Work>
auto LocalDatabase::transaction(Work work) -> QCoro::Task<std::invoke_result_t<Work, SqlExecutor&>>
{
    return call(std::move(work), true);
}

template <typename Work> auto LocalDatabase::run(Work work) -> QCoro::Task<std::invoke_result_t<Work, SqlExecutor&>>
{
    return call(std::move(work), false);
}
