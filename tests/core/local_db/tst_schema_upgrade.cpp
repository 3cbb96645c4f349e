/*
 * Checks that a local SQLite file left by an earlier schema version reaches the current schema
 * with its rows intact. Old files are derived rather than stored: buildFileAt takes the current
 * table definitions, strips what the maps date later than the wanted version, inserts sample rows
 * and stamps the version. Opening the file through TemporaryDatabase then runs the upgrade, and
 * compareWithFresh sets the result against a database created from nothing. Other tests alter such
 * a file between those two steps, to cover leftovers of an interrupted attempt, columns already
 * present, a missing table and a failing step.
 */
#include "core/local_db/database_error.h"
#include "core/local_db/database_helper.h"
#include "core/local_db/local_schema.h"
#include "temporary_database.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QTest>

namespace tst_schema_upgrade {

namespace {

// The history of the file, independent of the ladder: the version at which each table appeared…
const QMap<QString, int> tableIntroducedAt = {
    { "shops", 1 },
    { "pending_operations", 1 },
    { "products", 2 },
    { "customers", 4 },
    { "suppliers", 6 },
    { "entity_snapshot_cache", 9 },
    { "product_photos", 11 },
    { "serial_units", 13 },
    { "customer_photos", 15 },
    { "product_variants", 18 },
    { "product_parts", 18 },
    { "stock_batches", 19 },
    { "cash_sessions", 20 },
    { "held_carts", 21 },
    { "product_add_frequency", 22 },
    { "supplier_orders", 25 },
    { "supplier_invoices", 26 },
    { "inventory_count_progress", 27 },
    { "printer_settings", 29 },
    { "device_preferences", 36 },
};

// …and the version at which each later column appeared in a table that already existed.
int columnIntroducedAt(const QString& table, const QString& column)
{
    // Lists the columns that came after their table. products.has_photo carries 11, for example,
    // so a version 10 file is built without it and a version 11 file with it. A column newly added
    // to an existing table needs an entry here, otherwise the older files already contain it
    // before its step runs.
    static const QMap<QString, QMap<QString, int>> added = {
        { "products",
            { { "purchase_price", 3 }, { "min_stock", 3 }, { "category", 3 }, { "barcode", 3 }, { "expiry_date", 3 },
                { "expiring_soon", 3 }, { "active", 3 }, { "unit_of_measure", 5 }, { "description", 5 },
                { "packaging_size", 7 }, { "has_photo", 11 }, { "wholesale_price", 12 },
                { "wholesale_min_quantity", 12 }, { "tracks_serial_numbers", 13 }, { "variant_axis1_label", 18 },
                { "variant_axis2_label", 18 }, { "tracks_batches", 19 }, { "is_service", 31 }, { "pending_sync", 33 },
                { "composed", 34 }, { "free_price", 39 } } },
        { "shops",
            { { "register_number", 8 }, { "opening_hours", 8 }, { "receipt_footer_message", 28 }, { "tax_id", 30 },
                { "closed", 32 }, { "closure_reason", 32 }, { "sale_cancellation_window_days", 35 },
                { "sale_return_window_days", 35 } } },
        { "pending_operations", { { "last_attempt_at", 10 }, { "failure_class", 38 } } },
        { "customers",
            { { "balance", 14 }, { "overdue_amount", 14 }, { "balance_currency", 14 }, { "nickname", 15 },
                { "secondary_phone", 15 }, { "address_landmark", 15 }, { "notes", 15 }, { "customer_type", 15 },
                { "has_photo", 15 }, { "active", 16 }, { "deactivated_at", 17 }, { "pending_sync", 33 },
                { "tax_id", 40 } } },
        { "supplier_orders", { { "document_number", 37 } } },
        { "held_carts", { { "taken_back", 42 } } },
        { "supplier_invoices", { { "document_number", 37 } } },
    };
    // An unlisted table or column yields 0, which is below every version built here, so the column
    // counts as present from the table's start.
    return added.value(table).value(column, 0);
}

// …and the indexes a table had before a later version redefined them.
QList<IndexDefinition> indexesAt(const TableDefinition& table, int version)
{
    // Before 41 the unsynced index covered synced_at alone. LocalSchema holds the present
    // definition, so the older one is spelled out to give the upgrade something to replace.
    if (table.name == "pending_operations" && version < 41)
        return { { "idx_pending_operations_shop", "shop_id" }, { "idx_pending_operations_unsynced", "synced_at" } };
    return table.indexes;
}

// Suppliers before the re-key of version 24: keyed by the server's id.
TableDefinition oldSuppliers(int version)
{
    // Written out by hand because the present definition has another primary key, and dropping
    // columns from it could not give this layout back.
    TableDefinition table;
    table.name = "suppliers";
    table.columns = { { "id", "TEXT PRIMARY KEY" }, { "shop_id", "TEXT NOT NULL" }, { "name", "TEXT NOT NULL" },
        { "phone", "TEXT NOT NULL" }, { "address", "TEXT" }, { "notes", "TEXT" }, { "created_at", "TEXT NOT NULL" } };
    // Versions 6 to 22 lack both columns; 23 is the one version that has them together with the
    // old key.
    if (version >= 23)
        table.columns += { { "active", "INTEGER NOT NULL DEFAULT 1" }, { "deactivated_at", "TEXT" } };
    table.indexes = { { "idx_suppliers_shop", "shop_id" } };
    return table;
}

// A file as a build of `version` left it, with a few rows.
void buildFileAt(const QString& path, int version)
{
    SqliteFile file(path);
    for (const TableDefinition& current : LocalSchema::tables()) {
        // A table missing from the map gives 0 and is built at every version, so a new table needs
        // its entry there for the older files to be faithful.
        if (tableIntroducedAt.value(current.name) > version)
            continue;
        TableDefinition table = current;
        // Below 24 the suppliers definition is swapped whole, columns and index together, instead
        // of being filtered.
        if (table.name == "suppliers" && version < 24) {
            table = oldSuppliers(version);
        } else {
            // At version 15, customers keeps balance (14) and nickname (15) and loses active (16),
            // deactivated_at (17), pending_sync (33) and tax_id (40). Columns that stay keep
            // today's declaration.
            table.columns.removeIf(
                [&](const ColumnDefinition& column) { return columnIntroducedAt(table.name, column.name) > version; });
            table.indexes = indexesAt(table, version);
        }
        file.exec(LocalSchema::createTableStatement(table));
        for (const IndexDefinition& index : table.indexes)
            file.exec(LocalSchema::createIndexStatement(table.name, index));
    }
    // The inserts for shops, operations, products and customers name only columns that the map
    // does not date later than their table, so one statement fits every version that has the
    // table. Other columns are left to their defaults.
    file.exec("INSERT INTO shops (id, organization_id, name, currency, time_zone) VALUES ('s1', 'o1', 'Boutique "
              "Awa', 'XOF', 'Africa/Dakar')");
    file.exec("INSERT INTO pending_operations (id, shop_id, operation_type, payload_json, created_at, attempt_count) "
              "VALUES ('op1', 's1', 'SALE_CREATED', '{\"total\":1500}', '2026-03-01T10:00:00.000', 2)");
    if (version >= 2)
        file.exec("INSERT INTO products (id, shop_id, name, sale_price, currency, current_stock) VALUES ('p1', 's1', "
                  "'Savon', 250, 'XOF', 12)");
    if (version >= 4)
        file.exec("INSERT INTO customers (id, shop_id, name, phone, created_at) VALUES ('c1', 's1', 'Fatou', "
                  "'770000000', '2026-01-01T08:00:00.000')");
    if (version >= 6) {
        for (const QString& id : { QString("f1"), QString("f2") }) {
            const QString name = "Grossiste " + id;
            // The key column differs on either side of 24. From 24 on, client_supplier_id and id
            // receive the same value, f1 or f2, which lets the test expect one result whichever
            // layout the file started with.
            file.exec(version < 24 ? "INSERT INTO suppliers (id, shop_id, name, phone, address, notes, created_at) "
                                     "VALUES (?, 's1', ?, '33000', 'Marché', 'n', '2026-01-02T08:00:00.000')"
                                   : "INSERT INTO suppliers (client_supplier_id, id, shop_id, name, phone, address, "
                                     "notes, created_at) VALUES (?, ?, 's1', ?, '33000', 'Marché', 'n', "
                                     "'2026-01-02T08:00:00.000')",
                version < 24 ? QVariantList { id, name } : QVariantList { id, id, name });
        }
    }
    // SQLite starts a new file at user_version 0, so this stamp is what presents the file as one
    // of the wanted version.
    file.setUserVersion(version);
}

// What two files are compared by. An index entry is text that includes the table and the indexed
// columns, so an index redefined under the same name still shows up as a difference.
struct SchemaShape
{
    QStringList tables;
    QMap<QString, QStringList> columns;
    QStringList indexes;
};

SchemaShape shapeOf(const QString& path)
{
    SqliteFile file(path);
    SchemaShape shape;
    shape.tables = file.tables();
    for (const QString& table : shape.tables)
        shape.columns.insert(table, file.columns(table));
    shape.indexes = file.indexes();
    return shape;
}

// Built on the first call and shared by later ones, since the reference is the same for each
// version. The database lives only inside the lambda; what stays is the shape read from it.
const SchemaShape& freshShape()
{
    static const SchemaShape shape = [] {
        TemporaryDatabase db;
        db.open();
        return shapeOf(db.path());
    }();
    return shape;
}

void compareWithFresh(const QString& path)
{
    const SchemaShape upgraded = shapeOf(path);
    const SchemaShape& fresh = freshShape();
    // Tables go first: once the two lists are equal, looping over the fresh tables covers the
    // upgraded ones too. By default a failed QCOMPARE returns from this function alone, so the
    // calling test is marked as failed but goes on with its own checks.
    QCOMPARE(upgraded.tables, fresh.tables);
    for (const QString& table : fresh.tables)
        QCOMPARE(upgraded.columns.value(table), fresh.columns.value(table));
    QCOMPARE(upgraded.indexes, fresh.indexes);
}

} // namespace

class TestSchemaUpgrade : public QObject
{
    Q_OBJECT
private slots:
    void everyOlderVersionReachesTheCurrentSchema_data()
    {
        QTest::addColumn<int>("version");
        // The loop stops short of schemaVersion, because a file already there has no step left to
        // run.
        for (int version = 1; version < DatabaseHelper::schemaVersion; ++version)
            QTest::addRow("version %d", version) << version;
    }
    void everyOlderVersionReachesTheCurrentSchema()
    {
        QFETCH(int, version);
        TemporaryDatabase db;
        // The old file has to be in place before open(), which runs the upgrade; with no file
        // there, a new database would be created instead.
        buildFileAt(db.path(), version);
        db.open();
        compareWithFresh(db.path());

        SqliteFile file(db.path());
        QCOMPARE(file.userVersion(), DatabaseHelper::schemaVersion);
        const SqlRow shop = file.rows("SELECT * FROM shops").value(0);
        QCOMPARE(shop.value("name").toString(), "Boutique Awa");
        // The inserted shop names neither closed nor sale_return_window_days, so 0 must come from
        // the defaults, also in files older than 32 and 35 that gain these columns during the
        // upgrade.
        QCOMPARE(shop.value("closed").toInt(), 0);
        QCOMPARE(shop.value("sale_return_window_days").toInt(), 0);
        const SqlRow operation = file.rows("SELECT * FROM pending_operations").value(0);
        QCOMPARE(operation.value("payload_json").toString(), "{\"total\":1500}");
        QCOMPARE(operation.value("attempt_count").toInt(), 2);
        // failure_class arrives at 38 without a default, so an operation queued earlier keeps null
        // rather than a made-up class.
        QVERIFY(operation.value("failure_class").isNull());
        if (version >= 2) {
            const SqlRow product = file.rows("SELECT * FROM products").value(0);
            QCOMPARE(product.value("current_stock").toInt(), 12);
            QCOMPARE(product.value("pending_sync").toInt(), 0);
            // Products from before version 5 have no unit; the upgrade has to give them PIECE.
            QCOMPARE(product.value("unit_of_measure").toString(), "PIECE");
            QCOMPARE(product.value("active").toInt(), 1);
        }
        if (version >= 4)
            QCOMPARE(file.rows("SELECT active FROM customers").value(0).value("active").toInt(), 1);
        if (version >= 6) {
            // Suppliers: each row once, re-keyed on the device's key with the server's id beside it.
            const SqlRows suppliers = file.rows("SELECT * FROM suppliers ORDER BY client_supplier_id");
            QCOMPARE(suppliers.size(), 2);
            // A version 6 file starts with id as its key and no active column, a version 24 file
            // with client_supplier_id and active already there; both must end in the same rows.
            for (int i = 0; i < 2; ++i) {
                const QString id = i == 0 ? "f1" : "f2";
                QCOMPARE(suppliers.at(i).value("client_supplier_id").toString(), id);
                QCOMPARE(suppliers.at(i).value("id").toString(), id);
                QCOMPARE(suppliers.at(i).value("name").toString(), "Grossiste " + id);
                QCOMPARE(suppliers.at(i).value("address").toString(), "Marché");
                QCOMPARE(suppliers.at(i).value("active").toInt(), 1);
            }
        }
        QVERIFY(!file.tables().contains("suppliers_pre_s6"));
    }

    // Covers a re-key that was interrupted: when suppliers_pre_s6 exists, its rows are the ones to
    // keep, and what stands in suppliers is discarded.
    void leftoverSupplierCopyIsTheSource()
    {
        TemporaryDatabase db;
        buildFileAt(db.path(), 23);
        {
            // The inner block ends this handle's life before the helper opens the file.
            SqliteFile file(db.path());
            // An earlier attempt renamed the table and left a half-built one beside it.
            file.exec("ALTER TABLE suppliers RENAME TO suppliers_pre_s6");
            // SQLite leaves idx_suppliers_shop attached to the renamed table, so this half-built
            // one has no index, yet the upgraded file must still match the fresh indexes.
            file.exec(LocalSchema::createTableStatement(oldSuppliers(23)));
            file.exec("INSERT INTO suppliers (id, shop_id, name, phone, created_at) VALUES ('stray', 's1', 'x', 'y', "
                      "'2026-01-01T00:00:00.000')");
        }
        db.open();
        compareWithFresh(db.path());
        SqliteFile file(db.path());
        QStringList keys;
        for (const SqlRow& row : file.rows("SELECT client_supplier_id FROM suppliers ORDER BY 1"))
            keys.append(row.value("client_supplier_id").toString());
        // stray was in the half-built table alone; seeing it here would mean that rows were taken
        // from the wrong table.
        QCOMPARE(keys, (QStringList { "f1", "f2" }));
    }

    void probedStepsToleratePresentColumns()
    {
        TemporaryDatabase db;
        buildFileAt(db.path(), 20);
        {
            SqliteFile file(db.path());
            file.exec("ALTER TABLE products ADD COLUMN pending_sync INTEGER NOT NULL DEFAULT 0");
            // The column defaults to 0, so a 1 that survives shows that the step for version 33
            // kept the existing column instead of adding it anew.
            file.exec("UPDATE products SET pending_sync = 1");
        }
        db.open();
        compareWithFresh(db.path());
        QCOMPARE(
            SqliteFile(db.path()).rows("SELECT pending_sync FROM products").value(0).value("pending_sync").toInt(), 1);
    }

    void missingProductPartsArriveAtStep34()
    {
        TemporaryDatabase db;
        // Version 30 is already past 18, where product_parts first appears, so a later step has to
        // restore the table.
        buildFileAt(db.path(), 30);
        {
            SqliteFile file(db.path());
            file.exec("DROP TABLE product_parts");
        }
        db.open();
        compareWithFresh(db.path());
    }

    void latestOlderVersionRunsOnlyTheLastStep()
    {
        TemporaryDatabase db;
        // A file at 40 is past step 34, so the dropped table must stay missing. That shows the
        // upgrade starts after the stored version instead of replaying earlier steps.
        buildFileAt(db.path(), 40);
        {
            SqliteFile file(db.path());
            file.exec("DROP TABLE product_parts"); // step 34 would bring it back
        }
        db.open();
        SqliteFile file(db.path());
        QVERIFY(!file.tables().contains("product_parts"));
        // The file was built with this index on synced_at alone; the three columns show that the
        // step for 41 did run.
        QVERIFY(file.indexes().contains(
            "pending_operations.idx_pending_operations_unsynced(synced_at, shop_id, created_at)"));
        QCOMPARE(file.userVersion(), DatabaseHelper::schemaVersion);
    }

    void failingStepLeavesTheOldFile()
    {
        TemporaryDatabase db;
        buildFileAt(db.path(), 10);
        {
            SqliteFile file(db.path());
            // Step 11 adds this column: already there, the statement fails.
            file.exec("ALTER TABLE products ADD COLUMN has_photo INTEGER NOT NULL DEFAULT 0");
        }
        // Taken after the extra column is added, so the comparison is with the file exactly as the
        // helper finds it.
        const SchemaShape before = shapeOf(db.path());
        // The upgrade runs when the database is asked for, so its failure surfaces from this call.
        const auto failure = failureOf(db.helper().database());
        QCOMPARE(messageOf(failure),
            QStringLiteral("La base de données de cet appareil n'a pas pu être préparée ; "
                           "elle est restée dans son état précédent."));
        const SchemaShape after = shapeOf(db.path());
        QCOMPARE(after.tables, before.tables);
        QCOMPARE(after.columns, before.columns);
        QCOMPARE(after.indexes, before.indexes);
        SqliteFile file(db.path());
        // Had the version moved despite the failure, the file would claim steps it never
        // completed.
        QCOMPARE(file.userVersion(), 10);
        QCOMPARE(file.rows("SELECT id FROM suppliers ORDER BY id").size(), 2);
        QCOMPARE(file.rows("SELECT name FROM shops").value(0).value("name").toString(), "Boutique Awa");
    }
};

QUARNET_GUILESS_TEST(TestSchemaUpgrade)

} // namespace tst_schema_upgrade

#include "tst_schema_upgrade.moc"
