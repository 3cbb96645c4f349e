/*
 * Checks what LocalDatabase promises to its callers: values bound, names checked, statements run
 * in order, groups of writes kept or dropped whole, and rows read faithfully. Each test opens its
 * own TemporaryDatabase with the full schema, so no state passes from one to another. Calls return
 * tasks, which are awaited for their result or handed to failureOf to obtain the exception. Work
 * that needs several statements together goes through run, transaction or batch, the first two
 * giving the callback an SqlExecutor to use directly.
 */
#include "core/local_db/database_error.h"
#include "core/local_db/local_database.h"
#include "core/local_db/parallel_decoding.h"
#include "platform/errors/app_errors.h"
#include "temporary_database.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <numeric>

namespace tst_local_database {

namespace {

// Takes two values in this order: the id, which is the primary key, and the name. The other
// columns given are fixed, so repeating an id is what the tests use to cause a conflict.
const QString insertShop = "INSERT INTO shops (id, organization_id, name, currency, time_zone) VALUES (?, 'o', ?, "
                           "'XOF', 'Africa/Abidjan')";

int shopCount(LocalDatabase& db)
{
    return await(db.rawQuery("SELECT COUNT(*) AS n FROM shops")).value(0).value("n").toInt();
}

} // namespace

class TestLocalDatabase : public QObject
{
    Q_OBJECT
private slots:
    // Writes and searches a name that would end the statement if it were pasted into the SQL.
    // Finding it again unchanged shows that both the insert and the condition bind their values.
    void valuesAreBoundNeverPasted()
    {
        TemporaryDatabase db;
        LocalDatabase& local = db.open();
        // It holds both an apostrophe and a double quote, so neither way of quoting would contain
        // it.
        const QString hostile = "Chez l'Ami\"; DROP TABLE shops; --";
        await(local.insert("shops",
            { { "id", "s1" }, { "organization_id", "o" }, { "name", hostile }, { "currency", "XOF" },
                { "time_zone", "Africa/Abidjan" }, { "register_number", QVariant() } }));
        QueryOptions options;
        options.where = "name = ?";
        options.whereArgs = { hostile };
        const SqlRows rows = await(local.query("shops", options));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value("name").toString(), hostile);
        QVERIFY(rows.first().value("register_number").isNull());
        QCOMPARE(rows.first().value("closed").toInt(), 0);
    }

    // Table and column names cannot be bound as values, so they are checked instead, and a bad one
    // fails before it becomes part of a statement.
    void unsafeNamesAreRefused()
    {
        TemporaryDatabase db;
        LocalDatabase& local = db.open();
        const auto failure = failureOf(local.insert("shops; DROP TABLE shops", { { "id", "x" } }));
        QVERIFY(failure);
        QCOMPARE(messageOf(failure), "Nom de table ou de colonne invalide : « shops; DROP TABLE shops ».");
        // Here the bad name is a column: pasted in, it would set the name itself and turn the
        // rest, WHERE included, into a comment.
        QVERIFY(failureOf(local.update("shops", { { "name = 'x' --", "y" } }, "id = ?", { "s1" })));
        QCOMPARE(SqliteFile(db.path()).tables().size(), 20);
    }

    void queryOptions()
    {
        TemporaryDatabase db;
        LocalDatabase& local = db.open();
        for (const QString& name : { QString("Banane"), QString("Ananas"), QString("Café"), QString("Ananas") }) {
            // The count before the insert makes the ids differ, Ananas1 and Ananas3, although the
            // name comes twice.
            const QString id = name + QString::number(shopCount(local));
            await(local.execute(insertShop, { id, name }));
        }
        QueryOptions options;
        options.columns = { "name" };
        options.distinct = true;
        options.orderBy = "name ASC";
        // The distinct names in order are Ananas, Banane, Café, and the limit cuts the last.
        // Without distinct, the two rows would both be Ananas.
        options.limit = 2;
        const SqlRows rows = await(local.query("shops", options));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).value("name").toString(), "Ananas");
        QCOMPARE(rows.at(1).value("name").toString(), "Banane");
        QCOMPARE(rows.at(0).keys(), QStringList { "name" });
        // Updates and removals return the number of rows touched, here the two named Ananas.
        QCOMPARE(await(local.update("shops", { { "closed", 1 } }, "name = ?", { "Ananas" })), 2);
        QCOMPARE(await(local.remove("shops", "closed = ?", { 1 })), 2);
        QCOMPARE(shopCount(local), 2);
    }

    void replaceOnKeyConflictOnlyWhenAsked()
    {
        TemporaryDatabase db;
        LocalDatabase& local = db.open();
        const QVariantMap first { { "key", "printer.paper_mm" }, { "value", "80" } };
        const QVariantMap second { { "key", "printer.paper_mm" }, { "value", "58" } };
        await(local.insert("device_preferences", first));
        // Without a rule, a second row with the same key is an error and the first value stays.
        // The message is general and names neither the table nor the constraint.
        const auto failure = failureOf(local.insert("device_preferences", second));
        QCOMPARE(messageOf(failure), "Une opération sur la base de données de l'appareil a échoué.");
        await(local.insert("device_preferences", second, ConflictRule::Replace));
        const SqlRows rows = await(local.rawQuery("SELECT value FROM device_preferences"));
        // One row holding 58: the replacement took the place of the old row and was not added
        // beside it.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value("value").toString(), "58");
    }

    // Asks for 40 inserts without awaiting them, then for a count, and awaits the count first. It
    // can be 40 only if the statements ran in the order of the calls and not in the order of the
    // awaits.
    void statementsRunInTheOrderAsked()
    {
        TemporaryDatabase db;
        LocalDatabase& local = db.open();
        std::vector<QCoro::Task<int>> writes;
        for (int i = 0; i < 40; ++i) {
            const QString id = QString::number(i);
            const QString name = "B" + id;
            writes.push_back(local.execute(insertShop, { id, name }));
        }
        auto count = local.rawQuery("SELECT COUNT(*) AS n FROM shops");
        QCOMPARE(await(std::move(count)).value(0).value("n").toInt(), 40);
        // The writes are awaited late on purpose; their results are still there, one row each.
        for (auto& write : writes)
            QCOMPARE(await(std::move(write)), 1);
    }

    void failingTransactionWritesNothing()
    {
        TemporaryDatabase db;
        LocalDatabase& local = db.open();
        // Both inserts succeed before the throw, so an empty table afterwards shows a rollback and
        // not a failed write.
        auto work = local.transaction([](SqlExecutor& sql) {
            sql.execute(insertShop, { "s1", "Première" });
            sql.execute(insertShop, { "s2", "Deuxième" });
            throw StateError("Le stock est insuffisant.");
        });
        const auto failure = failureOf(std::move(work));
        // The exception thrown in the callback reaches the caller with its own message, not
        // wrapped in a database error.
        QCOMPARE(messageOf(failure), "Le stock est insuffisant.");
        QCOMPARE(shopCount(local), 0);

        // A callback that returns normally commits, and its value becomes the result of the task;
        // it already sees the row it has just written.
        auto committed = local.transaction([](SqlExecutor& sql) {
            sql.execute(insertShop, { "s1", "Première" });
            return sql.rawQuery("SELECT name FROM shops").size();
        });
        QCOMPARE(await(std::move(committed)), 1);
        QCOMPARE(shopCount(local), 1);
    }

    void failingBatchWritesNothing()
    {
        TemporaryDatabase db;
        LocalDatabase& local = db.open();
        // The second statement repeats the key s1. The first, which had succeeded, must be undone,
        // and the third must leave nothing either.
        const QList<SqlStatement> statements { { insertShop, { "s1", "Première" } },
            { insertShop, { "s1", "Même clé" } }, { insertShop, { "s3", "Troisième" } } };
        const auto failure = failureOf(local.batch(statements));
        QVERIFY(failure);
        try {
            std::rethrow_exception(failure);
        } catch (const DatabaseError& error) {
            // The message is general, so SQLite's own words, naming the broken constraint, are
            // looked for in the detail.
            QVERIFY(error.detail().contains("UNIQUE"));
        } catch (...) {
            QFAIL("expected a DatabaseError");
        }
        QCOMPARE(shopCount(local), 0);
        await(local.batch({ { insertShop, { "s1", "Première" } }, { insertShop, { "s2", "Deuxième" } } }));
        QCOMPARE(shopCount(local), 2);
    }

    // Follows the counters of writes for two tables, which let a reader find out whether a table
    // may have changed since it last looked.
    void writesAreCountedPerTable()
    {
        TemporaryDatabase db;
        LocalDatabase& local = db.open();
        // Both counters are read in one run, so they describe the same moment.
        const auto counts = [&local] {
            return await(local.run([](SqlExecutor& sql) {
                return std::pair { sql.ecrituresDe("shops"), sql.ecrituresDe("held_carts") };
            }));
        };
        // These are starting values: later checks use differences and do not assume that the
        // counters begin at zero.
        const auto [shops, carts] = counts();
        await(local.batch({ { insertShop, { "s1", "Première" } }, { insertShop, { "s2", "Deuxième" } } }));
        QCOMPARE(counts(), std::pair(shops + 2, carts));
        await(local.execute("UPDATE shops SET name = 'Autre' WHERE id = 's2'"));
        QCOMPARE(counts().first, shops + 3);
        // Written then rolled back: counted, since what a reader saw may have changed meanwhile.
        QVERIFY(failureOf(local.transaction([](SqlExecutor& sql) {
            sql.execute(insertShop, { "s3", "Troisième" });
            throw StateError("Annulé.");
        })));
        // Two inserts, one update and the insert rolled back make 4.
        QCOMPARE(counts().first, shops + 4);
        // A table emptied whole still counts each row, and SQLite's own tables can still be changed.
        await(local.execute("DELETE FROM shops"));
        // The 4 before plus the two rows deleted, s1 and s2. SQLite can empty a table without
        // visiting its rows when DELETE has no condition, which is why this form has its own
        // check.
        QCOMPARE(counts(), std::pair(shops + 6, carts));
        QCOMPARE(shopCount(local), 0);
        // Creating and dropping a table write to sqlite_master, so the counting must not stand in
        // the way of those writes.
        await(local.execute("CREATE TABLE jetable (x)"));
        await(local.execute("DROP TABLE jetable"));
        QVERIFY(await(local.rawQuery("SELECT name FROM sqlite_master WHERE name = 'jetable'")).isEmpty());
    }

    // Every row, the first and the following ones, holds the values Qt's own driver gives for each kind of value,
    // whether read at once or kept as read and made into values later.
    void rowsHoldWhatTheDriverReads()
    {
        TemporaryDatabase db;
        LocalDatabase& local = db.open();
        // The last column has no declared type, so SQLite stores there what it is given: an
        // integer, NULL, then a real.
        await(local.execute("CREATE TABLE valeurs (i INTEGER, r REAL, t TEXT, b BLOB, n)"));
        // The kinds change from row to row, so they cannot be taken from the first one. The blob
        // has an explicit length because of its zero byte; -9007199254740993 is -(2^53 + 1), which
        // a double cannot hold; an empty text must stay distinct from NULL.
        await(local.batch({
            { "INSERT INTO valeurs VALUES (?, ?, ?, ?, ?)", { 7, 2.5, "Café crème 🍵", QByteArray("\x01\x00z", 3), 1 } },
            { "INSERT INTO valeurs VALUES (?, ?, ?, ?, ?)",
                { Q_INT64_C(-9007199254740993), -0.125, "", QByteArray(), QVariant() } },
            { "INSERT INTO valeurs VALUES (?, ?, ?, ?, ?)", { QVariant(), QVariant(), QVariant(), "texte", 4.75 } },
        }));
        const SqlRows rows = await(local.rawQuery("SELECT * FROM valeurs ORDER BY rowid"));
        // Kept as read, then made into values on another thread: the same values.
        const SqlRows kept = await(local.run([](SqlExecutor& sql) {
            SqlRows decoded;
            // The third callable makes the decoder, here one that returns the row as it is; the
            // last receives the results and collects them.
            forEachDecoded<SqlRow>(
                sql, "SELECT * FROM valeurs ORDER BY rowid", {}, [] { return [](const SqlRow& row) { return row; }; },
                [&decoded](SqlRow&& row) { decoded.append(std::move(row)); });
            return decoded;
        }));
        QCOMPARE(kept.size(), rows.size());
        for (qsizetype row = 0; row < rows.size(); ++row) {
            for (const QString column : { "i", "r", "t", "b", "n" }) {
                // Type and nullness are compared first, because QVariant equality converts between
                // numbers: an integer 1 equals a real 1.0.
                QCOMPARE(kept.at(row).value(column).metaType(), rows.at(row).value(column).metaType());
                QCOMPARE(kept.at(row).value(column).isNull(), rows.at(row).value(column).isNull());
                QCOMPARE(kept.at(row).value(column), rows.at(row).value(column));
            }
        }

        // A second connection, straight through Qt's driver, gives the reference. It has a name of
        // its own so as not to replace the default connection.
        QSqlDatabase direct = QSqlDatabase::addDatabase("QSQLITE", "lecture-directe");
        direct.setDatabaseName(db.path());
        QVERIFY(direct.open());
        {
            // The query lives in this block because it has to be destroyed before its connection
            // is removed.
            QSqlQuery query(direct);
            QVERIFY(query.exec("SELECT * FROM valeurs ORDER BY rowid"));
            int row = 0;
            while (query.next()) {
                QVERIFY(row < rows.size());
                for (const QString column : { "i", "r", "t", "b", "n" }) {
                    const QVariant expected = query.value(column);
                    const QVariant read = rows.at(row).value(column);
                    QCOMPARE(read.metaType(), expected.metaType());
                    QCOMPARE(read.isNull(), expected.isNull());
                    QCOMPARE(read, expected);
                }
                ++row;
            }
            // With the bound checked in the loop, this makes the two readings equally long.
            QCOMPARE(row, rows.size());
        }
        direct.close();
        // The handle also refers to the connection; emptying it first lets removeDatabase run
        // without Qt reporting a connection still in use.
        direct = QSqlDatabase();
        QSqlDatabase::removeDatabase("lecture-directe");
    }

    // Rows made into values by batches on other threads come back whole and in their order, whatever the
    // number of rows around a batch's size; a row that cannot be made into a value fails the whole reading.
    void decodedRowsComeInTheirOrder_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("failing");
        // In blocks of 512, the sizes fall just under, on and just over one block, and 3000 makes
        // five blocks and a rest of 440. A failing row of -1 means none, as the values start at 0.
        for (const int rows : { 0, 1, 511, 512, 513, 3000 })
            QTest::addRow("%d rows", rows) << rows << -1;
        QTest::newRow("a failing row in a later batch") << 3000 << 2500;
        QTest::newRow("a failing row among the last ones") << 3000 << 2999;
    }
    void decodedRowsComeInTheirOrder()
    {
        QFETCH(int, rows);
        QFETCH(int, failing);
        TemporaryDatabase db;
        LocalDatabase& local = db.open();
        auto reading = local.run([rows, failing](SqlExecutor& sql) {
            QList<int> decoded;
            // The recursive part counts from 0 while k + 1 stays under the limit: for 3 it gives
            // 0, 1, 2. Its first row is there even for a limit of 0, so the outer condition on the
            // second value is what gives an empty result.
            forEachDecoded<int>(
                sql,
                "WITH RECURSIVE n(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM n WHERE k + 1 < ?) "
                "SELECT k FROM n WHERE ? > 0",
                { rows, rows },
                [failing] {
                    // The captured number is copied into the decoder, which may run on another
                    // thread.
                    return [failing](const SqlRow& row) {
                        const int k = row.value("k").toInt();
                        // The throw happens while a row is being decoded, and has to come out
                        // through the task of the whole reading.
                        if (k == failing)
                            throw ArgumentError("Ligne illisible.");
                        return k;
                    };
                },
                [&decoded](int k) { decoded.append(k); });
            return decoded;
        });
        // The task is moved into failureOf, so this case ends here; the comparison below would
        // await it a second time.
        if (failing >= 0) {
            QVERIFY(failureOf(std::move(reading)));
            return;
        }
        // The values equal their positions, so a lost, doubled or misplaced batch changes the
        // list.
        QList<int> expected(rows);
        std::iota(expected.begin(), expected.end(), 0);
        QCOMPARE(await(std::move(reading)), expected);
    }

    // A row that fails to be read after the first ones fails the whole read, not a shorter list given as whole.
    void aRowThatFailsFailsTheRead()
    {
        TemporaryDatabase db;
        LocalDatabase& local = db.open();
        // CASE evaluates json('{') for the third row alone, and malformed JSON is an error there.
        // Rows 1 and 2 are thus read before the failure, and a reader that took it for the end of
        // the rows would return just those two.
        const auto failure = failureOf(local.rawQuery(
            "SELECT CASE WHEN column1 = 3 THEN json('{') ELSE column1 END AS v FROM (VALUES (1), (2), (3), (4))"));
        QVERIFY(failure);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, std::rethrow_exception(failure));
    }
};

QUARNET_GUILESS_TEST(TestLocalDatabase)

} // namespace tst_local_database

#include "tst_local_database.moc"
