#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSqlQuery;
class StoredRows;
struct sqlite3;
struct sqlite3_stmt;

using SqlRow = QVariantMap;
using SqlRows = QList<SqlRow>;

// One statement with its bound values, for batches.
struct SqlStatement
{
    QString sql;
    QVariantList arguments;
};

// What an insert does when a row with the same key exists.
enum class ConflictRule { Abort, Replace, Ignore };

// A query by table. `where` and `orderBy` are written by the code, with one "?" per value in `whereArgs`.
struct QueryOptions
{
    QStringList columns; // empty: every column
    QString where;
    QVariantList whereArgs;
    QString orderBy;
    std::optional<int> limit;
    bool distinct = false;
};

// Runs statements synchronously on the database's worker thread; transactions and batches receive one.
// Every value is bound as a parameter; table and column names must be plain identifiers.
class SqlExecutor
{
public:
    explicit SqlExecutor(QSqlDatabase database);
    ~SqlExecutor();
    SqlExecutor(const SqlExecutor&) = delete;
    SqlExecutor& operator=(const SqlExecutor&) = delete;

    SqlRows rawQuery(const QString& sql, const QVariantList& arguments = {});
    // The same rows given one at a time to `each`, none kept: a large read never holds every row at once.
    void forEachRow(const QString& sql, const QVariantList& arguments, const std::function<void(const SqlRow&)>& each);
    // The same rows, each given to `each` to be kept as SQLite gives it (RowToStore::into): for a reader that
    // makes values of them on other threads.
    class RowToStore;
    // The first column of every row as a whole number: a long list of row numbers, read without making a value
    // of each.
    std::vector<qint64> integers(const QString& sql, const QVariantList& arguments = {});
    // The first column of every row as a whole number and the second as the bytes of its text as stored (UTF-8),
    // laid end to end; none when a second column is not a text (SQLite orders other values apart).
    struct IntegersAndTexts
    {
        std::vector<qint64> integers;
        QByteArray bytes;
        std::vector<qsizetype> ends;

        QByteArrayView text(size_t i) const
        {
            const qsizetype start = i ? ends[i - 1] : 0;
            return QByteArrayView(bytes.constData() + start, ends[i] - start);
        }
    };
    std::optional<IntegersAndTexts> integersAndTexts(const QString& sql, const QVariantList& arguments = {});
    void forEachStoredRow(const QString& sql, const QVariantList& arguments,
        const std::function<void(const QStringList& columns)>& columns,
        const std::function<void(const RowToStore& row)>& each);
    // Gives the number of rows changed.
    int execute(const QString& sql, const QVariantList& arguments = {});
    // Runs the statement once per list of values, prepared once; gives the number of rows changed.
    int executeForEach(const QString& sql, const QList<QVariantList>& argumentLists);
    SqlRows query(const QString& table, const QueryOptions& options = {});
    // The statement `query` runs, with its arguments.
    static QString select(const QString& table, const QueryOptions& options, QVariantList& arguments);
    void forEachRow(const QString& table, const QueryOptions& options, const std::function<void(const SqlRow&)>& each);
    void insert(const QString& table, const QVariantMap& values, ConflictRule rule = ConflictRule::Abort);
    int update(const QString& table, const QVariantMap& values, const QString& where = QString(),
        const QVariantList& whereArgs = {});
    int remove(const QString& table, const QString& where = QString(), const QVariantList& whereArgs = {});

    // Runs `work` whole in one transaction: committed when it returns, rolled back when it throws.
    // Inside a transaction already, `work` simply joins it.
    void transaction(const std::function<void()>& work);
    bool inTransaction() const { return m_inTransaction; }

    // How many rows of `table` this connection has inserted, changed or deleted since the executor was made,
    // rolled-back ones included: what was read from the table at one count is still its content at the same
    // count. Without SQLite underneath, every call gives a new count.
    quint64 ecrituresDe(const QString& table) const;
    // The rowids of the rows of `table` written after the count `depuis`, in the order written (a row written
    // twice stands twice); nothing when this connection no longer remembers them all (a few thousand are kept,
    // a dropped table forgets them).
    std::optional<std::vector<qint64>> lignesEcritesDepuis(const QString& table, quint64 depuis) const;

    // A table or column name checked and quoted; throws ArgumentError for anything else.
    static QString identifier(const QString& name);

private:
    QSqlQuery run(const QString& sql, const QVariantList& arguments);
    // Runs a reading: `columns` once, then the first row as the driver read it, then the next ones on SQLite's
    // own statement (all of them as the driver reads them when the statement is not SQLite's).
    void step(const QString& sql, const QVariantList& arguments,
        const std::function<void(const QStringList& columns)>& columns,
        const std::function<void(const QVariantList& values)>& fromDriver,
        const std::function<void(sqlite3_stmt* statement)>& fromStatement);

    struct Ecritures;

    QSqlDatabase m_database;
    bool m_inTransaction = false;
    std::unique_ptr<Ecritures> m_ecritures;
};

// A row being read, to be kept.
class SqlExecutor::RowToStore
{
public:
    explicit RowToStore(const QVariantList* values) : m_values(values) { }
    explicit RowToStore(sqlite3_stmt* statement) : m_statement(statement) { }
    void into(StoredRows& rows) const;

private:
    const QVariantList* m_values = nullptr;
    sqlite3_stmt* m_statement = nullptr;
};

// Rows kept as SQLite gives them, each value's bytes copied as they are: made into values later, on any thread,
// exactly as forEachRow makes them. Copying bytes is all the reading thread does.
class StoredRows
{
public:
    explicit StoredRows(qsizetype columns = 0) : m_columns(columns) { }
    qsizetype size() const { return qsizetype(m_starts.size()); }
    void reserve(qsizetype rows, qsizetype bytesPerRow);
    void append(const QVariantList& values);
    void append(sqlite3_stmt* statement);
    // Row `row`'s values into `values` (one per column).
    void valuesOf(qsizetype row, QVariant* values) const;

private:
    template <typename T> void put(const T& value) { put(&value, qsizetype(sizeof(T))); }
    void put(const void* bytes, qsizetype size)
    {
        if (size <= 0)
            return;
        if (m_used + size > m_bytes.size())
            grow(size);
        std::memcpy(m_bytes.data() + m_used, bytes, size_t(size));
        m_used += size;
    }
    void grow(qsizetype size);
    template <typename T> T take(qsizetype& at) const;

    qsizetype m_columns;
    // Written through a plain pointer, grown by doubling: a QByteArray append per value costs more than the copy
    // on the thread every reading waits for. m_used of its bytes are rows.
    QByteArray m_bytes;
    qsizetype m_used = 0;
    std::vector<qsizetype> m_starts;
};

// A row of named values filled from values by position, its keys made once: each row read fills it again,
// unless whoever was given it kept a copy. Of two columns with one name, the later one stays.
class SqlRowFiller
{
public:
    explicit SqlRowFiller(const QStringList& columns);
    const SqlRow& fill(const QVariant* values);

private:
    // The columns in the order of the row's keys: each appended at the row's end, no search per value.
    QList<std::pair<QString, int>> m_columns;
    SqlRow m_row;
    std::vector<std::pair<SqlRow::iterator, int>> m_places;
};

// The SQLite connection under a Qt one; nullptr when the driver is not SQLite's.
sqlite3* connexionSqlite(const QSqlDatabase& connection);
