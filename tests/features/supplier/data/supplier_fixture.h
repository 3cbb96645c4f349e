/*
 * Sets the scene for the supplier tests and gives them ready-made server answers. The JSON
 * builders agree on shop "s1" and supplier "sup-1", so that an order, an invoice and the file
 * holding them fit together without more set-up. The fixture stores the shop, hands out the
 * repository and the raw tables, and reads the queue of unsent changes. Its destructor drains the
 * background sends, so a test may end while some are still running.
 */
#pragma once

#include "core/local_db/local_database.h"
#include "features/shop/domain/shop.h"
#include "features/supplier/data/supplier_providers.h"
#include "signed_in_fixture.h"
#include "test_tasks.h"
#include "test_waits.h"

#include <QJsonArray>
#include <QTest>

// A signed-in owner of shop "s1" (organisation "org-1"), a fresh database and the fake server.
namespace supplier_fixture {

// The supplier comes out active; a test that needs an inactive one overwrites "active" afterwards.
inline QJsonObject supplierJson(
    const QString& id, const QString& client, const QString& name, const QString& phone = QStringLiteral("699112233"))
{
    return QJsonObject { { "id", id }, { "clientSupplierId", client }, { "shopId", "s1" }, { "name", name },
        { "phone", phone }, { "createdAt", "2026-02-01T08:00:00Z" }, { "active", true } };
}

inline QJsonObject lineJson(const QString& productId, double quantity, double received = 0)
{
    return QJsonObject { { "productId", productId }, { "productName", productId.toUpper() }, { "quantity", quantity },
        { "unitCost", 100 }, { "unitCostCurrency", "XAF" }, { "receivedQuantity", received },
        { "damagedQuantity", 0 } };
}

inline QJsonObject orderJson(
    const QString& id, const QString& client, const QString& status = "SENT", QJsonArray lines = { lineJson("p1", 10) })
{
    return QJsonObject { { "id", id }, { "clientOrderId", client }, { "shopId", "s1" }, { "supplierId", "sup-1" },
        { "lines", lines }, { "status", status }, { "createdAt", "2026-02-20T08:00:00Z" } };
}

// The due follows from the two amounts: 1000 with 400 paid leaves 600, unsettled. Paying the whole
// amount or more settles it, and overpaying makes the due negative.
inline QJsonObject invoiceJson(const QString& id, const QString& client, double amount, double paid = 0)
{
    return QJsonObject { { "id", id }, { "clientInvoiceId", client }, { "shopId", "s1" }, { "supplierId", "sup-1" },
        { "amount", amount }, { "currency", "XAF" }, { "amountPaid", paid }, { "amountDue", amount - paid },
        { "settled", paid >= amount }, { "createdAt", "2026-02-21T08:00:00Z" } };
}

// The balance is taken as given and not added up from the invoices, so a test can tell a balance
// copied from the server from one computed on the device.
inline QJsonObject detailJson(QJsonArray orders = {}, QJsonArray invoices = {}, double balance = 0)
{
    return QJsonObject { { "supplier", supplierJson("sup-1", "sup-1", "CAMI") }, { "balance", balance },
        { "balanceCurrency", "XAF" }, { "orders", orders }, { "invoices", invoices } };
}

struct Fixture : SignedInFixture
{
    explicit Fixture(bool online = true, const QString& currency = QStringLiteral("XAF")) : SignedInFixture(online)
    {
        // The row goes straight into the table, so no request is counted against the test.
        await(database.open().insert("shops",
            Shop::fromJson(QJsonObject { { "id", "s1" }, { "organizationId", "org-1" }, { "name", "Akwa" },
                               { "currency", currency }, { "timeZone", "Africa/Douala" }, { "hasLogo", false } })
                .toRow(QDateTime::currentDateTime())));
    }
    // This body runs before the base class's members are destroyed, so the sends end while the
    // database they use still exists.
    ~Fixture() { settle(); }

    SupplierRepository& repo() { return t.container.read(supplierRepositoryProvider); }
    LocalDatabase& local() { return *await(database.helper().database()); }
    void setOnline(bool online) { t.connectivity.setOnline(online); }

    // Sends what is waiting, and lets the background sends started by the changes run to their end.
    void settle()
    {
        // A failing QVERIFY leaves settle() alone; the calling test goes on.
        await(repo().flushPending());
        QVERIFY(waitUntilQuiet());
    }

    SqlRows rows(const QString& sql, const QVariantList& arguments = {})
    {
        return await(local().rawQuery(sql, arguments));
    }

    // Built anew over the same database, so it reports what is stored and not what the repository
    // remembers. Tests take first() as the oldest change and last() as the newest.
    QList<PendingOperation> unsent() { return await(SyncQueueService(database.helper(), t.clock).pendingOperations()); }
};

} // namespace supplier_fixture
