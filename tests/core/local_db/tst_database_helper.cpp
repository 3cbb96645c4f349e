/*
 * Checks the life of the local SQLite file through DatabaseHelper: creation of the schema,
 * reopening, refusal of a damaged or unusable place, and the sharing of one opening. Most tests
 * open the base through a TemporaryDatabase, then look at the same path through SqliteFile, so
 * that what is on disk is judged apart from the helper. Tests that need an existing file write it
 * first in an inner block, which ends before the helper opens the path. Failures are captured as
 * exception pointers and judged by type, by message and by what the file still holds.
 */
#include "core/local_db/database_error.h"
#include "core/local_db/database_helper.h"
#include "core/local_db/recherche_pliee.h"
#include "file_bytes.h"
#include "platform/errors/app_errors.h"
#include "temporary_database.h"
#include "test_registry.h"
#include "test_tasks.h"
#include "valeurs_de.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace tst_database_helper {

namespace {

// The persisted format: every table's columns, as a new file must hold them.
const QMap<QString, QString> expectedColumns = {
    { "shops",
        "id organization_id name currency time_zone register_number opening_hours receipt_footer_message tax_id "
        "closed closure_reason sale_cancellation_window_days sale_return_window_days last_synced_at" },
    { "pending_operations",
        "id shop_id operation_type payload_json created_at synced_at attempt_count last_error "
        "last_attempt_at failure_class" },
    { "products",
        "id pending_sync shop_id name sale_price purchase_price currency current_stock min_stock category "
        "barcode expiry_date expiring_soon active unit_of_measure description packaging_size has_photo "
        "wholesale_price wholesale_min_quantity tracks_serial_numbers variant_axis1_label variant_axis2_label "
        "tracks_batches is_service composed free_price" },
    { "product_photos", "product_id shop_id bytes synced_at" },
    { "serial_units", "id shop_id product_id serial_number status recorded_at recorded_by_user_id sale_id sold_at" },
    { "product_variants",
        "id shop_id product_id axis1_value axis2_value sale_price has_own_price currency barcode "
        "current_stock active" },
    { "product_parts", "id shop_id product_id name sale_price quantity_per_unit barcode current_stock active" },
    { "stock_batches",
        "id shop_id product_id variant_id quantity expiry_date expired expiring_soon unit_cost currency "
        "received_at" },
    { "cash_sessions",
        "client_session_id shop_id server_id opening_float currency opened_at closed_at counted_cash "
        "closing_note" },
    { "held_carts", "id shop_id label lines_json discount_type discount_value held_at taken_back" },
    { "product_add_frequency", "shop_id product_id add_count last_added_at" },
    { "customers",
        "id pending_sync shop_id name phone credit_limit credit_limit_currency created_at balance "
        "overdue_amount balance_currency nickname secondary_phone address_landmark notes customer_type "
        "has_photo active deactivated_at tax_id" },
    { "customer_photos", "customer_id shop_id bytes synced_at" },
    { "suppliers", "client_supplier_id id shop_id name phone address notes created_at active deactivated_at" },
    { "supplier_orders",
        "client_order_id document_number id shop_id supplier_id lines_json note status created_at "
        "ordered_total ordered_total_currency ordered_total_is_partial invoiced_total "
        "invoiced_total_currency" },
    { "supplier_invoices",
        "client_invoice_id document_number id shop_id supplier_id order_id amount currency "
        "amount_paid amount_due settled cancelled due_date settled_at payments_json created_at" },
    { "entity_snapshot_cache", "cache_key payload_json synced_at" },
    { "inventory_count_progress", "shop_id category product_id system_quantity counted_quantity counted_at" },
    { "printer_settings", "id connection_type name address vendor_id product_id ip port saved_at" },
    { "device_preferences", "key value" },
};

// Written as table.index(columns) and sorted by that text. The comparison is between whole lists,
// so an index missing, added, reordered or given another direction fails the test.
const QStringList expectedIndexes = {
    "cash_sessions.idx_cash_sessions_shop(shop_id, opened_at DESC)",
    "customer_photos.idx_customer_photos_shop(shop_id)",
    "customers.idx_customers_shop(shop_id)",
    "held_carts.idx_held_carts_shop(shop_id, held_at DESC)",
    "pending_operations.idx_pending_operations_shop(shop_id, created_at)",
    "pending_operations.idx_pending_operations_unsynced(synced_at, shop_id, created_at)",
    "product_add_frequency.idx_product_add_frequency_shop(shop_id, add_count DESC)",
    "product_parts.idx_product_parts_product(product_id)",
    "product_photos.idx_product_photos_shop(shop_id)",
    "product_variants.idx_product_variants_product(product_id)",
    "product_variants.idx_product_variants_shop(shop_id)",
    "products.idx_products_shop(shop_id)",
    "serial_units.idx_serial_units_shop_product(shop_id, product_id, status)",
    "stock_batches.idx_stock_batches_product(product_id)",
    "stock_batches.idx_stock_batches_shop(shop_id)",
    "supplier_invoices.idx_supplier_invoices_shop(shop_id, created_at DESC)",
    "supplier_invoices.idx_supplier_invoices_supplier(supplier_id)",
    "supplier_orders.idx_supplier_orders_shop(shop_id, created_at DESC)",
    "supplier_orders.idx_supplier_orders_supplier(supplier_id)",
    "suppliers.idx_suppliers_shop(shop_id)",
};

QStringList columnNames(SqliteFile& file, const QString& table)
{
    return valeursDe(
        file.rows("PRAGMA table_info(" + table + ")"), [](const SqlRow& row) { return row.value("name").toString(); });
}

// Tells whether a captured failure is an E or a type derived from it, by throwing it again and
// seeing which handler takes it. The pointer must hold an exception: rethrowing a null one is
// undefined.
template <typename E> bool failsWith(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const E&) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

class TestDatabaseHelper : public QObject
{
    Q_OBJECT
private slots:
    // Opens a base in an empty folder, then compares the version, tables, columns and indexes
    // found on disk with the lists above. A change of schema has to be carried into those lists.
    void firstStartCreatesTheSchema()
    {
        TemporaryDatabase db;
        db.open();
        QVERIFY(QFile::exists(QDir(db.folder()).filePath("quarnet_local.db")));
        SqliteFile file(db.path());
        QCOMPARE(file.userVersion(), DatabaseHelper::schemaVersion);
        // The keys of a QMap come out sorted, so the tables read from the file must be in the same
        // order.
        QCOMPARE(file.tables(), QStringList(expectedColumns.keys()));
        // The names are split at each single blank, so a doubled blank in an expected list would
        // become an empty column name and fail here.
        for (auto it = expectedColumns.cbegin(); it != expectedColumns.cend(); ++it)
            QCOMPARE(columnNames(file, it.key()), it.value().split(' '));
        QCOMPARE(file.indexes(), expectedIndexes);
    }

    // Samples one column for each kind of declaration, since the column lists above hold names
    // alone. An absent default is an empty field, which leaves two blanks in a row: "INTEGER 1  0"
    // is a required integer, without default, outside the key.
    void declaredTypesKeysAndDefaults_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("expected"); // "type notnull default pk"
        QTest::newRow("text key") << "shops"
                                  << "id"
                                  << "TEXT 0  1";
        QTest::newRow("stock without default") << "products"
                                               << "current_stock"
                                               << "INTEGER 1  0";
        QTest::newRow("unit default") << "products"
                                      << "unit_of_measure"
                                      << "TEXT 1 'PIECE' 0";
        QTest::newRow("active default") << "customers"
                                        << "active"
                                        << "INTEGER 1 1 0";
        QTest::newRow("parts quantity") << "product_parts"
                                        << "quantity_per_unit"
                                        << "REAL 1 1 0";
        QTest::newRow("discount type") << "held_carts"
                                       << "discount_type"
                                       << "TEXT 1 'NONE' 0";
        QTest::newRow("photo bytes") << "customer_photos"
                                     << "bytes"
                                     << "BLOB 1  0";
        // The last number is the column's place in the primary key, counted from 1, and 0 outside
        // it. Swapping shop_id and product_id in the key would therefore show here.
        QTest::newRow("composite key 1") << "product_add_frequency"
                                         << "shop_id"
                                         << "TEXT 1  1";
        QTest::newRow("composite key 2") << "product_add_frequency"
                                         << "product_id"
                                         << "TEXT 1  2";
        QTest::newRow("count key 3") << "inventory_count_progress"
                                     << "product_id"
                                     << "TEXT 1  3";
        QTest::newRow("port") << "printer_settings"
                              << "port"
                              << "INTEGER 0  0";
        // The key of a supplier is the client's identifier; the next row checks that id is an
        // ordinary column that may be null.
        QTest::newRow("supplier key") << "suppliers"
                                      << "client_supplier_id"
                                      << "TEXT 0  1";
        QTest::newRow("supplier server id") << "suppliers"
                                            << "id"
                                            << "TEXT 0  0";
    }
    void declaredTypesKeysAndDefaults()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, expected);
        TemporaryDatabase db;
        db.open();
        SqliteFile file(db.path());
        // The caret and the trailing blank make the whole name match: "id" must not pick
        // organization_id, nor a column whose name merely begins with the same letters.
        const QStringList described = file.columns(table).filter(QRegularExpression("^" + column + " "));
        // A list of exactly one element is expected, so a missing column fails as clearly as a
        // wrong declaration.
        QCOMPARE(described, QStringList { column + ' ' + expected });
    }

    // The same serial number is accepted in two shops and refused the second time in one of them.
    void serialNumbersAreUniquePerShop()
    {
        TemporaryDatabase db;
        LocalDatabase& local = db.open();
        // Product and number are fixed while the ids differ, so the third insert can collide with
        // the first on the shop and serial number, not on the primary key.
        const QString insert = "INSERT INTO serial_units (id, shop_id, product_id, serial_number, status, recorded_at) "
                               "VALUES (?, ?, 'p', 'SN1', 'IN_STOCK', '2026-03-02T09:00:00.000')";
        await(local.execute(insert, { "a", "s1" }));
        await(local.execute(insert, { "b", "s2" }));
        QVERIFY(failsWith<DatabaseError>(failureOf(local.execute(insert, { "c", "s1" }))));
    }

    // Each row gives a stored text, what is typed and whether it must be found. The cases cover
    // letter case beyond ASCII, composed and decomposed accents, and the characters that LIKE
    // would take as wildcards.
    void searchesFoldAlikeInSqlAndInCode_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("found");
        QTest::newRow("accented capital, small letters typed") << "Émilie"
                                                               << "émilie" << true;
        QTest::newRow("small letters stored, capitals typed") << "étoile du sud"
                                                              << "ÉTOILE" << true;
        // E followed by U+0301 is two code points, while the typed é is one; they match only if
        // folding brings both to one form.
        QTest::newRow("decomposed accent stored") << u"E\u0301ric"_qs << "éric" << true;
        // Folding evens out case and composition but does not strip accents, so a plain e does not
        // find É.
        QTest::newRow("accents are kept") << "Émilie"
                                          << "emilie" << false;
        QTest::newRow("percent is literal") << "Riz"
                                            << "%" << false;
        QTest::newRow("underscore is literal") << "Riz"
                                               << "R_z" << false;
        QTest::newRow("percent found as itself") << "Savon 100% karité"
                                                 << "100%" << true;
        QTest::newRow("plain text, capitals typed") << "HUILE de Palme"
                                                    << "LE DE PALME" << true;
        QTest::newRow("plain text, accented letter typed") << "Eric"
                                                           << "É" << false;
        QTest::newRow("plain text, longer search") << "Riz"
                                                   << "Riz rouge" << false;
        // An empty search matches, so a list with nothing typed is not filtered.
        QTest::newRow("nothing typed") << "Riz"
                                       << "" << true;
    }
    // Runs the same search in code and in SQL against one expected answer; if the two drifted
    // apart, a list filtered in memory would differ from the same list filtered by the base.
    void searchesFoldAlikeInSqlAndInCode()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, found);
        TemporaryDatabase db;
        LocalDatabase& local = db.open();
        // The typed text is folded once, beforehand, as both forms expect it; the stored text is
        // handed over as it is and folded by the comparison.
        const QString folded = plierPourRecherche(typed);
        QCOMPARE(contientLaRecherche(stored, folded), found);
        // The first value bound is the stored text, for the "?" given to the function, the second
        // the folded search. The extra column checks that folding NULL gives NULL rather than an
        // empty text.
        const SqlRows rows = await(
            local.rawQuery("SELECT " + sqlContientLaRecherche("?") + " AS found, plier_recherche(NULL) IS NULL AS nul",
                { stored, folded }));
        QCOMPARE(rows.first().value("found").toBool(), found);
        QVERIFY(rows.first().value("nul").toBool());
    }

    void concurrentFirstRequestsShareOneOpening()
    {
        TemporaryDatabase db;
        LocalDatabase* first = nullptr;
        LocalDatabase* second = nullptr;
        // A lambda's captures live in the lambda object and not in the coroutine, so it is kept in
        // a named variable that outlives both tasks.
        auto request = [&db](LocalDatabase** out) -> QCoro::Task<> { *out = co_await db.helper().database(); };
        // QCoro tasks start when called, so both requests are made before either is awaited.
        // Awaiting the first before making the second would test a plain reopening instead.
        auto a = request(&first);
        auto b = request(&second);
        await(std::move(a));
        await(std::move(b));
        QVERIFY(first);
        QCOMPARE(first, second);
        // A request made after the opening also gets the same object.
        QCOMPARE(await(db.helper().database()), first);
        // A second opening would have failed on the tables the first one created.
        QCOMPARE(await(first->rawQuery("SELECT COUNT(*) AS n FROM sqlite_master WHERE type = 'table'"))
                     .value(0)
                     .value("n")
                     .toInt(),
            20);
    }

    // A file that already carries the current version must be opened without creating or altering
    // anything. Its shops table is deliberately short of columns: a creation step would fail on it
    // or add the other tables, and an upgrade step could widen it.
    void currentFileRunsNoSchemaStatement()
    {
        TemporaryDatabase db;
        {
            SqliteFile file(db.path());
            file.exec("CREATE TABLE shops (id TEXT PRIMARY KEY, name TEXT)");
            file.exec("INSERT INTO shops VALUES ('s1', 'Boutique')");
            // The queue's table as this version writes it: no step may add to it.
            file.exec("CREATE TABLE pending_operations (id TEXT PRIMARY KEY, shop_id TEXT NOT NULL, operation_type "
                      "TEXT NOT NULL, payload_json TEXT NOT NULL, created_at TEXT NOT NULL, synced_at TEXT, "
                      "attempt_count INTEGER DEFAULT 0, last_error TEXT, last_attempt_at TEXT, failure_class TEXT)");
            // The version number marks this file as current; left at 0, it would be taken for a
            // new file and the creation would run.
            file.setUserVersion(DatabaseHelper::schemaVersion);
        }
        db.open();
        SqliteFile file(db.path());
        QCOMPARE(file.tables(), (QStringList { "pending_operations", "shops" }));
        QCOMPARE(columnNames(file, "shops"), (QStringList { "id", "name" }));
        QCOMPARE(columnNames(file, "pending_operations"), expectedColumns.value("pending_operations").split(' '));
        QCOMPARE(file.userVersion(), DatabaseHelper::schemaVersion);
    }

    // A file one version ahead must remain readable and keep its unknown table and column.
    void newerFileIsOpenedUnchanged()
    {
        TemporaryDatabase db;
        {
            SqliteFile file(db.path());
            file.exec("CREATE TABLE shops (id TEXT PRIMARY KEY, name TEXT, future_column TEXT)");
            file.exec("CREATE TABLE future_table (id TEXT)");
            file.exec("INSERT INTO shops VALUES ('s1', 'Boutique', 'x')");
            file.setUserVersion(DatabaseHelper::schemaVersion + 1);
        }
        LocalDatabase& local = db.open();
        QCOMPARE(await(local.rawQuery("SELECT name FROM shops")).value(0).value("name").toString(), "Boutique");
        SqliteFile file(db.path());
        QCOMPARE(file.tables(), (QStringList { "future_table", "shops" }));
        QCOMPARE(file.columns("shops").size(), 3);
        // Kept as written, so that the newer build still recognises its own file.
        QCOMPARE(file.userVersion(), DatabaseHelper::schemaVersion + 1);
    }

    // Follows a failed creation in three stages: the file is left as it was, a second request in
    // the same process repeats the failure, and a restart succeeds once the cause is gone.
    void failedCreationLeavesTheFileAndStaysFailed()
    {
        TemporaryDatabase db;
        {
            SqliteFile file(db.path());
            // A new file (version 0) that already holds a table the creation makes: that statement fails.
            file.exec("CREATE TABLE held_carts (id TEXT PRIMARY KEY, note TEXT)");
            file.exec("INSERT INTO held_carts VALUES ('c1', 'à garder')");
        }
        // The task's failure is kept for the comparison with the second request further down.
        const auto failure = failureOf(db.helper().database());
        QVERIFY(failsWith<DatabaseError>(failure));
        QCOMPARE(messageOf(failure),
            QStringLiteral("La base de données de cet appareil n'a pas pu être préparée ; "
                           "elle est restée dans son état précédent."));
        {
            SqliteFile file(db.path());
            // One table and version 0 mean that whatever the creation had done before failing was
            // undone, and that the next start will see a new file again.
            QCOMPARE(file.tables(), QStringList { "held_carts" });
            QCOMPARE(file.userVersion(), 0);
            QCOMPARE(file.rows("SELECT note FROM held_carts").value(0).value("note").toString(), "à garder");
            // Even once the obstacle is gone, this process keeps the first outcome.
            file.exec("DROP TABLE held_carts");
        }
        // The blocking table has just been dropped, so a retry would succeed here; getting the
        // same message shows that the first outcome was kept.
        const auto again = failureOf(db.helper().database());
        QCOMPARE(messageOf(again), messageOf(failure));
        db.restart();
        // Still no table after the second request and the restart, so neither of them created
        // anything; the opening that follows does.
        QCOMPARE(SqliteFile(db.path()).tables().size(), 0);
        db.open();
        QCOMPARE(SqliteFile(db.path()).tables().size(), 20);
    }

    // Two kinds of damage: a file that is no database from its first byte, and one that begins
    // like a database but holds nonsense after that.
    void corruptFileIsReportedNotOverwritten_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("text file") << QByteArray("Ceci n'est pas une base de données.\n").repeated(200);
        // The constructor stops at the end of the C string, so the zero byte that closes SQLite's
        // 16-byte signature is appended by hand. With 4080 bytes of 0xff, the content reaches 16 +
        // 4080 = 4096 bytes.
        QByteArray header("SQLite format 3");
        header.append('\0');
        QTest::newRow("damaged header") << header + QByteArray(4080, '\xff');
    }
    void corruptFileIsReportedNotOverwritten()
    {
        QFETCH(QByteArray, content);
        TemporaryDatabase db;
        {
            QFile file(db.path());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        // The bytes were written when the QFile went out of scope, so the helper meets the
        // complete content.
        const auto failure = failureOf(db.helper().database());
        QVERIFY(failsWith<DatabaseError>(failure));
        QCOMPARE(messageOf(failure),
            QStringLiteral("Le fichier de données de cet appareil est endommagé ou n'est pas "
                           "une base de données ; il a été laissé tel quel."));
        // Compared byte for byte: recreating the base or writing a new header would lose data that
        // might still be recovered.
        QCOMPARE(fileBytes(db.path()), content);
    }

    // Checks the default place of the file, then that a given folder is created with its parents
    // when the base is opened.
    void fileLivesInTheApplicationSupportFolder()
    {
        // Test mode moves Qt's standard locations to separate folders, which keeps the path apart
        // from the data of a real installation.
        QStandardPaths::setTestModeEnabled(true);
        DatabaseHelper helper;
        // The path is resolved without opening the base, so this half of the test creates no
        // database in that location.
        QCOMPARE(await(helper.resolveDatabasePath()),
            QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath("quarnet_local.db"));

        QTemporaryDir dir;
        // Neither a nor b exists yet in the new temporary folder.
        DatabaseHelper nested(dir.filePath("a/b"));
        await(nested.database());
        QVERIFY(QFile::exists(dir.filePath("a/b/quarnet_local.db")));
    }

    // An ordinary file stands where a parent folder is needed, so the folder cannot be made. The
    // expected type is StateError and not DatabaseError: the failure comes before there is a base
    // to open.
    void unusableFolderFailsTheOpening()
    {
        QTemporaryDir dir;
        QFile blocker(dir.filePath("occupied"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        DatabaseHelper helper(dir.filePath("occupied/inside"));
        const auto failure = failureOf(helper.database());
        QVERIFY(failsWith<StateError>(failure));
        QCOMPARE(messageOf(failure), "Le dossier de données de l'application est introuvable sur cet appareil.");
    }

    // The fixture's helper is what instance() returns during the fixture's life, so code that goes
    // through the shared helper reaches the temporary file.
    void fixtureIsTheSharedHelperWhileItLives()
    {
        QStandardPaths::setTestModeEnabled(true);
        {
            TemporaryDatabase db;
            // The addresses are compared, since two helpers could give the same path without being
            // one object.
            QCOMPARE(&DatabaseHelper::instance(), &db.helper());
            QCOMPARE(await(DatabaseHelper::instance().resolveDatabasePath()), db.path());
        }
        // Once the block ends, instance() must be back on the default path; otherwise a later test
        // in the same process could reach a folder that is gone.
        QCOMPARE(await(DatabaseHelper::instance().resolveDatabasePath()),
            QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath("quarnet_local.db"));
    }
};

QUARNET_GUILESS_TEST(TestDatabaseHelper)

} // namespace tst_database_helper

#include "tst_database_helper.moc"
