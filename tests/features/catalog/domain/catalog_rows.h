/*
 * Gives tests a real SQLite file with the catalogue's tables, so that a record's row can be
 * written and read back through actual column types, defaults and constraints. The constructor
 * opens the file in a temporary folder and creates the tables; roundTrip() then inserts a row and
 * returns what read() finds under its id, while exec() serves for statements written by hand. The
 * object owns one named Qt connection and the folder, and both go away with it.
 */
#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantMap>

// The catalogue's local tables in a real SQLite file, to write records' rows and read them back as the
// repository will: every value bound as a parameter.
class CatalogRows
{
public:
    CatalogRows()
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_nom);
        m_db.setDatabaseName(m_dir.filePath(QStringLiteral("quarnet_local.db")));
        QVERIFY(m_db.open());
        // The constraints take part in the tests: a product row without currency is rejected,
        // while one without min_stock reads back with 0.
        const QStringList schema = {
            u"CREATE TABLE products (id TEXT PRIMARY KEY, pending_sync INTEGER NOT NULL DEFAULT 0, shop_id TEXT NOT "
            "NULL, name TEXT NOT NULL, sale_price REAL NOT NULL, purchase_price REAL, currency TEXT NOT NULL, "
            "current_stock INTEGER NOT NULL, min_stock INTEGER NOT NULL DEFAULT 0, category TEXT, barcode TEXT, "
            "expiry_date TEXT, expiring_soon INTEGER NOT NULL DEFAULT 0, active INTEGER NOT NULL DEFAULT 1, "
            "unit_of_measure TEXT NOT NULL DEFAULT 'PIECE', description TEXT, packaging_size REAL, has_photo "
            "INTEGER NOT NULL DEFAULT 0, wholesale_price REAL, wholesale_min_quantity REAL, tracks_serial_numbers "
            "INTEGER NOT NULL DEFAULT 0, variant_axis1_label TEXT, variant_axis2_label TEXT, tracks_batches INTEGER "
            "NOT NULL DEFAULT 0, is_service INTEGER NOT NULL DEFAULT 0, composed INTEGER NOT NULL DEFAULT 0, "
            "free_price INTEGER NOT NULL DEFAULT 0)"_qs,
            u"CREATE TABLE product_variants (id TEXT PRIMARY KEY, shop_id TEXT NOT NULL, product_id TEXT NOT NULL, "
            "axis1_value TEXT NOT NULL, axis2_value TEXT, sale_price REAL NOT NULL, has_own_price INTEGER NOT NULL "
            "DEFAULT 0, currency TEXT NOT NULL, barcode TEXT, current_stock REAL NOT NULL DEFAULT 0, active INTEGER "
            "NOT NULL DEFAULT 1)"_qs,
            u"CREATE TABLE product_parts (id TEXT PRIMARY KEY, shop_id TEXT NOT NULL, product_id TEXT NOT NULL, name "
            "TEXT NOT NULL, sale_price REAL NOT NULL, quantity_per_unit REAL NOT NULL DEFAULT 1, barcode TEXT, "
            "current_stock REAL NOT NULL DEFAULT 0, active INTEGER NOT NULL DEFAULT 1)"_qs,
            u"CREATE TABLE stock_batches (id TEXT PRIMARY KEY, shop_id TEXT NOT NULL, product_id TEXT NOT NULL, "
            "variant_id TEXT, quantity REAL NOT NULL DEFAULT 0, expiry_date TEXT, expired INTEGER NOT NULL DEFAULT 0, "
            "expiring_soon INTEGER NOT NULL DEFAULT 0, unit_cost REAL, currency TEXT, received_at TEXT NOT NULL)"_qs,
        };
        for (const QString& statement : schema) {
            QSqlQuery query(m_db);
            QVERIFY2(query.exec(statement), qPrintable(query.lastError().text()));
        }
    }

    ~CatalogRows()
    {
        // The order matters: Qt warns that a connection is still in use if it is removed while a
        // QSqlDatabase refers to it, so the member is emptied first. The temporary folder is
        // deleted after this body, once the file is closed.
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_nom);
    }

    // Inserts the row and reads back every row of the table with that id.
    QVariantMap roundTrip(const QString& table, const QVariantMap& row)
    {
        QSqlQuery insert(m_db);
        // One placeholder per entry. A QVariantMap runs through its entries in key order, so the
        // column names and the values bound below line up: keys id and name give "id,name" and
        // "?,?". Table and column names are put in as text because SQL cannot bind them.
        QStringList marques(row.size(), QStringLiteral("?"));
        insert.prepare(QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (%3)")
                           .arg(table, row.keys().join(QLatin1Char(',')), marques.join(QLatin1Char(','))));
        for (const QVariant& valeur : row)
            insert.addBindValue(valeur);
        // A failed insert is logged and the read still happens, so the caller gets an empty map,
        // or the earlier row if one already had this id.
        if (!insert.exec())
            qWarning() << insert.lastError().text();
        return read(table, row.value(QStringLiteral("id")).toString());
    }

    // Runs a statement with its values bound, for rows written by hand.
    bool exec(const QString& statement, const QVariantList& valeurs = {})
    {
        QSqlQuery query(m_db);
        query.prepare(statement);
        for (const QVariant& valeur : valeurs)
            query.addBindValue(valeur);
        return query.exec();
    }

    // Returns the row as column name to value, with a null value for a NULL column. The map is
    // empty when no row has the id or when the query fails. One row at most can match, since id is
    // the primary key of each table.
    QVariantMap read(const QString& table, const QString& id)
    {
        QSqlQuery query(m_db);
        query.prepare(QStringLiteral("SELECT * FROM %1 WHERE id = ?").arg(table));
        query.addBindValue(id);
        QVariantMap row;
        if (query.exec() && query.next()) {
            const QSqlRecord record = query.record();
            for (int i = 0; i < record.count(); ++i)
                row.insert(record.fieldName(i), query.value(i));
        }
        return row;
    }

private:
    QTemporaryDir m_dir;
    // Qt knows connections by name, and adding one under a name in use replaces the former. Two of
    // these objects must therefore not live at the same time.
    QString m_nom = QStringLiteral("catalog_rows");
    QSqlDatabase m_db;
};
