/*
 * Follows a change from the moment it is made until the server has it. The repository writes it to
 * the device's table and queues it, flushPending sends the queue, and the answers are folded back
 * into the rows. A refresh replaces the table with the server's list except where a change is
 * still waiting. Most tests start offline so that the queue can be inspected, then set up the
 * server's answers and go online. Others cover refusals, retries, amounts, and the steps
 * registered for synchronisation and cache warming.
 */
#include "core/providers/core_providers.h"
#include "core/sync/cache_warmer.h"
#include "core/sync/sync_steps.h"
#include "supplier_fixture.h"
#include "test_registry.h"
#include "valeurs_de.h"

namespace tst_supplier_repository {

using namespace supplier_fixture;

namespace {

// Inserts the row without queueing anything, as if the order had come from the server; the queue
// then holds just what the test itself does.
SupplierOrder storedOrder(Fixture& f, const QJsonObject& json)
{
    const SupplierOrder order = SupplierOrder::fromJson(json);
    await(f.local().insert("supplier_orders", order.toRow()));
    return order;
}

// The query string is left out; tests that care about it look at the request itself.
QStringList paths(const QList<RecordedRequest>& requests)
{
    return valeursDe(requests, [](const RecordedRequest& r) -> QString { return r.method + ' ' + r.path; });
}

} // namespace

class TestSupplierRepository : public QObject
{
    Q_OBJECT
private slots:
    void localSuppliersSearchesNameInAnyCaseAndPhone()
    {
        Fixture f(false);
        await(f.repo().createSupplier("s1", "Brasseries", "677000111", std::nullopt));
        await(f.repo().createSupplier("s1", "cami Distribution", "699112233", QString("Douala")));
        await(f.repo().createSupplier("s1", "Zénith", "655", std::nullopt));
        const auto names = [&](std::optional<QString> search) {
            return valeursDe(await(f.repo().localSuppliers("s1", false, search)), &Supplier::name);
        };
        // Sorted by character code, so capitals come before small letters and "cami" follows
        // "Zénith".
        QCOMPARE(names(std::nullopt), (QStringList { "Brasseries", "Zénith", "cami Distribution" }));
        QCOMPARE(names(QString("  CAMI ")), QStringList { "cami Distribution" });
        // Found through the phone: 677000111 is the one number of the three that contains "000".
        QCOMPARE(names(QString("000")), QStringList { "Brasseries" });
        // Blanks are trimmed away, and an empty search means no filter.
        QCOMPARE(names(QString("   ")).size(), 3);
        // Accented capitals meet their small letters; "%" and "_" are themselves.
        await(f.repo().createSupplier("s1", "Étoile du Sud", "677000999", std::nullopt));
        QCOMPARE(names(QString("étoile")), QStringList { "Étoile du Sud" });
        QCOMPARE(names(QString("ZÉNITH")), QStringList { "Zénith" });
        // As patterns in SQL's LIKE these would match nearly anything. Taken as plain characters
        // they occur in no name or phone here, so the list is empty.
        QCOMPARE(names(QString("%")), QStringList {});
        QCOMPARE(names(QString("_")), QStringList {});
        QCOMPARE(f.t.server.requestCount(), 0);
    }

    // The creation's answer gives the server's id, whether it reads whole or holds only that id.
    void createdThenDeactivatedOfflineGoesAsCreationThenDeactivationByTheServerIdentifier_data()
    {
        QTest::addColumn<bool>("onlyTheId");
        QTest::newRow("the whole supplier") << false;
        QTest::newRow("only its id") << true;
    }
    // The deactivation is queued while the supplier has no server id, so it names the device's
    // identifier. Its path can be built only once the creation has been answered, which is why the
    // two must go in this order and why the id has to be picked up even from an answer holding
    // nothing else.
    void createdThenDeactivatedOfflineGoesAsCreationThenDeactivationByTheServerIdentifier()
    {
        QFETCH(bool, onlyTheId);
        Fixture f(false);
        const Supplier created = await(f.repo().createSupplier("s1", "CAMI", "699112233", std::nullopt));
        await(f.repo().deactivateSupplier("s1", created.reference()));
        QVERIFY(!created.id);
        // The deactivation takes effect on the device at once: the supplier leaves the default
        // list but can still be found when inactive ones are included.
        QVERIFY(await(f.repo().localSuppliers("s1")).isEmpty());
        QCOMPARE(await(f.repo().localSuppliers("s1", true)).size(), 1);

        const QString client = created.clientSupplierId;
        f.t.server.on("POST", "/api/shops/s1/suppliers",
            FakeResponse::json(
                onlyTheId ? QJsonObject { { "id", "sup-9" } } : supplierJson("sup-9", client, "CAMI"), 201));
        QJsonObject inactive = supplierJson("sup-9", client, "CAMI");
        inactive.insert("active", false);
        f.t.server.on("POST", "/api/shops/s1/suppliers/sup-9/deactivate", FakeResponse::json(inactive));
        f.setOnline(true);
        // A single flush sends both changes: the id learnt from the first answer is used for the
        // second within the same pass.
        await(f.repo().flushPending());

        QCOMPARE(paths(f.t.server.requests()),
            (QStringList { "POST /api/shops/s1/suppliers", "POST /api/shops/s1/suppliers/sup-9/deactivate" }));
        const QJsonObject body = f.t.server.requests().first().json().toObject();
        QCOMPARE(body.value("clientSupplierId").toString(), client);
        QCOMPARE(body.value("name").toString(), QString("CAMI"));
        QVERIFY(f.t.server.requests().last().body.isEmpty());
        const QList<Supplier> stored = await(f.repo().localSuppliers("s1", true));
        // The answer updated the device's row; a second row would mean that it was not recognised
        // by its clientSupplierId.
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().id, std::optional<QString>("sup-9"));
        QVERIFY(!stored.first().active);
        QVERIFY(f.unsent().isEmpty());
    }

    void refreshKeepsUnsentChangesAndDropsWhatTheServerDeleted()
    {
        Fixture f(false);
        // Two suppliers known to the server, with nothing waiting for them yet. "sup-1" is then
        // edited on the device and "sup-2" is left alone, which decides their fate in the refresh.
        await(f.repo().applyRemoteSuppliers("s1",
            { Supplier::fromJson(supplierJson("sup-1", "sup-1", "Ancien nom")),
                Supplier::fromJson(supplierJson("sup-2", "sup-2", "Supprimé sur le serveur")) }));
        await(f.repo().updateSupplier("s1", "sup-1", "Nom du téléphone", "690000000", std::nullopt, std::nullopt));
        const Supplier made = await(f.repo().createSupplier("s1", "Fait ici", "677", std::nullopt));

        f.t.server.on("GET", "/api/shops/s1/suppliers",
            FakeResponse::json(QJsonArray { supplierJson("sup-1", "sup-1", "Nom du serveur", "611") }));
        // Without an answer both changes stay queued, so the refresh has to merge the server's
        // list with them.
        f.t.server.on("PUT", "/api/shops/s1/suppliers/sup-1", FakeResponse::dropped());
        f.t.server.on("POST", "/api/shops/s1/suppliers", FakeResponse::dropped());
        f.setOnline(true);
        const QList<Supplier> listed = await(f.repo().refreshFromBackend("s1"));
        QCOMPARE(
            f.t.server.requestsTo("GET", "/api/shops/s1/suppliers").first().query.queryItemValue("includeInactive"),
            QString("true"));
        // "sup-2" is missing from the server's list and has no waiting change, so it goes. "Fait
        // ici" is missing too but its creation is waiting, so it stays. "sup-1" keeps the name and
        // phone typed on the device.
        QCOMPARE(listed.size(), 2);
        QCOMPARE(listed[0].name, QString("Fait ici"));
        QVERIFY(!listed[0].id);
        QCOMPARE(listed[0].clientSupplierId, made.clientSupplierId);
        QCOMPARE(listed[1].name, QString("Nom du téléphone"));
        QCOMPARE(listed[1].phone, QString("690000000"));

        // Once the change has reached the server, its list is the truth again.
        f.t.server.on("PUT", "/api/shops/s1/suppliers/sup-1",
            FakeResponse::json(supplierJson("sup-1", "sup-1", "Nom du téléphone", "690000000")));
        f.t.server.on("POST", "/api/shops/s1/suppliers",
            FakeResponse::json(supplierJson("sup-3", made.clientSupplierId, "Fait ici", "677"), 201));
        // Lets an hour pass so that the changes whose sends were dropped are due again.
        f.t.clock.advance(3600'000);
        await(f.repo().flushPending());
        QVERIFY(f.unsent().isEmpty());
        // The same list as before, now with an empty queue. It wins this time: "sup-1" takes the
        // server's name, and "Fait ici", sent but not listed, is removed.
        f.t.server.on("GET", "/api/shops/s1/suppliers",
            FakeResponse::json(QJsonArray { supplierJson("sup-1", "sup-1", "Nom du serveur", "611") }));
        const QList<Supplier> after = await(f.repo().refreshFromBackend("s1"));
        QCOMPARE(after.size(), 1);
        QCOMPARE(after[0].name, QString("Nom du serveur"));
    }

    void refreshFailureLeavesTheTableAlone()
    {
        Fixture f;
        await(f.repo().applyRemoteSuppliers("s1", { Supplier::fromJson(supplierJson("sup-1", "sup-1", "CAMI")) }));
        f.t.server.on(
            "GET", "/api/shops/s1/suppliers", FakeResponse::json(QJsonObject { { "message", "Panne" } }, 500));
        // The failure reaches the caller, and the stored suppliers are still there: nothing may be
        // removed before a good list has arrived.
        QVERIFY(failureOf(f.repo().refreshFromBackend("s1")));
        QCOMPARE(await(f.repo().localSuppliers("s1")).size(), 1);
    }

    void receptionKeepsItsStockDeltaOnTheDeviceAndSendsLinesOnly()
    {
        Fixture f(false);
        const SupplierOrder order
            = storedOrder(f, orderJson("o1", "o1", "SENT", { lineJson("p1", 10, 5), lineJson("p2", 4, 0) }));
        // The quantities are totals so far, not additions. "p1" goes from 5 to 9, a stock delta of
        // 4. "p2" has one damaged piece and none received, so it does not appear in the delta.
        const SupplierOrder partial = await(f.repo().receivePartially("s1", order, { { "p1", 9 } }, { { "p2", 1 } }));
        QCOMPARE(partial.status, QString("PARTIALLY_RECEIVED"));
        QCOMPARE(partial.lines[1].damagedQuantity, 1.0);
        QList<PendingOperation> queued = f.unsent();
        QCOMPARE(queued.size(), 1);
        QCOMPARE(queued[0].payload.value("stockDelta").toObject(), (QJsonObject { { "p1", 4 } }));

        // Nothing grew: no delta at all. Everything received: "RECEIVED".
        const SupplierOrder same = await(f.repo().receivePartially("s1", partial, { { "p1", 9 } }, {}));
        QVERIFY(!f.unsent().last().payload.contains("stockDelta"));
        // Ten of ten and four of four: with no line short, the status moves from
        // "PARTIALLY_RECEIVED" to "RECEIVED".
        const SupplierOrder done = await(f.repo().receivePartially("s1", same, { { "p1", 10 }, { "p2", 4 } }, {}));
        QCOMPARE(done.status, QString("RECEIVED"));
        // The stored row must equal the returned order, since the app goes on from either.
        QCOMPARE(SupplierOrder::fromRow(f.rows("SELECT * FROM supplier_orders").first()), done);

        f.t.server.on("POST", "/api/shops/s1/supplier-orders/o1/receive-partial",
            FakeResponse::json(orderJson("o1", "o1", "RECEIVED", { lineJson("p1", 10, 10), lineJson("p2", 4, 4) })));
        f.setOnline(true);
        await(f.repo().flushPending());
        const QList<RecordedRequest> sent
            = f.t.server.requestsTo("POST", "/api/shops/s1/supplier-orders/o1/receive-partial");
        // The three receptions are sent one by one, even the second, which changed no quantity.
        QCOMPARE(sent.size(), 3);
        const QJsonObject body = sent.first().json().toObject();
        // The delta stays on the device; the server gets the lines.
        QCOMPARE(body.keys(), QStringList { "lines" });
        // The total of 9 is sent, not the delta of 4. Damage was given for "p2" alone, so "p1"
        // goes out with 0.
        QCOMPARE(body.value("lines").toArray().first().toObject(),
            (QJsonObject { { "productId", "p1" }, { "received", 9 }, { "damaged", 0 } }));
    }

    // Seven rounds for each status. A 422 counts as an attempt and the fifth one blocks the
    // change, so rounds six and seven send nothing. A 409 counts too but does not block, giving
    // seven requests. A 503 is also sent seven times but leaves no trace as an attempt.
    void refusalsAreSummarisedByClass_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("requests");
        QTest::addColumn<bool>("dejaTentee");
        QTest::addColumn<bool>("bloquee");
        QTest::newRow("422 five times blocks") << 422 << 5 << true << true;
        QTest::newRow("409 never blocks") << 409 << 7 << true << false;
        QTest::newRow("503 is not an attempt") << 503 << 7 << false << false;
    }
    void refusalsAreSummarisedByClass()
    {
        QFETCH(int, status);
        QFETCH(int, requests);
        QFETCH(bool, dejaTentee);
        QFETCH(bool, bloquee);
        Fixture f(false);
        // The id and the clientOrderId differ, so the summary found under "o1" below shows that
        // the server's id is the key once it is known.
        const SupplierOrder order = storedOrder(f, orderJson("o1", "c1", "DRAFT"));
        const SupplierOrder sent = await(f.repo().markOrderSent("s1", order));
        QCOMPARE(sent.status, QString("SENT"));
        const QString path = "/api/shops/s1/supplier-orders/o1/send";
        f.t.server.on(
            "POST", path, FakeResponse::json(QJsonObject { { "message", " Commande verrouillée " } }, status));
        f.setOnline(true);
        for (int round = 0; round < 7; ++round) {
            await(f.repo().flushPending());
            // Two hours is longer than the wait between tries, so each round finds the change due
            // again. Without it the counts of seven would not be reached.
            f.t.clock.advance(2 * 3600'000);
        }
        QCOMPARE(f.t.server.count("POST", path), requests);
        const auto summaries = await(f.repo().modificationsNonTransmises("s1", { sent }));
        QCOMPARE(summaries.size(), 1);
        const ModificationNonTransmise summary = summaries.value("o1");
        QCOMPARE(summary.geste, QString("envoi de la commande"));
        QCOMPARE(summary.dejaTentee, dejaTentee);
        QCOMPARE(summary.bloquee, bloquee);
        // The server's message is kept without its surrounding blanks. For a 503 nothing is
        // claimed about it.
        if (status != 503)
            QCOMPARE(summary.messageServeur, std::optional<QString>("Commande verrouillée"));
    }

    void retryAskedByTheUserSendsABlockedChangeNow()
    {
        Fixture f(false);
        const SupplierOrder order = storedOrder(f, orderJson("o1", "c1", "DRAFT"));
        const SupplierOrder sent = await(f.repo().markOrderSent("s1", order));
        const QString path = "/api/shops/s1/supplier-orders/o1/send";
        f.t.server.on("POST", path, FakeResponse::json(QJsonObject { { "message", "Non" } }, 422));
        f.setOnline(true);
        // Five refusals with 422 are exactly what it takes to block the change; from then on
        // flushPending passes over it.
        for (int round = 0; round < 5; ++round) {
            await(f.repo().flushPending());
            f.t.clock.advance(2 * 3600'000);
        }
        QVERIFY(await(f.repo().modificationsNonTransmises("s1", { sent })).value("o1").bloquee);

        f.t.server.on("POST", path, FakeResponse::json(orderJson("o1", "c1", "SENT")));
        int ticks = 0;
        QObject listener;
        // Counts the signals that tell the rest of the app that synchronisation moved on. The
        // check below asks for at least one, so their exact number may change.
        f.t.container.listen<int>(syncTickProvider, &listener, [&](int, int) { ++ticks; });
        await(f.repo().reprendreEnvoi("s1", sent));
        // Five refused tries and the one asked for by the user.
        QCOMPARE(f.t.server.count("POST", path), 6);
        QVERIFY(ticks >= 1);
        QVERIFY(await(f.repo().modificationsNonTransmises("s1", { sent })).isEmpty());
    }

    // A summary is filed under the server's id when the object has one, otherwise under the
    // device's identifier. The queued change keeps the name it was given when it was made, so the
    // lookup has to accept both.
    void changesNamingTheDeviceIdentifierStillCountOnceTheServerAnswered()
    {
        Fixture f(false);
        const Supplier supplier = await(f.repo().createSupplier("s1", "CAMI", "699", std::nullopt));
        const SupplierInvoice invoice = await(f.repo().createInvoice("s1", supplier.reference(), 1000, "XAF"));
        const SupplierInvoice paid = await(f.repo().recordInvoicePayment("s1", invoice, "CASH", 400));
        auto summaries = await(f.repo().modificationsNonTransmisesDesFactures("s1", { paid }));
        // The invoice's creation is waiting as well; the summary names the later change, the
        // payment.
        QCOMPARE(summaries.value(invoice.clientInvoiceId).geste, QString("versement"));

        // The server knows the invoice now, the payment still names the device's identifier.
        SupplierInvoice known = paid;
        known.id = "f9";
        summaries = await(f.repo().modificationsNonTransmisesDesFactures("s1", { known }));
        QCOMPARE(summaries.value("f9").geste, QString("versement"));
        SupplierOrder order = await(f.repo().createOrder("s1", supplier.reference(), { { "p1", "Riz", 3, {}, {} } }));
        const SupplierOrder closed = await(f.repo().closeOrder("s1", order));
        // Set on the copy taken before closing, to imitate an order whose creation has just been
        // answered while its closure still names the device's identifier.
        order.id = "o9";
        QCOMPARE(await(f.repo().modificationsNonTransmises("s1", { order })).value("o9").geste, QString("clôture"));
        QCOMPARE(closed.status, QString("CLOSED"));
    }

    // The server accepted the payment: whatever its answer carries, it is posted once and marked sent.
    void aPaymentAcceptedWithAnyAnswerIsSentOnce_data()
    {
        // From an empty object to no body and plain text: none of these can be read as an invoice,
        // yet all are successes.
        QTest::addColumn<FakeResponse>("answer");
        QTest::newRow("201 {}") << FakeResponse::json(QJsonObject {}, 201);
        QTest::newRow("200 empty") << FakeResponse::bytes({}, "application/json", 200);
        QTest::newRow("204") << FakeResponse::empty(204);
        QTest::newRow("200 with text") << FakeResponse::bytes("OK", "text/plain", 200);
    }
    void aPaymentAcceptedWithAnyAnswerIsSentOnce()
    {
        QFETCH(FakeResponse, answer);
        Fixture f(false);
        const SupplierInvoice invoice = SupplierInvoice::fromJson(invoiceJson("f1", "cf1", 1000));
        await(f.local().insert("supplier_invoices", invoice.toRow()));
        const SupplierInvoice paid = await(f.repo().recordInvoicePayment("s1", invoice, "CASH", 400));
        const QString path = "/api/shops/s1/supplier-invoices/f1/payments";
        f.t.server.on("POST", path, answer);
        f.setOnline(true);
        // Six rounds, far enough apart for a retry to be due. Were an unreadable answer taken for
        // a failure, the payment would be posted again, and the count below would exceed 1.
        for (int round = 0; round < 6; ++round) {
            await(f.repo().flushPending());
            f.t.clock.advance(2 * 3600'000);
        }
        QCOMPARE(f.t.server.count("POST", path), 1);
        QVERIFY(f.unsent().isEmpty());
        QVERIFY(await(f.repo().modificationsNonTransmisesDesFactures("s1", { paid })).isEmpty());
        // The device keeps its own copy of the payment until the next read.
        QCOMPARE(SupplierInvoice::fromRow(f.rows("SELECT * FROM supplier_invoices").first()).amountPaid, 400.0);
    }

    void paymentBeyondTheDueSettlesWithANegativeDue()
    {
        Fixture f(false);
        const SupplierInvoice invoice = await(f.repo().createInvoice(
            "s1", "sup-1", 1000, "XAF", QString("o1"), QDateTime(QDate(2026, 4, 15), QTime(0, 0))));
        // The due date travels as a plain date without a time, and the currency given to
        // createInvoice is not part of the queued change.
        QCOMPARE(f.unsent().first().payload,
            (QJsonObject { { "clientInvoiceId", invoice.clientInvoiceId }, { "supplierId", "sup-1" },
                { "orderId", "o1" }, { "amount", 1000 }, { "dueDate", "2026-04-15" } }));
        // 1000 − 1200 = −200: the excess is kept as a negative due instead of being cut to 0, and
        // the invoice counts as settled.
        const SupplierInvoice paid = await(f.repo().recordInvoicePayment("s1", invoice, "MOBILE_MONEY", 1200));
        QCOMPARE(paid.amountDue, -200.0);
        QVERIFY(paid.settled);
        QCOMPARE(paid.payments.size(), 1);
        // The call names no currency; the payment takes that of its invoice.
        QCOMPARE(paid.payments.first().currency, QString("XAF"));
        const QJsonObject payload = f.unsent().last().payload;
        // The invoice has no server id yet, so the payment points to it by the device's identifier
        // and carries an identifier of its own.
        QCOMPARE(payload.value("invoiceId").toString(), invoice.clientInvoiceId);
        QVERIFY(!payload.value("clientPaymentId").toString().isEmpty());
        QCOMPARE(SupplierInvoice::fromRow(f.rows("SELECT * FROM supplier_invoices").first()), paid);
    }

    void twoQuickChangesNeverRunTwoPassesAtOnce()
    {
        Fixture f;
        int created = 0;
        // The delay holds the first answer back for 150 ms, so the second creation arrives while a
        // pass is still running. The handler keeps a reference to the local counter, so the sends
        // have to be over before the test returns; settle() sees to that.
        f.t.server.on("POST", "/api/shops/s1/suppliers", [&](const RecordedRequest& r) {
            const QJsonObject body = r.json().toObject();
            ++created;
            return FakeResponse::json(supplierJson("sup-" + QString::number(created),
                                          body.value("clientSupplierId").toString(), body.value("name").toString()),
                201)
                .delayed(150);
        });
        await(f.repo().createSupplier("s1", "Un", "1", std::nullopt));
        await(f.repo().createSupplier("s1", "Deux", "2", std::nullopt));
        f.settle();
        // A second pass running alongside would find the first creation still queued and post it
        // again, making three requests.
        QCOMPARE(f.t.server.count("POST", "/api/shops/s1/suppliers"), 2);
        QStringList clients;
        for (const RecordedRequest& r : f.t.server.requests())
            clients << r.json().toObject().value("clientSupplierId").toString();
        // Two requests could also be the same supplier twice; two distinct identifiers rule that
        // out.
        clients.removeDuplicates();
        QCOMPARE(clients.size(), 2);
        QVERIFY(f.unsent().isEmpty());
    }

    void coordinatorAndWarmerStepsAreRegistered()
    {
        Fixture f(false);
        // Has to come before the lookups below, which find the steps by name. The names differ by
        // one letter: "fournisseur" is the sending pass, "fournisseurs" the read that warms the
        // cache.
        enregistrerLesEtapesFournisseurs(f.t.container);
        await(f.repo().createSupplier("s1", "CAMI", "699", std::nullopt));
        // The identifier is read back from the queue so that the answer matches the supplier made
        // above.
        f.t.server.on("POST", "/api/shops/s1/suppliers",
            FakeResponse::json(
                supplierJson("sup-1", f.unsent().first().payload.value("clientSupplierId").toString(), "CAMI")));
        f.t.server.on("GET", "/api/shops/s1/suppliers", FakeResponse::json(QJsonArray {}));
        f.setOnline(true);
        const SyncSteps::Pass* pass = f.t.container.read(syncStepsProvider).find("fournisseur");
        QVERIFY(pass);
        // The pass must empty the queue by itself, without a call to flushPending from the test.
        await((*pass)(f.t.container));
        QVERIFY(f.unsent().isEmpty());
        const CacheWarmSteps::Read* read = f.t.container.read(cacheWarmStepsProvider).find("fournisseurs");
        QVERIFY(read);
        await((*read)(f.t.container, "s1"));
        // One list request in total, after both steps have run.
        QCOMPARE(f.t.server.count("GET", "/api/shops/s1/suppliers"), 1);
    }
};

QUARNET_GUILESS_TEST(TestSupplierRepository)

} // namespace tst_supplier_repository

#include "tst_supplier_repository.moc"
