/*
 * Exercises the guided inventory's state without a screen or a database. The catalogue is set
 * first, then a rayon is opened, counts are typed, submitted, resumed or marked, and the titles,
 * fields and lists are read back. Submitting a field only says what the text asks for; marking a
 * product as counted is a separate call, and that one moves its stock. The tests also follow the
 * index of codes as products change, and the sync counters.
 */
#include "features/inventory/domain/guided_inventory.h"
#include "produit_de_test.h"
#include "test_registry.h"

#include <QTest>

namespace tst_guided_inventory {

namespace {

// "Boissons": b1 (5, coded 2000000000017), b2 (3), b3 (0); "Savons": s1 (2).
GuidedInventory inventaire()
{
    GuidedInventory inventory;
    inventory.setCatalogue({ produitDeRayon("b1", "Boissons", 5, "2000000000017"), produitDeRayon("b2", "Boissons", 3),
                               produitDeRayon("b3", "Boissons", 0), produitDeRayon("s1", "Savons", 2) },
        {});
    return inventory;
}

// Keeps the order of the list, so comparing ids checks the sorting as well as the content.
QStringList ids(const QList<Product>& products)
{
    QStringList out;
    for (const Product& p : products)
        out << p.id;
    return out;
}

} // namespace

class TestGuidedInventory : public QObject
{
    Q_OBJECT
private slots:
    // Each row is typed into the field of b2, whose stock is 3. "left" matters as much as the
    // kind: a text taken for a code is wiped so the field can be used again, while a refused one
    // stays to be corrected.
    void aValidatedFieldAsksForWhatItHolds_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("left"); // the field's text afterwards
        // A null string means the field was never touched, and the system stock is then submitted
        // as the count.
        QTest::newRow("untouched: the system stock")
            << QString() << int(GuidedInventory::Submission::count) << 3.0 << "3";
        QTest::newRow("a quantity") << "7" << int(GuidedInventory::Submission::count) << 7.0 << "7";
        QTest::newRow("blanks around") << " 12 " << int(GuidedInventory::Submission::count) << 12.0 << " 12 ";
        QTest::newRow("a known code") << "2000000000017" << int(GuidedInventory::Submission::code) << 0.0 << "";
        // Eight digits that no product carries: too long to be believed as a quantity, so it is
        // neither counted nor opened as a known code.
        QTest::newRow("a long number") << "12345678" << int(GuidedInventory::Submission::notAQuantity) << 0.0 << "";
        QTest::newRow("negative") << "-3" << int(GuidedInventory::Submission::refused) << 0.0 << "-3";
        QTest::newRow("words") << "abc" << int(GuidedInventory::Submission::refused) << 0.0 << "abc";
    }
    void aValidatedFieldAsksForWhatItHolds()
    {
        QFETCH(QString, typed);
        GuidedInventory inventory = inventaire();
        if (!typed.isNull())
            inventory.setCountText("b2", typed);
        // Submit before reading the field again below, because submitting may clear it.
        const std::optional<GuidedInventory::Submission> submission = inventory.submit("b2");
        QVERIFY(submission);
        QTEST(int(submission->kind), "kind");
        QTEST(submission->quantity, "quantity");
        // The text carries the code itself for a code, and a sentence for the user when the input
        // is turned down.
        if (submission->kind == GuidedInventory::Submission::code)
            QCOMPARE(submission->text, QString("2000000000017"));
        else if (submission->kind != GuidedInventory::Submission::count)
            QVERIFY(!submission->text.isEmpty());
        QTEST(inventory.countText("b2"), "left");
    }

    // A product the inventory does not hold gives no submission at all. Once it is in the
    // catalogue, one followed by serial number is sent to the serial inventory, whatever its field
    // holds by default.
    void devicesAndUnknownProductsAreNotCountedFromTheField()
    {
        GuidedInventory inventory = inventaire();
        Product phone = produitDeRayon("t1", "Boissons", 2);
        phone.tracksSerialNumbers = true;
        inventory.replace(phone); // not in the list: nothing happens
        QVERIFY(!inventory.find("t1"));
        QVERIFY(!inventory.submit("t1"));
        inventory.setCatalogue({ phone }, {});
        QCOMPARE(int(inventory.submit("t1")->kind), int(GuidedInventory::Submission::serialInventory));
    }

    // One trait is set at a time on the same product, and the plain row sets none. The table
    // therefore says nothing of which trait wins when a product has several.
    void theQuickCountFollowsTheProductsKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("count");
        QTest::newRow("plain") << "plain" << int(GuidedInventory::QuickCount::quantity);
        QTest::newRow("variants") << "variants" << int(GuidedInventory::QuickCount::variants);
        QTest::newRow("composed") << "composed" << int(GuidedInventory::QuickCount::completeUnits);
        QTest::newRow("batches") << "batches" << int(GuidedInventory::QuickCount::batches);
        QTest::newRow("service") << "service" << int(GuidedInventory::QuickCount::service);
    }
    void theQuickCountFollowsTheProductsKind()
    {
        QFETCH(QString, kind);
        Product p = produitDeTest("p1", 4, 0);
        p.variantAxis1Label = kind == "variants" ? std::optional<QString>("Couleur") : std::nullopt;
        p.composed = kind == "composed";
        p.tracksBatches = kind == "batches";
        p.isService = kind == "service";
        QTEST(int(GuidedInventory::quickCountOf(p)), "count");
    }

    // Follows one rayon from opening to finishing. The steps build on each other: the figures
    // checked late depend on the counts made early.
    void aRayonIsCountedResumedAndFinished()
    {
        GuidedInventory inventory = inventaire();
        QCOMPARE(inventory.title(), QString("Inventaire guidé — choisir un rayon"));
        inventory.openRayon("Boissons");
        // The total is 3 because b3 is included in spite of its zero stock, and s1 belongs to
        // another rayon.
        QCOMPARE(inventory.title(), QString("Boissons (0/3)"));
        QCOMPARE(inventory.note(), QString("Inventaire guidé — Boissons"));
        // Zero although three products are uncounted: nothing has been started, so leaving loses
        // nothing. After two counts the same call gives 1.
        QCOMPARE(inventory.leftToCountBeforeLeaving(), 0);

        // The progress kept on the device: b1 counted at 4.
        CountProgressEntry saved;
        saved.productId = "b1";
        saved.systemQuantity = 5;
        saved.countedQuantity = 4;
        inventory.resume({ saved });
        QCOMPARE(inventory.countText("b1"), QString("4"));
        inventory.counted("b2", 1);
        // Counting moves the product's own stock, here from 3 to 1, and this is the value the
        // field falls back to at the end.
        QCOMPARE(inventory.find("b2")->stockOnHand(), 1.0);
        QCOMPARE(inventory.title(), QString("Boissons (2/3)"));
        QCOMPARE(inventory.leftToCountBeforeLeaving(), 1);

        inventory.toggleFilter();
        QCOMPARE(ids(inventory.shownProducts()), QStringList { "b3" });
        inventory.closeRayon();
        inventory.openRayon("Boissons"); // a rayon opens with every product shown
        QCOMPARE(ids(inventory.shownProducts()), (QStringList { "b1", "b2", "b3" }));

        // A count of 0 is a real count, and not the absence of one: b3 is done and nothing is
        // left.
        inventory.counted("b3", 0);
        QCOMPARE(inventory.leftToCountBeforeLeaving(), 0);

        // "Terminer ce rayon": nothing counted any more, the fields shown go back to the stock.
        inventory.finishRayon("Boissons");
        QCOMPARE(inventory.countedInRayon(), 0);
        QCOMPARE(inventory.countText("b1"), QString("5"));
        QCOMPARE(inventory.countText("b2"), QString()); // never shown
        // countText gives the text held for the field, empty here, while fieldText gives what to
        // display and falls back to the stock of 1.
        QCOMPARE(inventory.fieldText("b2"), QString("1"));
    }

    void completeUnitsMoveThePartsByTheDifference()
    {
        Product kit = produitDeTest("p1", 0, 0);
        kit.category = "Kits";
        kit.composed = true;
        kit.parts = { morceauDeTest("a", "A", 2, 10), morceauDeTest("b", "B", 1, 3) }; // 3 complete
        GuidedInventory inventory;
        inventory.setCatalogue({ kit }, {});
        // Part a allows 10 / 2 = 5 units and part b 3 / 1 = 3, so 3 are complete. Going to 5 adds
        // 2 units' worth to each part: a becomes 14 and b 5, and the smaller of 7 and 5 is 5.
        inventory.countedCompleteUnits("p1", 5);
        QVERIFY(inventory.isCounted("p1"));
        QCOMPARE(inventory.find("p1")->stockOnHand(), 5.0);
        QCOMPARE(inventory.countText("p1"), QString("5"));
    }

    void theCodesFollowTheCatalogue()
    {
        GuidedInventory inventory = inventaire();
        QVERIFY(inventory.index().contient("2000000000017"));
        // A copy is changed, so the inventory knows nothing of it until replace() is called, which
        // also has to bring the index up to date.
        Product off = *inventory.find("b1");
        off.active = false;
        inventory.replace(off);
        QVERIFY(!inventory.index().contient("2000000000017"));
        QVERIFY(inventory.looksLikeBarcode("2000000000017")); // still a long number
        // Three digits that no product carries are read as a plausible quantity.
        QVERIFY(!inventory.looksLikeBarcode("200"));
    }

    void syncCountsSayWhenTheyMoved()
    {
        GuidedInventory inventory;
        // The counters start at zero, so setting zeros is no change. The result is true when
        // either number differs from the one held, which lets a caller redraw only when needed.
        QVERIFY(!inventory.setSyncCounts(0, 0));
        QVERIFY(inventory.setSyncCounts(2, 0));
        QVERIFY(!inventory.setSyncCounts(2, 0));
        QVERIFY(inventory.setSyncCounts(2, 1));
        QCOMPARE(inventory.refusedMovements(), 1);
    }
};

QUARNET_GUILESS_TEST(TestGuidedInventory)

} // namespace tst_guided_inventory

#include "tst_guided_inventory.moc"
