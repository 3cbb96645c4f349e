/*
 * Brings a database file up to the current schema through a ladder of version tests. A step runs
 * for files older than the number it tests, so a file at version 20 starts with the step for 21
 * and takes the rest in order. Tables and columns come from LocalSchema's current definitions, so
 * a table created on the way already has the columns that later steps add. Those steps check a
 * flag for a new table or the file itself, because SQLite refuses a column that exists. Errors
 * rise to the caller, and the new version number is not recorded here.
 */
#include "core/local_db/schema_upgrade.h"

#include "core/local_db/local_schema.h"
#include "core/local_db/sql_executor.h"

namespace {

// Reads one character per byte, so the literals given here must stay plain ASCII: an accented
// letter in a UTF-8 source would become two characters.
QString s(const char* text)
{
    return QString::fromLatin1(text);
}

// Columns are tested and added one at a time, so a table that has some of them receives just the
// rest. A missing table is passed over, where ALTER TABLE would fail.
void addColumnsWhenMissing(SqlExecutor& db, const QString& table, const QStringList& columns)
{
    if (!SchemaUpgrade::tableExists(db, table))
        return;
    for (const QString& column : columns) {
        if (!SchemaUpgrade::columnExists(db, table, column))
            LocalSchema::addColumns(db, table, { column });
    }
}

} // namespace

bool SchemaUpgrade::tableExists(SqlExecutor& db, const QString& table)
{
    return !db.rawQuery(s("SELECT name FROM sqlite_master WHERE type='table' AND name = ?"), { table }).isEmpty();
}

// A table that does not exist yields no rows from table_info, so the answer is false rather than
// an error.
bool SchemaUpgrade::columnExists(SqlExecutor& db, const QString& table, const QString& column)
{
    // PRAGMA takes no bound value: the name is checked as a plain identifier first.
    const SqlRows rows = db.rawQuery(s("PRAGMA table_info(") + SqlExecutor::identifier(table) + QLatin1Char(')'));
    for (const SqlRow& row : rows) {
        if (row.value(s("name")).toString() == column)
            return true;
    }
    return false;
}

// Existing suppliers take their old id as both keys: a row with id 'a7' ends with
// client_supplier_id 'a7' and id 'a7'. The old table must already hold active and deactivated_at,
// since the copy names them.
void SchemaUpgrade::rekeySuppliersTableToClientSupplierId(SqlExecutor& db)
{
    bool hasSuppliers = false;
    bool hasCopy = false;
    const SqlRows found = db.rawQuery(
        s("SELECT name FROM sqlite_master WHERE type='table' AND name IN ('suppliers', 'suppliers_pre_s6')"));
    for (const SqlRow& row : found) {
        const QString name = row.value(s("name")).toString();
        hasSuppliers |= name == QLatin1String("suppliers");
        hasCopy |= name == QLatin1String("suppliers_pre_s6");
    }
    if (hasCopy) {
        // A copy left by an earlier attempt holds the rows; the table beside it is rebuilt from it.
        if (hasSuppliers)
            db.execute(s("DROP TABLE suppliers"));
    } else {
        db.execute(s("ALTER TABLE suppliers RENAME TO suppliers_pre_s6"));
    }
    // An index follows its table through a rename and keeps its own name, which must be free
    // before the new table's index is created.
    db.execute(s("DROP INDEX IF EXISTS idx_suppliers_shop"));
    LocalSchema::createTable(db, s("suppliers"));
    db.execute(s("INSERT INTO suppliers (client_supplier_id, id, shop_id, name, phone, address, notes, created_at, "
                 "active, deactivated_at) SELECT id, id, shop_id, name, phone, address, notes, created_at, active, "
                 "deactivated_at FROM suppliers_pre_s6"));
    // Dropped only once its rows are in the new table; left behind, it would be taken for an
    // earlier attempt's copy on a next call.
    db.execute(s("DROP TABLE suppliers_pre_s6"));
}

void SchemaUpgrade::upgradeSchema(SqlExecutor& db, int v)
{
    // Tables that the ladder itself creates arrive whole: the later column additions skip them.
    const bool productsNew = v < 2;
    // With v = 3, customers is created below with its current columns, so the additions for 14 to
    // 17 skip it, while products, already in the file, still receives its own.
    const bool customersNew = v < 4;
    const bool suppliersNew = v < 6;
    const QString products = s("products");
    const QString customers = s("customers");
    const QString suppliers = s("suppliers");
    const QString shops = s("shops");

    if (v < 2)
        LocalSchema::createTable(db, products);
    else if (v < 3)
        LocalSchema::addColumns(db, products,
            { s("purchase_price"), s("min_stock"), s("category"), s("barcode"), s("expiry_date"), s("expiring_soon"),
                s("active") });
    if (v < 4)
        LocalSchema::createTable(db, customers);
    if (v < 5 && !productsNew)
        LocalSchema::addColumns(db, products, { s("unit_of_measure"), s("description") });
    if (v < 6)
        LocalSchema::createTable(db, suppliers);
    if (v < 7 && !productsNew)
        LocalSchema::addColumns(db, products, { s("packaging_size") });
    if (v < 8)
        LocalSchema::addColumns(db, shops, { s("register_number"), s("opening_hours") });
    if (v < 9)
        LocalSchema::createTable(db, s("entity_snapshot_cache"));
    if (v < 10)
        LocalSchema::addColumns(db, s("pending_operations"), { s("last_attempt_at") });
    if (v < 11) {
        if (!productsNew)
            LocalSchema::addColumns(db, products, { s("has_photo") });
        LocalSchema::createTable(db, s("product_photos"));
    }
    if (v < 12 && !productsNew)
        LocalSchema::addColumns(db, products, { s("wholesale_price"), s("wholesale_min_quantity") });
    if (v < 13) {
        if (!productsNew)
            LocalSchema::addColumns(db, products, { s("tracks_serial_numbers") });
        LocalSchema::createTable(db, s("serial_units"));
    }
    if (v < 14 && !customersNew)
        LocalSchema::addColumns(db, customers, { s("balance"), s("overdue_amount"), s("balance_currency") });
    if (v < 15) {
        LocalSchema::createTable(db, s("customer_photos"));
        if (!customersNew)
            LocalSchema::addColumns(db, customers,
                { s("nickname"), s("secondary_phone"), s("address_landmark"), s("notes"), s("customer_type"),
                    s("has_photo") });
    }
    if (v < 16 && !customersNew)
        LocalSchema::addColumns(db, customers, { s("active") });
    if (v < 17 && !customersNew)
        LocalSchema::addColumns(db, customers, { s("deactivated_at") });
    if (v < 18) {
        LocalSchema::createTable(db, s("product_variants"));
        if (!productsNew)
            LocalSchema::addColumns(db, products, { s("variant_axis1_label"), s("variant_axis2_label") });
    }
    if (v < 19) {
        LocalSchema::createTable(db, s("stock_batches"));
        if (!productsNew)
            LocalSchema::addColumns(db, products, { s("tracks_batches") });
    }
    if (v < 20)
        LocalSchema::createTable(db, s("cash_sessions"));
    if (v < 21)
        LocalSchema::createTable(db, s("held_carts"));
    if (v < 22)
        LocalSchema::createTable(db, s("product_add_frequency"));
    // Must come before the rekeying below, which reads both columns from the old table.
    if (v < 23 && !suppliersNew)
        LocalSchema::addColumns(db, suppliers, { s("active"), s("deactivated_at") });
    if (v < 24 && !suppliersNew)
        rekeySuppliersTableToClientSupplierId(db);
    if (v < 25)
        LocalSchema::createTable(db, s("supplier_orders"));
    if (v < 26)
        LocalSchema::createTable(db, s("supplier_invoices"));
    if (v < 27)
        LocalSchema::createTable(db, s("inventory_count_progress"));
    if (v < 28)
        LocalSchema::addColumns(db, shops, { s("receipt_footer_message") });
    if (v < 29)
        LocalSchema::createTable(db, s("printer_settings"));
    if (v < 30)
        LocalSchema::addColumns(db, shops, { s("tax_id") });
    if (v < 31 && !productsNew && tableExists(db, products))
        LocalSchema::addColumns(db, products, { s("is_service") });
    if (v < 32 && tableExists(db, shops))
        LocalSchema::addColumns(db, shops, { s("closed"), s("closure_reason") });
    // The file is asked here instead of the flags: a table created earlier in this same run
    // already holds the column, one from an older file may not.
    if (v < 33) {
        addColumnsWhenMissing(db, products, { s("pending_sync") });
        addColumnsWhenMissing(db, customers, { s("pending_sync") });
    }
    if (v < 34) {
        addColumnsWhenMissing(db, products, { s("composed") });
        const TableDefinition& parts = LocalSchema::table(s("product_parts"));
        // A file that went through the step for 18 in this run already has this table, made along
        // with product_variants, hence IF NOT EXISTS.
        db.execute(LocalSchema::createTableStatement(parts, true));
        db.execute(LocalSchema::createIndexStatement(parts.name, parts.indexes.at(0), true));
    }
    if (v < 35)
        addColumnsWhenMissing(db, shops, { s("sale_cancellation_window_days"), s("sale_return_window_days") });
    if (v < 36)
        LocalSchema::createTable(db, s("device_preferences"));
    if (v < 37) {
        addColumnsWhenMissing(db, s("supplier_orders"), { s("document_number") });
        addColumnsWhenMissing(db, s("supplier_invoices"), { s("document_number") });
    }
    if (v < 38)
        addColumnsWhenMissing(db, s("pending_operations"), { s("failure_class") });
    if (v < 39)
        addColumnsWhenMissing(db, products, { s("free_price") });
    if (v < 40)
        addColumnsWhenMissing(db, customers, { s("tax_id") });
    if (v < 41) {
        const TableDefinition& queue = LocalSchema::table(s("pending_operations"));
        // SQLite cannot alter an index, so each one is dropped and made again from its present
        // definition; the drop also lets the plain CREATE INDEX succeed when the name was taken.
        for (const IndexDefinition& index : queue.indexes) {
            db.execute(s("DROP INDEX IF EXISTS ") + index.name);
            db.execute(LocalSchema::createIndexStatement(queue.name, index));
        }
    }
    if (v < 42)
        addColumnsWhenMissing(db, s("held_carts"), { s("taken_back") });
}
