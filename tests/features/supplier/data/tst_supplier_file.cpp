/*
 * Checks what a supplier's file shows depending on what can be reached. A good answer from the
 * server is kept as a snapshot; without an answer the snapshot is used, with the device's unsent
 * orders and invoices laid over it; without a snapshot the file is built from the device's own
 * rows; and with none of these the read fails. The tests move between these cases by changing the
 * fake server's answer and the connection. The rest covers editing an order, deleting cancelled
 * orders and invoices, listing invoices and copying a supplier from another shop.
 */
#include "platform/errors/app_errors.h"
#include "supplier_fixture.h"
#include "test_registry.h"
#include "valeurs_de.h"

namespace tst_supplier_file {

using namespace supplier_fixture;

namespace {

// Ends in the same supplier id that the fixture's order, invoice and detail builders carry; they
// have to change together.
const QString detailPath = "/api/shops/s1/suppliers/sup-1";

// Reads the file once online so that its snapshot exists, then leaves the server answering `next`.
void keepSnapshot(Fixture& f, const QJsonObject& detail)
{
    f.t.server.on("GET", detailPath, FakeResponse::json(detail));
    const CachedResult<SupplierDetail> fresh = await(f.repo().getSupplierDetail("s1", "sup-1"));
    // A cached result here would mean that no new snapshot was taken, and the checks that follow
    // would rest on an older one.
    QVERIFY(!fresh.fromCache);
}

// An order made on the device goes by its clientOrderId until it has a server id, so this list
// also tells which copy of an order was kept.
QStringList references(const QList<SupplierOrder>& orders)
{
    return valeursDe(orders, [](const SupplierOrder& o) -> QString { return o.reference(); });
}

} // namespace

class TestSupplierFile : public QObject
{
    Q_OBJECT
private slots:
    void offlineWithASnapshotListsTheDeviceOrdersFirst()
    {
        Fixture f;
        keepSnapshot(f, detailJson({ orderJson("o1", "o1") }, {}, 5000));
        // Noted before the clock moves on by a minute, so that syncedAt can be told apart: it must
        // be the time of the snapshot, not of the later offline read.
        const QDateTime savedAt = f.t.clock.now();
        f.setOnline(false);
        f.t.clock.advance(60'000);
        const SupplierOrder made = await(f.repo().createOrder("s1", "sup-1", { { "p1", "Riz", 3, 1500.0, "XAF" } }));
        const CachedResult<SupplierDetail> file = await(f.repo().getSupplierDetail("s1", "sup-1"));
        QVERIFY(file.fromCache);
        QCOMPARE(file.syncedAt, savedAt);
        QCOMPARE(references(file.data.orders), (QStringList { made.clientOrderId, "o1" }));
        // The new order is worth 3 × 1500 = 4500, yet the balance stays at the snapshot's 5000: an
        // unsent order does not move it.
        QCOMPARE(file.data.balance, 5000.0);
        QVERIFY(!file.data.depuisLeTelephone);
    }

    // Here the balance is computed on the device. The open invoice counts for 1000 − 250 = 750.
    // The cancelled one of 700 stays in the list, hence two invoices, but adds nothing; counting
    // it would give 1450.
    void withoutAnswerOrSnapshotTheFileIsBuiltFromTheDevice()
    {
        Fixture f(false, "XOF");
        const Supplier supplier = await(f.repo().createSupplier("s1", "CAMI", "699", std::nullopt));
        // The empty braces leave the unit cost and its currency unknown, which an order line
        // allows.
        await(f.repo().createOrder("s1", supplier.reference(), { { "p1", "Riz", 3, {}, {} } }));
        const SupplierInvoice open = await(f.repo().createInvoice("s1", supplier.reference(), 1000, "XOF"));
        await(f.repo().recordInvoicePayment("s1", open, "CASH", 250));
        const SupplierInvoice other = await(f.repo().createInvoice("s1", supplier.reference(), 700, "XOF"));
        await(f.repo().cancelInvoice("s1", other));
        const CachedResult<SupplierDetail> file = await(f.repo().getSupplierDetail("s1", supplier.reference()));
        QVERIFY(file.fromCache);
        QVERIFY(file.data.depuisLeTelephone);
        QCOMPARE(file.data.supplier.name, QString("CAMI"));
        QCOMPARE(file.data.orders.size(), 1);
        QCOMPARE(file.data.invoices.size(), 2);
        QCOMPARE(file.data.balance, 750.0);
        QCOMPARE(file.data.balanceCurrency, QString("XOF"));
    }

    // The connection is up but the server fails, and the device has neither a snapshot nor a row
    // for this supplier. The user then reads the offline message, not the server's "Panne".
    void nothingAnywhereFailsWithTheOfflineMessage()
    {
        Fixture f;
        f.t.server.on("GET", detailPath, FakeResponse::json(QJsonObject { { "message", "Panne" } }, 500));
        const std::exception_ptr failure = failureOf(f.repo().getSupplierDetail("s1", "sup-1"));
        QVERIFY(failure);
        QCOMPARE(messageOf(failure), QString("Hors ligne : aucune donnée en cache pour la fiche de ce fournisseur."));
    }

    void aMalformedAnswerKeepsTheLastGoodCopy()
    {
        Fixture f;
        keepSnapshot(f, detailJson({ orderJson("o1", "o1") }, {}, 5000));
        // The status is a success, but "supplier" is a string where an object is expected. The
        // answer has to be read in full before it replaces the snapshot, or the good copy would be
        // lost.
        f.t.server.on("GET", detailPath,
            FakeResponse::json(
                QJsonObject { { "supplier", "cassé" }, { "balance", 0 }, { "balanceCurrency", "XAF" } }));
        // Online comes first on purpose: that pass receives the bad answer, and the offline pass
        // then proves that it was not stored.
        for (bool online : { true, false }) {
            f.setOnline(online);
            const CachedResult<SupplierDetail> file = await(f.repo().getSupplierDetail("s1", "sup-1"));
            QVERIFY(file.fromCache);
            QCOMPARE(references(file.data.orders), QStringList { "o1" });
        }
    }

    // The payment changes the invoice, 1000 − 400 = 600 due, while the balance remains the 1000
    // last given by the server.
    void anUnsentPaymentShowsTheNewDueAndLeavesTheBalance()
    {
        Fixture f;
        const QJsonObject invoice = invoiceJson("f1", "f1", 1000);
        keepSnapshot(f, detailJson({}, { invoice }, 1000));
        // The invoice must be in the device's table as well as in the snapshot, because the
        // payment is written to that row.
        await(f.local().insert("supplier_invoices", SupplierInvoice::fromJson(invoice).toRow()));
        f.setOnline(false);
        await(f.repo().recordInvoicePayment("s1", SupplierInvoice::fromJson(invoice), "CASH", 400));
        const CachedResult<SupplierDetail> file = await(f.repo().getSupplierDetail("s1", "sup-1"));
        QCOMPARE(file.data.invoices.size(), 1);
        QCOMPARE(file.data.invoices.first().amountDue, 600.0);
        QCOMPARE(file.data.invoices.first().payments.size(), 1);
        QCOMPARE(file.data.balance, 1000.0);
    }

    // The server's "o9" carries the clientOrderId of the order still waiting on the device, so the
    // two are one order. The device's copy is the one shown while its creation is unanswered; the
    // invoice without an id at the end shows the same.
    void aServerCopyOfAnOrderOnItsWayIsListedOnce()
    {
        Fixture f(false);
        const SupplierOrder made = await(f.repo().createOrder("s1", "sup-1", { { "p1", "Riz", 3, {}, {} } }));
        const SupplierInvoice invoice = await(f.repo().createInvoice("s1", "sup-1", 800, "XAF"));
        // The server has both (their creations' answers are still on their way).
        f.t.server.on("GET", detailPath,
            FakeResponse::json(detailJson({ orderJson("o9", made.clientOrderId), orderJson("o1", "o1") },
                { invoiceJson("f9", invoice.clientInvoiceId, 800) }, 800)));
        // Both routes are in place before the connection returns, so a send that starts at that
        // moment gets no answer and the device does not learn the server's ids.
        f.t.server.on("POST", "/api/shops/s1/supplier-orders", FakeResponse::dropped());
        f.t.server.on("POST", "/api/shops/s1/supplier-invoices", FakeResponse::dropped());
        f.setOnline(true);
        const CachedResult<SupplierDetail> file = await(f.repo().getSupplierDetail("s1", "sup-1"));
        QVERIFY(!file.fromCache);
        QCOMPARE(references(file.data.orders), (QStringList { made.clientOrderId, "o1" }));
        QCOMPARE(file.data.invoices.size(), 1);
        QVERIFY(!file.data.invoices.first().id);
    }

    // Six of ten had been received; after the edit to twelve the count is back at 0, while the
    // status stays as it was. The queued change holds the product, the quantity and the unit cost,
    // without the name or the currency.
    void editingAnOrderRestartsItsReceptions()
    {
        Fixture f(false);
        const SupplierOrder order
            = SupplierOrder::fromJson(orderJson("o1", "o1", "PARTIALLY_RECEIVED", { lineJson("p1", 10, 6) }));
        const SupplierOrder edited
            = await(f.repo().updateOrder("s1", order, { { "p1", "Riz", 12, 90.0, "XAF" } }, std::nullopt));
        QCOMPARE(edited.lines.first().receivedQuantity, 0.0);
        QCOMPARE(edited.status, QString("PARTIALLY_RECEIVED"));
        QCOMPARE(f.unsent().first().payload,
            (QJsonObject { { "orderId", "o1" },
                { "lines",
                    QJsonArray { QJsonObject { { "productId", "p1" }, { "quantity", 12 }, { "unitCost", 90 } } } } }));
    }

    // Every row breaks one condition and meets the other two, so each message can be traced to a
    // single cause.
    void deletionsAreRefusedUnlessPossible_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("known");
        QTest::addColumn<bool>("online");
        QTest::addColumn<QString>("message");
        QTest::newRow("sent") << "SENT" << true << true << "Seule une commande annulée peut être supprimée.";
        QTest::newRow("never sent, online")
            << "CANCELLED" << false << true
            << "Cette commande n’est pas encore arrivée au serveur : attendez la synchronisation, puis réessayez.";
        QTest::newRow("offline") << "CANCELLED" << true << false << "Impossible de supprimer sans connexion.";
    }
    void deletionsAreRefusedUnlessPossible()
    {
        QFETCH(QString, status);
        QFETCH(bool, known);
        QFETCH(bool, online);
        QFETCH(QString, message);
        Fixture f(online);
        SupplierOrder order = SupplierOrder::fromJson(orderJson("o1", "c1", status));
        // Keeps the clientOrderId "c1", which makes it look like an order whose creation the
        // server has not answered.
        if (!known)
            order.id.reset();
        const std::exception_ptr failure = failureOf(f.repo().supprimerUneCommandeAnnulee("s1", order));
        QCOMPARE(messageOf(failure), message);
        // The refusal is decided on the device, before any request, even in the rows that are
        // online.
        QCOMPARE(f.t.server.requestCount(), 0);
    }

    void aDeletedInvoiceLeavesTheDeviceAndTheSnapshot()
    {
        Fixture f;
        // The two identifiers differ, so the DELETE route below is reached only if the server's id
        // is used, not "c-f1".
        QJsonObject cancelled = invoiceJson("f1", "c-f1", 500);
        cancelled.insert("cancelled", true);
        keepSnapshot(f, detailJson({}, { cancelled, invoiceJson("f2", "f2", 300) }, 300));
        await(f.local().insert("supplier_invoices", SupplierInvoice::fromJson(cancelled).toRow()));
        f.t.server.on("DELETE", "/api/shops/s1/supplier-invoices/f1", FakeResponse::empty());
        await(f.repo().supprimerUneFactureAnnulee("s1", SupplierInvoice::fromJson(cancelled)));
        QVERIFY(f.rows("SELECT * FROM supplier_invoices").isEmpty());
        // Offline, the file comes from the snapshot. The deletion therefore has to take the
        // invoice out of the snapshot as well as the table; otherwise "f1" would come back here.
        f.setOnline(false);
        const CachedResult<SupplierDetail> file = await(f.repo().getSupplierDetail("s1", "sup-1"));
        QCOMPARE(file.data.invoices.size(), 1);
        QCOMPARE(file.data.invoices.first().id, std::optional<QString>("f2"));
    }

    // Offline the list fails with its own message instead of coming back empty, so the caller can
    // tell a missing connection from a shop without invoices.
    void invoiceListNeedsTheNetwork()
    {
        Fixture f(false);
        QCOMPARE(messageOf(failureOf(f.repo().listInvoices("s1"))),
            QString("Hors ligne : impossible de charger les factures fournisseur."));
        f.setOnline(true);
        f.t.server.on(
            "GET", "/api/shops/s1/supplier-invoices", FakeResponse::json(QJsonArray { invoiceJson("f1", "f1", 10) }));
        QCOMPARE(await(f.repo().listInvoices("s1")).size(), 1);
    }

    void otherShopsOffersOnlySuppliersNotAlreadyHere()
    {
        Fixture f;
        await(f.repo().applyRemoteSuppliers(
            "s1", { Supplier::fromJson(supplierJson("sup-1", "sup-1", "CAMI", "690123456")) }));
        // Trimmed, the search is a single letter, too short to be sent, as the request count
        // shows. Two letters are enough: " ca " goes out below as "ca".
        QVERIFY(await(f.repo().autresBoutiques("s1", " C ")).isEmpty());
        QCOMPARE(f.t.server.requestCount(), 0);

        // Both candidates share the name of the supplier already here, so the phone decides.
        // "6.90-12 34 56" without its punctuation is 690123456, the number stored above, and "x1"
        // is dropped; "x2" has another number and stays.
        const auto other = [](const QString& id, const QString& phone) {
            return QJsonObject { { "supplierId", id }, { "shopId", "s2" }, { "shopName", "Bonapriso" },
                { "name", "CAMI" }, { "phone", phone } };
        };
        f.t.server.on("GET", "/api/shops/s1/suppliers/other-shops",
            FakeResponse::json(QJsonArray { other("x1", "6.90-12 34 56"), other("x2", "677 00 00 00") }));
        const QList<FournisseurAutreBoutique> found = await(f.repo().autresBoutiques("s1", " ca "));
        QCOMPARE(f.t.server.requests().last().query.queryItemValue("q"), QString("ca"));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().supplierId, QString("x2"));

        // A failed search gives an empty list and not an error, unlike the reads of the file and
        // of the invoices.
        f.t.server.on("GET", "/api/shops/s1/suppliers/other-shops", FakeResponse::json(QJsonObject {}, 500));
        QVERIFY(await(f.repo().autresBoutiques("s1", "cami")).isEmpty());

        f.setOnline(false);
        // Copying works offline because it is queued as an ordinary creation; the supplier has no
        // server id until that is answered.
        const Supplier copied
            = await(f.repo().ajouterDepuis("s1", FournisseurAutreBoutique::fromJson(other("x2", "677"))));
        QVERIFY(!copied.id);
        QCOMPARE(f.unsent().last().operationType, QString("SUPPLIER_CREATED"));
    }
};

QUARNET_GUILESS_TEST(TestSupplierFile)

} // namespace tst_supplier_file

#include "tst_supplier_file.moc"
