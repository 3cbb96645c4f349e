/*
 * Runs SQL on one database connection and turns failures into DatabaseError. The reading methods
 * all pass through `step`, which lets Qt run the statement and fetch the first row, then steps
 * SQLite's own statement for the others; callers receive rows as maps, as packed StoredRows or as
 * bare integers and texts. The methods that build statements quote names through `identifier` and
 * bind values, while conditions and orderings are inserted as given. On a SQLite connection, two
 * callbacks count the writes of each table and note their rowids, so that a holder of a copy can
 * ask what changed since an earlier count.
 */
#include "core/local_db/sql_executor.h"

#include "core/local_db/database_error.h"
#include "platform/errors/app_errors.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <algorithm>
#include <cstring>
#include <sqlite3.h>
#include <utility>
#include <vector>

namespace {

// An empty condition means no WHERE at all, so an update or a removal then reaches every row of
// the table.
QString whereClause(const QString& where)
{
    return where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where;
}

DatabaseError echecDeLOperation(const QSqlQuery& query, const QString& sql)
{
    const QSqlError error = query.lastError();
    return DatabaseError(QStringLiteral("Une opération sur la base de données de l'appareil a échoué."),
        error.text() + QStringLiteral(" [") + sql + QLatin1Char(']'), error.nativeErrorCode());
}

} // namespace

// SQLite's callbacks hold the address of this object, so it must stay in place until the
// destructor unregisters them.
struct SqlExecutor::Ecritures
{
    // The rows a table had written, the latest kept by rowid: a copy of the table follows them row by row.
    struct Table
    {
        QByteArray nom;
        // Only grows: writes undone by a rollback stay counted, so a higher count means that rows
        // may have changed, not that they did.
        quint64 nombre = 0;
        // The rowids of the last writes, the count of the last one being `nombre`.
        std::vector<sqlite3_int64> dernieres;
    };
    // The list is cut back to this length once it reaches twice that: at 8192 rowids the oldest
    // 4096 go and the new one makes 4097. At least the last 4096 writes thus stay known, unless
    // the table is dropped.
    static constexpr size_t kLignesSuivies = 4096;

    sqlite3* connexion = nullptr;
    // Few tables are written: a short list searched by name beats hashing a name at every row.
    std::vector<Table> parTable;
    // Raised at each question when there is no SQLite handle: no two answers are equal, so a table
    // is taken as changed each time.
    mutable quint64 sansSqlite = 0;

    // Adds the table at zero when it is new. The pointer holds only until another table is added,
    // as the vector may then move its elements.
    Table* table(const char* nom)
    {
        for (Table& table : parTable) {
            if (qstrcmp(table.nom.constData(), nom) == 0)
                return &table;
        }
        parTable.push_back(Table { QByteArray(nom), 0, {} });
        return &parTable.back();
    }

    // SQLite calls this in the middle of a statement, once per row it reports as inserted, updated
    // or deleted, so it must not use the connection. The kind of write is not kept: the rowid of a
    // deleted row is listed like the others.
    static void compter(void* donnees, int, const char*, const char* nom, sqlite3_int64 rowid)
    {
        Table* table = static_cast<Ecritures*>(donnees)->table(nom);
        ++table->nombre;
        // Older writes forgotten in one go, rather than one at each write.
        if (table->dernieres.size() >= 2 * kLignesSuivies)
            table->dernieres.erase(table->dernieres.begin(), table->dernieres.end() - kLignesSuivies);
        table->dernieres.push_back(rowid);
    }

    // A DELETE without WHERE would empty the table at once without telling the update hook: asked to ignore
    // it, SQLite deletes row by row instead. SQLite's own tables are left alone, and so is the deletion a DROP
    // asks for right after its own check (IGNORE there skips the statement).
    int actionPrecedente = 0;
    // Called while a statement is being prepared, not while it runs. The previous action has to be
    // recorded at every call, before any return, since it alone tells the deletion belonging to a
    // DROP from an ordinary DELETE.
    static int sansVidageDirect(void* donnees, int action, const char* table, const char*, const char*, const char*)
    {
        auto* ecritures = static_cast<Ecritures*>(donnees);
        const int precedente = std::exchange(ecritures->actionPrecedente, action);
        const bool suppressionDUnDrop = precedente == SQLITE_DROP_TABLE || precedente == SQLITE_DROP_TEMP_TABLE;
        // A dropped table loses its rows unseen by the update hook: counted as written when prepared.
        if ((action == SQLITE_DROP_TABLE || action == SQLITE_DROP_TEMP_TABLE) && table) {
            // Raising the count while emptying the list makes older questions unanswerable: if 5
            // becomes 6 with no rowid kept, asking for the rows since 5 needs one and finds none,
            // so the caller is told to read the whole table again.
            Table* ecrite = ecritures->table(table);
            ++ecrite->nombre;
            ecrite->dernieres.clear();
        }
        if (action == SQLITE_DELETE && table && qstrncmp(table, "sqlite_", 7) != 0 && !suppressionDUnDrop)
            return SQLITE_IGNORE;
        return SQLITE_OK;
    }
};

// The handle's type name is checked before the cast, since another driver would hold another type.
// The variant contains the pointer itself, hence the single dereference; a missing driver gives
// null.
sqlite3* connexionSqlite(const QSqlDatabase& connection)
{
    const QVariant handle = connection.driver() ? connection.driver()->handle() : QVariant();
    return qstrcmp(handle.typeName(), "sqlite3*") == 0 ? *static_cast<sqlite3* const*>(handle.constData()) : nullptr;
}

// The connection must be open by now, as the handle is looked up here once. SQLite keeps one
// update hook and one authorizer per connection, so a second executor on the same connection would
// take both over from the first.
SqlExecutor::SqlExecutor(QSqlDatabase database)
    : m_database(std::move(database)), m_ecritures(std::make_unique<Ecritures>())
{
    m_ecritures->connexion = connexionSqlite(m_database);
    if (m_ecritures->connexion) {
        sqlite3_update_hook(m_ecritures->connexion, &Ecritures::compter, m_ecritures.get());
        sqlite3_set_authorizer(m_ecritures->connexion, &Ecritures::sansVidageDirect, m_ecritures.get());
    }
}

// The connection can outlive this object, so the callbacks are removed before the data they point
// to is freed. It must still be open at this point.
SqlExecutor::~SqlExecutor()
{
    if (m_ecritures->connexion) {
        sqlite3_update_hook(m_ecritures->connexion, nullptr, nullptr);
        sqlite3_set_authorizer(m_ecritures->connexion, nullptr, nullptr);
    }
}

// A table not written through this connection since the executor was made answers 0. The number is
// meant to be kept and compared with a later one.
quint64 SqlExecutor::ecrituresDe(const QString& table) const
{
    if (!m_ecritures->connexion)
        return ++m_ecritures->sansSqlite;
    const QByteArray nom = table.toUtf8();
    for (const Ecritures::Table& ecrite : m_ecritures->parTable) {
        if (ecrite.nom == nom)
            return ecrite.nombre;
    }
    return 0;
}

// With a count of 10 and `depuis` at 7, returns the last three rowids, oldest first; a row written
// twice appears twice. No value means that the rows cannot be told, which differs from an empty
// list, where nothing was written.
std::optional<std::vector<qint64>> SqlExecutor::lignesEcritesDepuis(const QString& table, quint64 depuis) const
{
    if (!m_ecritures->connexion)
        return std::nullopt;
    const QByteArray nom = table.toUtf8();
    for (const Ecritures::Table& ecrite : m_ecritures->parTable) {
        if (ecrite.nom != nom)
            continue;
        // The first test guards the subtraction, which is unsigned and would wrap round to a huge
        // number.
        if (depuis > ecrite.nombre || ecrite.nombre - depuis > ecrite.dernieres.size())
            return std::nullopt;
        return std::vector<qint64>(ecrite.dernieres.end() - qsizetype(ecrite.nombre - depuis), ecrite.dernieres.end());
    }
    if (depuis != 0)
        return std::nullopt;
    return std::vector<qint64>();
}

// Names cannot be bound like values, so anything but ASCII letters, digits and underscores is
// meant to be refused, "main.products" included. The quotes let a reserved word such as "order"
// serve as a name.
QString SqlExecutor::identifier(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plain.match(name).hasMatch())
        throw ArgumentError(QStringLiteral("Nom de table ou de colonne invalide : « ") + name + QStringLiteral(" »."));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// Arguments are bound by position, in the order of the `?` marks. After a failed preparation
// nothing is executed, so the error reported is that of the preparation.
QSqlQuery SqlExecutor::run(const QString& sql, const QVariantList& arguments)
{
    QSqlQuery query(m_database);
    query.setForwardOnly(true);
    bool ok = query.prepare(sql);
    if (ok) {
        for (const QVariant& value : arguments)
            query.addBindValue(value);
        ok = query.exec();
    }
    if (!ok)
        throw echecDeLOperation(query, sql);
    return query;
}

// Each row appended shares its data with the filler's map, which makes the filler build a fresh
// one for the next row instead of overwriting this one.
SqlRows SqlExecutor::rawQuery(const QString& sql, const QVariantList& arguments)
{
    SqlRows rows;
    forEachRow(sql, arguments, [&rows](const SqlRow& row) { rows.append(row); });
    return rows;
}

namespace {

// A column of the current row as Qt's SQLite driver gives it (numbers as the default precision reads them,
// null as a null text, text as text).
QVariant sqliteValue(sqlite3_stmt* statement, int i)
{
    switch (sqlite3_column_type(statement, i)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(statement, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(statement, i));
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB:
        return QVariant(QByteArray(
            static_cast<const char*>(sqlite3_column_blob(statement, i)), sqlite3_column_bytes(statement, i)));
    default: {
        // Read as stored (UTF-8) and made into text here: faster than SQLite's own UTF-16, and the same for the
        // texts this device writes.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(statement, i)));
    }
    }
}

} // namespace

// Sorted by name once, so that each row's map can be filled by inserting at its end. The sort is
// stable: columns "b, a, b" become (a,1), (b,0), (b,2), and the last column of a repeated name
// wins, whether the map is built or refilled.
SqlRowFiller::SqlRowFiller(const QStringList& columns)
{
    m_columns.reserve(columns.size());
    for (int i = 0; i < columns.size(); ++i)
        m_columns.append({ columns.at(i), i });
    std::stable_sort(
        m_columns.begin(), m_columns.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

// Overwrites the values of one map from row to row, sparing the insertions. This is allowed only
// while nobody shares the map; once a caller has kept a copy, a new map is built and the
// remembered places are taken again. The reference returned shows the next row after the next
// call.
const SqlRow& SqlRowFiller::fill(const QVariant* values)
{
    if (m_places.empty() || !m_row.isDetached()) {
        m_row = SqlRow();
        m_places.clear();
        for (const auto& [nom, i] : m_columns)
            m_row.insert(m_row.cend(), nom, values[i]);
        for (const auto& [nom, i] : m_columns)
            m_places.emplace_back(m_row.find(nom), i);
    } else {
        for (auto& [place, i] : m_places)
            place.value() = values[i];
    }
    return m_row;
}

// `columns` is called once, before any row and even when there are none. With SQLite, a result of
// three rows calls `fromDriver` once and `fromStatement` twice; with another driver every row goes
// to `fromDriver`. `query` must live to the end, since it owns the statement being stepped.
void SqlExecutor::step(const QString& sql, const QVariantList& arguments,
    const std::function<void(const QStringList& columns)>& columns,
    const std::function<void(const QVariantList& values)>& fromDriver,
    const std::function<void(sqlite3_stmt* statement)>& fromStatement)
{
    QSqlQuery query = run(sql, arguments);
    const QSqlRecord record = query.record();
    QStringList names;
    names.reserve(record.count());
    for (int i = 0; i < record.count(); ++i)
        names.append(record.fieldName(i));
    columns(names);
    QVariantList values(record.count());
    // The first row as the driver fetched it when the statement ran; the others stepped on SQLite's own
    // statement: the driver's row cache, UTF-16 texts made by SQLite and copies of every value cost more than
    // the reading itself.
    const QVariant handle = query.result() ? query.result()->handle() : QVariant();
    sqlite3_stmt* statement = qstrcmp(handle.typeName(), "sqlite3_stmt*") == 0
        ? *static_cast<sqlite3_stmt* const*>(handle.constData())
        : nullptr;
    while (query.next()) {
        for (int i = 0; i < values.size(); ++i)
            values[i] = query.value(i);
        fromDriver(std::as_const(values));
        if (statement)
            break;
    }
    // A valid position means that a first row was read, so stepping resumes at the second. An
    // empty result falls through to the driver's own error check below.
    if (statement && query.isValid()) {
        int step;
        while ((step = sqlite3_step(statement)) == SQLITE_ROW)
            fromStatement(statement);
        if (step != SQLITE_DONE) {
            const int code = sqlite3_extended_errcode(sqlite3_db_handle(statement));
            throw DatabaseError(QStringLiteral("Une lecture de la base de données de l'appareil a échoué."),
                QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(statement))) + QStringLiteral(" [") + sql
                    + QLatin1Char(']'),
                QString::number(code));
        }
        return;
    }
    if (query.lastError().isValid()) {
        const QSqlError error = query.lastError();
        throw DatabaseError(QStringLiteral("Une lecture de la base de données de l'appareil a échoué."),
            error.text() + QStringLiteral(" [") + sql + QLatin1Char(']'), error.nativeErrorCode());
    }
}

// Each RowToStore only points at the current row, so it must be stored during the call and not
// kept.
void SqlExecutor::forEachStoredRow(const QString& sql, const QVariantList& arguments,
    const std::function<void(const QStringList& columns)>& columns,
    const std::function<void(const RowToStore& row)>& each)
{
    step(
        sql, arguments, columns, [&each](const QVariantList& values) { each(RowToStore(&values)); },
        [&each](sqlite3_stmt* statement) { each(RowToStore(statement)); });
}

std::vector<qint64> SqlExecutor::integers(const QString& sql, const QVariantList& arguments)
{
    std::vector<qint64> numbers;
    step(
        sql, arguments, [](const QStringList&) {},
        [&numbers](const QVariantList& values) { numbers.push_back(values.value(0).toLongLong()); },
        [&numbers](sqlite3_stmt* statement) { numbers.push_back(sqlite3_column_int64(statement, 0)); });
    return numbers;
}

// Texts lie end to end in one buffer, with the offset where each one ends: "ab" then "é" give 4
// bytes and ends 2 and 4. Once a second column is found not to be text, later rows are passed over
// and there is no result.
std::optional<SqlExecutor::IntegersAndTexts> SqlExecutor::integersAndTexts(
    const QString& sql, const QVariantList& arguments)
{
    IntegersAndTexts read;
    bool allTexts = true;
    const auto add = [&read](qint64 number, const char* text, qsizetype size) {
        read.integers.push_back(number);
        read.bytes.append(text, size);
        read.ends.push_back(read.bytes.size());
    };
    step(
        sql, arguments, [](const QStringList&) {},
        [&](const QVariantList& values) {
            if (values.value(1).typeId() != QMetaType::QString) {
                allTexts = false;
                return;
            }
            const QByteArray text = values.value(1).toString().toUtf8();
            add(values.value(0).toLongLong(), text.constData(), text.size());
        },
        [&](sqlite3_stmt* statement) {
            if (!allTexts || sqlite3_column_type(statement, 1) != SQLITE_TEXT) {
                allTexts = false;
                return;
            }
            // The text is asked for before its size, so that the size counts the bytes of its
            // UTF-8 form.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
            add(sqlite3_column_int64(statement, 0), text, sqlite3_column_bytes(statement, 1));
        });
    if (!allTexts)
        return std::nullopt;
    return read;
}

void SqlExecutor::RowToStore::into(StoredRows& rows) const
{
    if (m_statement)
        rows.append(m_statement);
    else
        rows.append(*m_values);
}

namespace {

// How a kept value begins: SQLite's kind of value.
enum class Kept : char { null, integer, real, text, blob };

} // namespace

// The size of m_bytes is the room available, m_used the part written. At least doubling keeps
// repeated appends cheap: with 100 bytes of room, 90 used and 30 to add, it becomes 200.
void StoredRows::grow(qsizetype size)
{
    m_bytes.resize(std::max(m_used + size, 2 * m_bytes.size()));
}

// Copied with memcpy because values are packed with no padding: the integer after a one-byte kind
// is not aligned. Values must be read in the order and with the types they were written with.
template <typename T> T StoredRows::take(qsizetype& at) const
{
    T value;
    std::memcpy(&value, m_bytes.constData() + at, sizeof(T));
    at += qsizetype(sizeof(T));
    return value;
}

// Resized rather than reserved, since the size of m_bytes stands for its room: 512 rows of 256
// bytes give 131072 bytes at once.
void StoredRows::reserve(qsizetype rows, qsizetype bytesPerRow)
{
    m_starts.reserve(size_t(rows));
    m_bytes.resize(std::max(m_bytes.size(), rows * bytesPerRow));
}

// Each value is a kind byte, followed by 8 bytes for a number, by a 4-byte length and the bytes
// for a text or blob, or by nothing for NULL. The row (7, NULL, "ab") takes 9 + 1 + 7 = 17 bytes.
// `valuesOf` depends on this exact layout, as does the other `append`.
void StoredRows::append(sqlite3_stmt* statement)
{
    m_starts.push_back(m_used);
    for (int i = 0; i < int(m_columns); ++i) {
        // The value taken once: each sqlite3_column_* call looks the column up again.
        sqlite3_value* value = sqlite3_column_value(statement, i);
        switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER:
            put(Kept::integer);
            put(qint64(sqlite3_value_int64(value)));
            break;
        case SQLITE_FLOAT:
            put(Kept::real);
            put(sqlite3_value_double(value));
            break;
        case SQLITE_NULL:
            put(Kept::null);
            break;
        case SQLITE_BLOB: {
            put(Kept::blob);
            const void* blob = sqlite3_value_blob(value);
            const int bytes = sqlite3_value_bytes(value);
            put(qint32(bytes));
            put(blob, bytes);
            break;
        }
        default: {
            put(Kept::text);
            const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
            const int bytes = sqlite3_value_bytes(value);
            put(qint32(bytes));
            put(text, bytes);
            break;
        }
        }
    }
}

void StoredRows::append(const QVariantList& values)
{
    m_starts.push_back(m_used);
    for (qsizetype i = 0; i < m_columns; ++i) {
        const QVariant& value = values.at(i);
        // Tested first because a NULL comes as a null text, which the last branch would store as
        // an empty string.
        if (value.isNull()) {
            put(Kept::null);
        } else if (value.metaType() == QMetaType::fromType<qint64>()) {
            put(Kept::integer);
            put(value.toLongLong());
        } else if (value.metaType() == QMetaType::fromType<double>()) {
            put(Kept::real);
            put(value.toDouble());
        } else if (value.metaType() == QMetaType::fromType<QByteArray>()) {
            put(Kept::blob);
            const QByteArray blob = value.toByteArray();
            put(qint32(blob.size()));
            put(blob.constData(), blob.size());
        } else {
            put(Kept::text);
            const QByteArray text = value.toString().toUtf8();
            put(qint32(text.size()));
            put(text.constData(), text.size());
        }
    }
}

// `values` must have room for one variant per column. Texts and blobs are copied out, so the
// stored rows can be let go of afterwards.
void StoredRows::valuesOf(qsizetype row, QVariant* values) const
{
    qsizetype at = m_starts[size_t(row)];
    for (qsizetype i = 0; i < m_columns; ++i) {
        switch (take<Kept>(at)) {
        case Kept::null:
            values[i] = QVariant(QMetaType::fromType<QString>());
            break;
        case Kept::integer:
            values[i] = QVariant(take<qint64>(at));
            break;
        case Kept::real:
            values[i] = QVariant(take<double>(at));
            break;
        case Kept::blob: {
            const qint32 bytes = take<qint32>(at);
            values[i] = QVariant(QByteArray(m_bytes.constData() + at, bytes));
            at += bytes;
            break;
        }
        case Kept::text: {
            const qint32 bytes = take<qint32>(at);
            values[i] = QVariant(QString::fromUtf8(m_bytes.constData() + at, bytes));
            at += bytes;
            break;
        }
        }
    }
}

// The filler exists by the first row because `step` gives the column names beforehand. `each` must
// copy the row to keep it.
void SqlExecutor::forEachRow(
    const QString& sql, const QVariantList& arguments, const std::function<void(const SqlRow&)>& each)
{
    std::optional<SqlRowFiller> filler;
    QVariantList values;
    step(
        sql, arguments,
        [&](const QStringList& columns) {
            filler.emplace(columns);
            values.resize(columns.size());
        },
        [&](const QVariantList& first) { each(filler->fill(first.constData())); },
        [&](sqlite3_stmt* statement) {
            for (int i = 0; i < values.size(); ++i)
                values[i] = sqliteValue(statement, i);
            each(filler->fill(values.constData()));
        });
}

int SqlExecutor::execute(const QString& sql, const QVariantList& arguments)
{
    return run(sql, arguments).numRowsAffected();
}

// Prepared once and bound anew for each list, so every list must hold a value for every mark. The
// first failure stops the loop, and earlier runs stay done unless the caller has opened a
// transaction. An empty list changes nothing and returns 0.
int SqlExecutor::executeForEach(const QString& sql, const QList<QVariantList>& argumentLists)
{
    QSqlQuery query(m_database);
    query.setForwardOnly(true);
    int changed = 0;
    bool ok = query.prepare(sql);
    for (qsizetype n = 0; ok && n < argumentLists.size(); ++n) {
        const QVariantList& arguments = argumentLists.at(n);
        for (qsizetype i = 0; i < arguments.size(); ++i)
            query.bindValue(int(i), arguments.at(i));
        ok = query.exec();
        if (ok)
            changed += query.numRowsAffected();
    }
    if (!ok)
        throw echecDeLOperation(query, sql);
    return changed;
}

QString SqlExecutor::select(const QString& table, const QueryOptions& options, QVariantList& arguments)
{
    QStringList columns;
    for (const QString& column : options.columns)
        columns.append(identifier(column));
    QString sql = QStringLiteral("SELECT ") + (options.distinct ? QStringLiteral("DISTINCT ") : QString())
        + (columns.isEmpty() ? QStringLiteral("*") : columns.join(QStringLiteral(", "))) + QStringLiteral(" FROM ")
        + identifier(table) + whereClause(options.where);
    if (!options.orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + options.orderBy;
    arguments = options.whereArgs;
    // The limit's mark is the last in the text, so its value must follow those of the condition.
    if (options.limit) {
        sql += QStringLiteral(" LIMIT ?");
        arguments.append(*options.limit);
    }
    return sql;
}

void SqlExecutor::forEachRow(
    const QString& table, const QueryOptions& options, const std::function<void(const SqlRow&)>& each)
{
    QVariantList arguments;
    const QString sql = select(table, options, arguments);
    forEachRow(sql, arguments, each);
}

SqlRows SqlExecutor::query(const QString& table, const QueryOptions& options)
{
    SqlRows rows;
    forEachRow(table, options, [&rows](const SqlRow& row) { rows.append(row); });
    return rows;
}

// The map gives its keys and its values in the same key order, which keeps each mark facing its
// value. Replace deletes the conflicting row first, so columns absent from `values` go back to
// their defaults; Ignore leaves the existing row without telling the caller.
void SqlExecutor::insert(const QString& table, const QVariantMap& values, ConflictRule rule)
{
    QStringList columns;
    QStringList marks;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        columns.append(identifier(it.key()));
        marks.append(QStringLiteral("?"));
    }
    const QString verb = rule == ConflictRule::Replace ? QStringLiteral("INSERT OR REPLACE INTO ")
        : rule == ConflictRule::Ignore                 ? QStringLiteral("INSERT OR IGNORE INTO ")
                                                       : QStringLiteral("INSERT INTO ");
    const QString sql = verb + identifier(table) + QStringLiteral(" (") + columns.join(QStringLiteral(", "))
        + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    execute(sql, values.values());
}

// The new values are bound before the condition's arguments, as SET precedes WHERE in the text.
int SqlExecutor::update(
    const QString& table, const QVariantMap& values, const QString& where, const QVariantList& whereArgs)
{
    QStringList assignments;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        assignments.append(identifier(it.key()) + QStringLiteral(" = ?"));
    const QString sql = QStringLiteral("UPDATE ") + identifier(table) + QStringLiteral(" SET ")
        + assignments.join(QStringLiteral(", ")) + whereClause(where);
    return execute(sql, values.values() + whereArgs);
}

int SqlExecutor::remove(const QString& table, const QString& where, const QVariantList& whereArgs)
{
    return execute(QStringLiteral("DELETE FROM ") + identifier(table) + whereClause(where), whereArgs);
}

// A nested call joins the transaction already open: it neither commits nor rolls back by itself.
// Its exception undoes everything only if it reaches the outermost call, so catching it in between
// keeps the writes made before the failure.
void SqlExecutor::transaction(const std::function<void()>& work)
{
    if (m_inTransaction) {
        work();
        return;
    }
    // Run before the flag is raised, so that a BEGIN that fails leaves the executor outside any
    // transaction.
    execute(QStringLiteral("BEGIN"));
    m_inTransaction = true;
    try {
        work();
    } catch (...) {
        m_inTransaction = false;
        try {
            execute(QStringLiteral("ROLLBACK"));
        } catch (...) {
            // The first failure is the one worth reporting.
        }
        throw;
    }
    m_inTransaction = false;
    try {
        execute(QStringLiteral("COMMIT"));
    } catch (...) {
        // A COMMIT that fails, for instance on a busy database, can leave the transaction open,
        // and the next BEGIN would then be refused.
        try {
            execute(QStringLiteral("ROLLBACK"));
        } catch (...) {
        }
        throw;
    }
}
