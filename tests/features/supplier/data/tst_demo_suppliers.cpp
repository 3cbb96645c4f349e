/*
 * Plays one whole demo session through the supplier repository, with DemoApi answering on the fake
 * server. It signs in, loads the shops and reads the suppliers already there, then makes a
 * supplier, an order, an invoice and a payment. Each of these names the one before it by
 * reference, so the order of the calls matters. Once the queue is empty, the same data is read
 * back from the server's side and compared. The last part looks for suppliers to copy from another
 * shop.
 */
#include "demo_api.h"
#include "features/auth/data/auth_providers.h"
#include "features/shop/data/shop_providers.h"
#include "features/supplier/data/supplier_providers.h"
#include "temporary_database.h"
#include "test_container.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QTest>

namespace tst_demo_suppliers {

class TestDemoSuppliers : public QObject
{
    Q_OBJECT
private slots:
    void demoShopsHaveSuppliersThatTheRepositoryReadsAndChanges()
    {
        // Locals are destroyed in reverse order: the demo server goes first, then the container,
        // and the database outlives both.
        TemporaryDatabase db;
        db.open();
        TestContainer t;
        DemoApi demo { t.server };
        await(t.container.read(authRepositoryProvider).login(DemoApi::ownerEmail, DemoApi::ownerPassword));
        await(t.container.read(shopRepositoryProvider).refreshFromBackend());
        SupplierRepository& repo = t.container.read(supplierRepositoryProvider);

        // Three against four: the refresh returns the active suppliers but also stores the
        // inactive one, which shows up when localSuppliers is asked to include it.
        const QList<Supplier> suppliers = await(repo.refreshFromBackend("shop-demo-1"));
        QCOMPARE(suppliers.size(), 3);
        QCOMPARE(await(repo.localSuppliers("shop-demo-1", true)).size(), 4);
        const Supplier cami = await(repo.localSuppliers("shop-demo-1", false, QString("cami"))).first();
        const CachedResult<SupplierDetail> file = await(repo.getSupplierDetail("shop-demo-1", cami.reference()));
        QVERIFY(!file.fromCache);
        // Lower bounds, so that the demo data can gain orders or invoices without breaking the
        // test.
        QVERIFY(file.data.orders.size() >= 3);
        QVERIFY(file.data.invoices.size() >= 2);
        QVERIFY(file.data.balance > 0);

        // Made on the device, named by its own identifier until the server answers, then echoed back.
        const Supplier made = await(repo.createSupplier("shop-demo-1", "Nouveau grossiste", "677 88 99 00", {}));
        // Five bags at 14500 make 72500, the amount invoiced below.
        const SupplierOrder order = await(repo.createOrder(
            "shop-demo-1", made.reference(), { { "prod-riz", "Riz parfumé 5 kg", 5, 14500.0, "XAF" } }));
        await(repo.markOrderSent("shop-demo-1", order));
        const SupplierInvoice invoice
            = await(repo.createInvoice("shop-demo-1", made.reference(), 72500, "XAF", order.reference()));
        await(repo.recordInvoicePayment("shop-demo-1", invoice, "CASH", 20000));
        // The reads that follow depend on this: until the queue is empty, the server may lack part
        // of what was made.
        await(repo.flushPending());
        QVERIFY(waitUntilQuiet());
        QVERIFY(await(SyncQueueService(db.helper(), t.clock).pendingOperations()).isEmpty());
        const QList<Supplier> after = await(repo.localSuppliers("shop-demo-1", false, QString("nouveau")));
        QCOMPARE(after.size(), 1);
        // The server's id has been filled in while the device's identifier stayed the same, which
        // is how both copies are known to be one supplier.
        QVERIFY(after.first().id);
        QCOMPARE(after.first().clientSupplierId, made.clientSupplierId);
        // Asked by the server's id, although the order and the invoice were made under the
        // supplier's earlier reference. Finding both shows that they were attached to the right
        // supplier.
        const CachedResult<SupplierDetail> mine = await(repo.getSupplierDetail("shop-demo-1", *after.first().id));
        QCOMPARE(mine.data.orders.size(), 1);
        QCOMPARE(mine.data.orders.first().status, QString("SENT"));
        QCOMPARE(mine.data.orders.first().clientOrderId, order.clientOrderId);
        QCOMPARE(mine.data.invoices.size(), 1);
        QCOMPARE(mine.data.invoices.first().amountDue, 52500.0);
        // With a single invoice, the balance equals its due: 72500 less the 20000 paid is 52500.
        QCOMPARE(mine.data.balance, 52500.0);

        // The same person in the other demo shop is not offered again.
        await(repo.refreshFromBackend("shop-demo-2"));
        // The refresh above puts this shop's own suppliers on the device, and the search results
        // are compared with them. The "sodeco" search then shows that the empty list is not just a
        // search that finds nothing.
        const QList<FournisseurAutreBoutique> others = await(repo.autresBoutiques("shop-demo-2", "ca"));
        QVERIFY(others.isEmpty());
        QVERIFY(!await(repo.autresBoutiques("shop-demo-2", "sodeco")).isEmpty());
    }
};

QUARNET_GUILESS_TEST(TestDemoSuppliers)

} // namespace tst_demo_suppliers

#include "tst_demo_suppliers.moc"
