/*
 * Describes the local tables as data and turns that data into SQL. buildTables lists them,
 * tables() builds the list once and shares it, and the statement builders render a definition as
 * text. createSchema uses this to create the whole schema, and addColumns to extend a table that
 * exists, so a column's type is written in one place. Names and definitions are joined into the
 * SQL as they stand, so they must be fixed text from the program. Looking up an unknown table or
 * column throws std::logic_error.
 */
#include "core/local_db/local_schema.h"

#include "core/local_db/sql_executor.h"

#include <stdexcept>

namespace {

// These strings are initialized at program start, so tables() must not be called first from a
// static initializer in another source file: they might still be empty and the list is built only
// once.
const QString text = QStringLiteral("TEXT");
const QString textKey = QStringLiteral("TEXT PRIMARY KEY");
const QString textNotNull = QStringLiteral("TEXT NOT NULL");
const QString real = QStringLiteral("REAL");
const QString realNotNull = QStringLiteral("REAL NOT NULL");
// The default matters to addColumns: a NOT NULL column added to a table with rows needs a value
// for them. The forms ending in NOT NULL alone have none.
const QString realZero = QStringLiteral("REAL NOT NULL DEFAULT 0");
const QString integer = QStringLiteral("INTEGER");
const QString intZero = QStringLiteral("INTEGER NOT NULL DEFAULT 0");
const QString intOne = QStringLiteral("INTEGER NOT NULL DEFAULT 1");
const QString blobNotNull = QStringLiteral("BLOB NOT NULL");

// The definition is all that follows the name, so col("active", intOne) is rendered as "active
// INTEGER NOT NULL DEFAULT 1".
ColumnDefinition col(const char* name, const QString& definition)
{
    return { QString::fromLatin1(name), definition };
}

// The columns text goes between the parentheses unchanged, so it may list several columns and sort
// orders, as in "shop_id, opened_at DESC".
IndexDefinition idx(const char* name, const char* columns)
{
    return { QString::fromLatin1(name), QString::fromLatin1(columns) };
}

// The constraints are table-level SQL placed after the columns, needed for a key or uniqueness
// over several columns.
TableDefinition tableDef(QString name, QList<ColumnDefinition> columns, QString constraints = QString(),
    QList<IndexDefinition> indexes = {}, bool createOnlyWhenMissing = false)
{
    TableDefinition table;
    table.name = std::move(name);
    table.columns = std::move(columns);
    table.constraints = std::move(constraints);
    table.indexes = std::move(indexes);
    table.createOnlyWhenMissing = createOnlyWhenMissing;
    return table;
}

QList<TableDefinition> buildTables()
{
    QList<TableDefinition> tables;
    // An insert needs only id, organization_id, name, currency and time_zone; the other columns
    // accept null or fall back to 0.
    tables.append(tableDef(QStringLiteral("shops"),
        { col("id", textKey), col("organization_id", textNotNull), col("name", textNotNull),
            col("currency", textNotNull), col("time_zone", textNotNull), col("register_number", text),
            col("opening_hours", text), col("receipt_footer_message", text), col("tax_id", text),
            col("closed", intZero), col("closure_reason", text), col("sale_cancellation_window_days", intZero),
            col("sale_return_window_days", intZero), col("last_synced_at", text) }));
    // A null synced_at marks an operation not yet sent. As the first column of the second index it
    // groups those rows, then sorts them by shop and creation time.
    tables.append(tableDef(QStringLiteral("pending_operations"),
        { col("id", textKey), col("shop_id", textNotNull), col("operation_type", textNotNull),
            col("payload_json", textNotNull), col("created_at", textNotNull), col("synced_at", text),
            col("attempt_count", intZero), col("last_error", text), col("last_attempt_at", text),
            col("failure_class", text) },
        QString(),
        // The shop's operations by date (recent movements), and the unsent ones of a shop in queue order: the
        // stock screens read these beside tens of thousands of sent rows.
        { idx("idx_pending_operations_shop", "shop_id, created_at"),
            idx("idx_pending_operations_unsynced", "synced_at, shop_id, created_at") }));
    // Unlike in product_variants and product_parts, current_stock has no default here, so an
    // insert that omits it fails instead of recording 0.
    tables.append(tableDef(QStringLiteral("products"),
        { col("id", textKey), col("pending_sync", intZero), col("shop_id", textNotNull), col("name", textNotNull),
            col("sale_price", realNotNull), col("purchase_price", real), col("currency", textNotNull),
            col("current_stock", QStringLiteral("INTEGER NOT NULL")), col("min_stock", intZero), col("category", text),
            col("barcode", text), col("expiry_date", text), col("expiring_soon", intZero), col("active", intOne),
            col("unit_of_measure", QStringLiteral("TEXT NOT NULL DEFAULT 'PIECE'")), col("description", text),
            col("packaging_size", real), col("has_photo", intZero), col("wholesale_price", real),
            col("wholesale_min_quantity", real), col("tracks_serial_numbers", intZero),
            col("variant_axis1_label", text), col("variant_axis2_label", text), col("tracks_batches", intZero),
            col("is_service", intZero), col("composed", intZero), col("free_price", intZero) },
        QString(), { idx("idx_products_shop", "shop_id") }));
    // These are the columns KeptPhotos writes. With product_id as primary key, its Replace rule
    // swaps the old photo for the new one, and reading products does not load image bytes.
    tables.append(tableDef(QStringLiteral("product_photos"),
        { col("product_id", textKey), col("shop_id", textNotNull), col("bytes", blobNotNull),
            col("synced_at", textNotNull) },
        QString(), { idx("idx_product_photos_shop", "shop_id") }));
    // The same serial number may exist in two shops, but not twice in one. The index serves a
    // search by shop and product, with or without a status, but not one by status alone.
    tables.append(tableDef(QStringLiteral("serial_units"),
        { col("id", textKey), col("shop_id", textNotNull), col("product_id", textNotNull),
            col("serial_number", textNotNull), col("status", textNotNull), col("recorded_at", textNotNull),
            col("recorded_by_user_id", text), col("sale_id", text), col("sold_at", text) },
        QStringLiteral("UNIQUE (shop_id, serial_number)"),
        { idx("idx_serial_units_shop_product", "shop_id, product_id, status") }));
    // createTable picks these two indexes by position, so their order counts, and a third would
    // need its own line there.
    tables.append(tableDef(QStringLiteral("product_variants"),
        { col("id", textKey), col("shop_id", textNotNull), col("product_id", textNotNull),
            col("axis1_value", textNotNull), col("axis2_value", text), col("sale_price", realNotNull),
            col("has_own_price", intZero), col("currency", textNotNull), col("barcode", text),
            col("current_stock", realZero), col("active", intOne) },
        QString(), { idx("idx_product_variants_product", "product_id"), idx("idx_product_variants_shop", "shop_id") }));
    // Created by createTable together with product_variants, which takes only the first index from
    // this list.
    tables.append(tableDef(QStringLiteral("product_parts"),
        { col("id", textKey), col("shop_id", textNotNull), col("product_id", textNotNull), col("name", textNotNull),
            col("sale_price", realNotNull), col("quantity_per_unit", QStringLiteral("REAL NOT NULL DEFAULT 1")),
            col("barcode", text), col("current_stock", realZero), col("active", intOne) },
        QString(), { idx("idx_product_parts_product", "product_id") }));
    tables.append(tableDef(QStringLiteral("stock_batches"),
        { col("id", textKey), col("shop_id", textNotNull), col("product_id", textNotNull), col("variant_id", text),
            col("quantity", realZero), col("expiry_date", text), col("expired", intZero), col("expiring_soon", intZero),
            col("unit_cost", real), col("currency", text), col("received_at", textNotNull) },
        QString(), { idx("idx_stock_batches_product", "product_id"), idx("idx_stock_batches_shop", "shop_id") }));
    // The key is the client's identifier and server_id may be null, so a session can be stored
    // before the server has given it one. The times are text, so DESC puts the newest first only
    // while they share one sortable format.
    tables.append(tableDef(QStringLiteral("cash_sessions"),
        { col("client_session_id", textKey), col("shop_id", textNotNull), col("server_id", text),
            col("opening_float", realNotNull), col("currency", textNotNull), col("opened_at", textNotNull),
            col("closed_at", text), col("counted_cash", real), col("closing_note", text) },
        QString(), { idx("idx_cash_sessions_shop", "shop_id, opened_at DESC") }));
    // The lines of a cart are stored whole as JSON in one column, so SQL conditions on single
    // lines are not practical. Leaving out both discount columns gives 'NONE' and 0.
    tables.append(tableDef(QStringLiteral("held_carts"),
        { col("id", textKey), col("shop_id", textNotNull), col("label", text), col("lines_json", textNotNull),
            col("discount_type", QStringLiteral("TEXT NOT NULL DEFAULT 'NONE'")), col("discount_value", realZero),
            col("held_at", textNotNull), col("taken_back", intZero) },
        QString(), { idx("idx_held_carts_shop", "shop_id, held_at DESC") }));
    // One row for a product in a shop, held to that by the two-column key; the index lists a
    // shop's highest add_count first.
    tables.append(tableDef(QStringLiteral("product_add_frequency"),
        { col("shop_id", textNotNull), col("product_id", textNotNull), col("add_count", intZero),
            col("last_added_at", textNotNull) },
        QStringLiteral("PRIMARY KEY (shop_id, product_id)"),
        { idx("idx_product_add_frequency_shop", "shop_id, add_count DESC") }));
    // Balance and overdue amount may be null, which keeps an unknown amount apart from a real 0.
    tables.append(tableDef(QStringLiteral("customers"),
        { col("id", textKey), col("pending_sync", intZero), col("shop_id", textNotNull), col("name", textNotNull),
            col("phone", textNotNull), col("credit_limit", real), col("credit_limit_currency", text),
            col("created_at", textNotNull), col("balance", real), col("overdue_amount", real),
            col("balance_currency", text), col("nickname", text), col("secondary_phone", text),
            col("address_landmark", text), col("notes", text), col("customer_type", text), col("has_photo", intZero),
            col("active", intOne), col("deactivated_at", text), col("tax_id", text) },
        QString(), { idx("idx_customers_shop", "shop_id") }));
    tables.append(tableDef(QStringLiteral("customer_photos"),
        { col("customer_id", textKey), col("shop_id", textNotNull), col("bytes", blobNotNull),
            col("synced_at", textNotNull) },
        QString(), { idx("idx_customer_photos_shop", "shop_id") }));
    // The table has two identifiers: client_supplier_id is the key and is present from the start,
    // while id may stay null. Code that joins or updates must choose the right one.
    tables.append(tableDef(QStringLiteral("suppliers"),
        { col("client_supplier_id", textKey), col("id", text), col("shop_id", textNotNull), col("name", textNotNull),
            col("phone", textNotNull), col("address", text), col("notes", text), col("created_at", textNotNull),
            col("active", intOne), col("deactivated_at", text) },
        QString(), { idx("idx_suppliers_shop", "shop_id") }));
    // supplier_id is plain text with no foreign key, as are the links between the other tables. An
    // order can thus be stored before its supplier, and deleting a supplier removes no orders.
    tables.append(tableDef(QStringLiteral("supplier_orders"),
        { col("client_order_id", textKey), col("document_number", text), col("id", text), col("shop_id", textNotNull),
            col("supplier_id", textNotNull), col("lines_json", textNotNull), col("note", text),
            col("status", textNotNull), col("created_at", textNotNull), col("ordered_total", real),
            col("ordered_total_currency", text), col("ordered_total_is_partial", intZero), col("invoiced_total", real),
            col("invoiced_total_currency", text) },
        QString(),
        { idx("idx_supplier_orders_shop", "shop_id, created_at DESC"),
            idx("idx_supplier_orders_supplier", "supplier_id") }));
    // No constraint ties amount, amount_paid, amount_due and settled together, so code that
    // changes one must write the others to match.
    tables.append(tableDef(QStringLiteral("supplier_invoices"),
        { col("client_invoice_id", textKey), col("document_number", text), col("id", text), col("shop_id", textNotNull),
            col("supplier_id", textNotNull), col("order_id", text), col("amount", realNotNull),
            col("currency", textNotNull), col("amount_paid", realZero), col("amount_due", realZero),
            col("settled", intZero), col("cancelled", intZero), col("due_date", text), col("settled_at", text),
            col("payments_json", textNotNull), col("created_at", textNotNull) },
        QString(),
        { idx("idx_supplier_invoices_shop", "shop_id, created_at DESC"),
            idx("idx_supplier_invoices_supplier", "supplier_id") }));
    // The primary key allows one payload under a key. Copies kept per user differ by the user
    // identifier inside cache_key, not by a column.
    tables.append(tableDef(QStringLiteral("entity_snapshot_cache"),
        { col("cache_key", textKey), col("payload_json", textNotNull), col("synced_at", textNotNull) }));
    // A product counted under two categories has two rows. No extra index is listed because the
    // key already starts with shop and category.
    tables.append(tableDef(QStringLiteral("inventory_count_progress"),
        { col("shop_id", textNotNull), col("category", textNotNull), col("product_id", textNotNull),
            col("system_quantity", realNotNull), col("counted_quantity", realNotNull), col("counted_at", textNotNull) },
        QStringLiteral("PRIMARY KEY (shop_id, category, product_id)")));
    // The connection details may all be null, so a row can fill just those that suit its
    // connection_type.
    tables.append(tableDef(QStringLiteral("printer_settings"),
        { col("id", textKey), col("connection_type", textNotNull), col("name", text), col("address", text),
            col("vendor_id", text), col("product_id", text), col("ip", text), col("port", integer),
            col("saved_at", textNotNull) }));
    // The last argument is true for this table alone: createSchema then passes over an existing
    // table and keeps its values instead of failing.
    tables.append(tableDef(
        QStringLiteral("device_preferences"), { col("key", textKey), col("value", textNotNull) }, QString(), {}, true));
    return tables;
}

} // namespace

// The reference points into this definition's column list, so it is valid only as long as the
// definition.
const ColumnDefinition& TableDefinition::column(const QString& columnName) const
{
    for (const ColumnDefinition& c : columns) {
        if (c.name == columnName)
            return c;
    }
    throw std::logic_error("unknown column " + columnName.toStdString() + " of " + name.toStdString());
}

const QList<TableDefinition>& LocalSchema::tables()
{
    // Built on the first call and constant from then on, so references handed out by table() stay
    // valid while the program runs.
    static const QList<TableDefinition> all = buildTables();
    return all;
}

const TableDefinition& LocalSchema::table(const QString& name)
{
    for (const TableDefinition& t : tables()) {
        if (t.name == name)
            return t;
    }
    throw std::logic_error("unknown table " + name.toStdString());
}

// For device_preferences this gives "CREATE TABLE IF NOT EXISTS device_preferences (key TEXT
// PRIMARY KEY, value TEXT NOT NULL)". Either the argument or the table's own flag is enough to add
// the IF NOT EXISTS part.
QString LocalSchema::createTableStatement(const TableDefinition& table, bool ifNotExists)
{
    QStringList parts;
    for (const ColumnDefinition& c : table.columns)
        parts.append(c.name + QLatin1Char(' ') + c.definition);
    // SQL wants table constraints after the last column, so they join the list at the end.
    if (!table.constraints.isEmpty())
        parts.append(table.constraints);
    return QStringLiteral("CREATE TABLE ")
        + (ifNotExists || table.createOnlyWhenMissing ? QStringLiteral("IF NOT EXISTS ") : QString()) + table.name
        + QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// The first index of products becomes "CREATE INDEX idx_products_shop ON products (shop_id)". The
// table's createOnlyWhenMissing flag has no effect here; device_preferences, which sets it, has no
// indexes.
QString LocalSchema::createIndexStatement(const QString& table, const IndexDefinition& index, bool ifNotExists)
{
    return QStringLiteral("CREATE INDEX ") + (ifNotExists ? QStringLiteral("IF NOT EXISTS ") : QString()) + index.name
        + QStringLiteral(" ON ") + table + QStringLiteral(" (") + index.columns + QLatin1Char(')');
}

// Creates a table and its indexes without IF NOT EXISTS, so a table that is already there makes it
// fail, unless its definition carries createOnlyWhenMissing.
void LocalSchema::createTable(SqlExecutor& db, const QString& name)
{
    const TableDefinition& definition = table(name);
    if (name == QLatin1String("product_variants")) {
        // One routine for variants and parts, in the order older files received them.
        const TableDefinition& parts = table(QStringLiteral("product_parts"));
        db.execute(createTableStatement(definition));
        db.execute(createIndexStatement(definition.name, definition.indexes.at(0)));
        db.execute(createTableStatement(parts));
        db.execute(createIndexStatement(parts.name, parts.indexes.at(0)));
        db.execute(createIndexStatement(definition.name, definition.indexes.at(1)));
        // The general path below would create product_variants a second time and fail.
        return;
    }
    db.execute(createTableStatement(definition));
    for (const IndexDefinition& index : definition.indexes)
        db.execute(createIndexStatement(definition.name, index));
}

void LocalSchema::createSchema(SqlExecutor& db)
{
    for (const TableDefinition& t : tables()) {
        // The product_variants step has already created product_parts, or will; a second plain
        // CREATE TABLE would fail.
        if (t.name != QLatin1String("product_parts"))
            createTable(db, t.name);
    }
}

// Adding "is_service" to "products" runs "ALTER TABLE products ADD COLUMN is_service INTEGER NOT
// NULL DEFAULT 0". The definition is the current one, so editing it in buildTables also changes
// what existing upgrade calls add.
void LocalSchema::addColumns(SqlExecutor& db, const QString& tableName, const QStringList& columns)
{
    const TableDefinition& definition = table(tableName);
    for (const QString& name : columns) {
        // The columns go in one at a time: an unknown name throws after the earlier ones were
        // added, so the caller needs a transaction to get all or none. A column that already
        // exists makes the statement fail.
        db.execute(QStringLiteral("ALTER TABLE ") + tableName + QStringLiteral(" ADD COLUMN ") + name + QLatin1Char(' ')
            + definition.column(name).definition);
    }
}
