/*
 * Checks how carts put on hold are stored, listed, counted, marked as taken back and discarded.
 * The tests run on a temporary database with a fake clock, and several repository objects opened
 * on the same database stand for application restarts. What one object wrote must therefore be
 * found by the next through the stored rows.
 */
#include "core/local_db/local_database.h"
#include "fake_clock.h"
#include "features/sales/data/held_cart_repository.h"
#include "platform/errors/app_errors.h"
#include "temporary_database.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QTest>

namespace tst_held_cart_repository {

namespace {

// The product id doubles as the name, and the unit price is fixed, since these tests tell carts
// apart by id and quantity.
CartLine ligne(const QString& productId, double quantity)
{
    CartLine line;
    line.productId = productId;
    line.productName = productId;
    line.unitPrice = 500;
    line.currency = "XAF";
    line.quantity = quantity;
    return line;
}

} // namespace

class TestHeldCartRepository : public QObject
{
    Q_OBJECT
private slots:
    // Taken back but not removed: the mark stays with the row, across a restart, until the row is gone.
    void aCartTakenBackKeepsItsMarkUntilItsRowIsGone()
    {
        TemporaryDatabase db;
        db.open();
        FakeClock clock;
        QString id;
        QString other;
        {
            // The inner scope destroys this repository before the next one is built, so the mark
            // checked afterwards cannot come from its memory.
            HeldCartRepository before(db.helper(), clock);
            id = await(before.hold("shop-1", { ligne("p1", 2) }, "NONE", 0)).id;
            other = await(before.hold("shop-1", { ligne("p2", 1) }, "NONE", 0)).id;
            await(before.marquerRepris(id));
            QVERIFY(before.dejaRepris(id));
        }
        HeldCartRepository afterRestart(db.helper(), clock);
        // dejaRepris is called without await, so a read of the database is awaited first: the
        // whole list here, a single cart for readingOne below.
        QCOMPARE(await(afterRestart.listHeldCarts("shop-1")).carts.size(), 2);
        QVERIFY(afterRestart.dejaRepris(id));
        // The mark belongs to one row; the other cart of the same shop stays unmarked.
        QVERIFY(!afterRestart.dejaRepris(other));
        HeldCartRepository readingOne(db.helper(), clock);
        QVERIFY(await(readingOne.heldCart(id)));
        QVERIFY(readingOne.dejaRepris(id));

        await(afterRestart.discard(id));
        // Discarding clears the mark in the object that did it, and the new repository below
        // confirms that nothing comes back from the database.
        QVERIFY(!afterRestart.dejaRepris(id));
        HeldCartRepository again(db.helper(), clock);
        QCOMPARE(await(again.listHeldCarts("shop-1")).carts.size(), 1);
        QVERIFY(!again.dejaRepris(id));
    }

    void holdListReadAndCount()
    {
        TemporaryDatabase db;
        LocalDatabase& local = db.open();
        FakeClock clock;
        HeldCartRepository repository(db.helper(), clock);
        // A cart without lines is refused with a StateError, so it adds nothing to the counts
        // below.
        QVERIFY_THROWS_EXCEPTION(StateError, await(repository.hold("shop-1", {}, "NONE", 0)));
        const HeldCart first
            = await(repository.hold("shop-1", { ligne("p1", 2) }, "FIXED", 100, QString("  Table 4  ")));
        QCOMPARE(first.label.value_or(QString()), QStringLiteral("Table 4"));
        // One minute passes so that the two carts are not held at the same instant.
        clock.advance(60000);
        const HeldCart second = await(repository.hold("shop-1", { ligne("p2", 1) }, "NONE", 0, QString("   ")));
        // A label made only of spaces counts as no label, whereas "  Table 4  " is kept without
        // its outer spaces.
        QVERIFY(!second.label);
        await(repository.hold("shop-2", { ligne("p3", 1) }, "NONE", 0));
        QCOMPARE(await(repository.heldCartCount("shop-1")), 2);

        // One unreadable row does not hide the others and can still be discarded.
        await(local.execute("UPDATE held_carts SET lines_json = 'cassé' WHERE id = ?", { second.id }));
        // Only the id of the damaged row is reported, which is enough for the caller to discard
        // it.
        HeldCartListing listing = await(repository.listHeldCarts("shop-1"));
        QCOMPARE(listing.carts.size(), 1);
        QCOMPARE(listing.carts.first().id, first.id);
        QCOMPARE(listing.carts.first().discountValue, 100.0);
        QCOMPARE(listing.unreadableIds, QStringList { second.id });
        await(repository.discard(second.id));

        // Read back whole, and left stored until the counter discards it.
        const std::optional<HeldCart> kept = await(repository.heldCart(first.id));
        QVERIFY(kept);
        QCOMPARE(kept->lines.first().quantity, 2.0);
        QCOMPARE(await(repository.heldCartCount("shop-1")), 1);
        await(repository.discard(first.id));
        QVERIFY(!await(repository.heldCart(first.id)));
        QCOMPARE(await(repository.heldCartCount("shop-1")), 0);
        // The cart of shop-2 is still there after both carts of shop-1 were discarded: counts are
        // kept per shop.
        QCOMPARE(await(repository.heldCartCount("shop-2")), 1);
    }
};

QUARNET_GUILESS_TEST(TestHeldCartRepository)

} // namespace tst_held_cart_repository

#include "tst_held_cart_repository.moc"
