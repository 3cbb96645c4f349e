/*
 * Drives the supplier detail screen against a fake server, a local database and a clock that the
 * tests move. DetailFixture answers the detail request, pushes the screen and waits for its first
 * load; the tests then click widgets found by object name and look at the labels, the requests
 * received and the operations left in the queue. Changes recorded offline stay queued, which lets
 * a test read their payload or have the server refuse them later. Changes written behind the
 * screen's back are looked for after reload(). The last test checks the wording of unsent changes
 * without building a screen.
 */
#include "../data/supplier_fixture.h"
#include "boutique_de_test.h"
#include "core/providers/core_providers.h"
#include "core/sync/sync_queue_service.h"
#include "design/app_theme.h"
#include "features/supplier/data/supplier_providers.h"
#include "features/supplier/presentation/supplier_detail_screen.h"
#include "queued_sales.h"
#include "screen_test.h"
#include "shared/widgets/navigator.h"
#include "test_registry.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tst_supplier_detail_screen {

using namespace supplier_fixture;

namespace {

const QString detailPath = QStringLiteral("/api/shops/s1/suppliers/sup-1");

// The one id is passed twice so that the invoice's object names and its server path can both be
// written with it.
QJsonObject invoiceDue(const QString& id, double amount)
{
    return invoiceJson(id, id, amount);
}

// A supplier screen already loaded and shown above a plain list page. The base Fixture is built
// before the members, which the harness needs since it takes the clock from t.
struct DetailFixture : Fixture
{
    explicit DetailFixture(QJsonObject detail) : harness(QSize(1280, 720), t.clock)
    {
        // The answer must be registered before the screen is pushed, because the first load asks
        // for this path.
        t.server.on("GET", detailPath, FakeResponse::json(detail));
        harness.show(new QLabel("Liste"));
        screen = new SupplierDetailScreen(
            t.container, boutiqueEnFrancs("s1"), Supplier::fromJson(supplierJson("sup-1", "sup-1", "CAMI")));
        // The spy is connected before the push so that a load ending during the push is not
        // missed. For the same reason the check below first looks for a signal already caught:
        // wait() only returns true for a new one.
        QSignalSpy loaded(screen.data(), &SupplierDetailScreen::chargementTermine);
        harness.pushKeepingResult(screen, std::make_shared<QVariant>(), &closed);
        QVERIFY(!loaded.isEmpty() || loaded.wait(quarnetWaitCeilingMs));
        harness.settle();
    }
    // Gives the button texts of one order's card in the order findChildren meets them. The list is
    // empty when the card has no action button and also when there is no such card.
    QStringList actions(const QString& reference) const
    {
        QStringList labels;
        if (QWidget* card = harness.find("commande-" + reference))
            for (QPushButton* b : card->findChildren<QPushButton*>("action-commande"))
                labels << b->text();
        return labels;
    }
    // Clicks the refresh button and returns once the new load has ended, with the spy in place
    // before the click. Tests call it after changing the local data directly.
    void reload()
    {
        QSignalSpy loaded(screen.data(), &SupplierDetailScreen::chargementTermine);
        QVERIFY(harness.click("actualiser"));
        QVERIFY(!loaded.isEmpty() || loaded.wait(quarnetWaitCeilingMs));
        harness.settle();
    }

    ScreenHarness harness;
    QPointer<SupplierDetailScreen> screen;
    bool closed = false;
};

} // namespace

class TestSupplierDetailScreen : public QObject
{
    Q_OBJECT
private slots:
    // Each order stands in a different status, and the buttons expected follow from the status
    // alone. ON_HOLD plays a status the screen has no label for: it is shown as received and
    // offers no action.
    void eachStatusOffersItsButtonsAndAPartialLineSaysWhatIsLeft()
    {
        QJsonObject partial
            = orderJson("o3", "o3", "PARTIALLY_RECEIVED", { lineJson("p1", 10, 6), lineJson("p2", 5, 7) });
        // Qt's JSON values are copies, so the changed line has to be put back into the array and
        // the array back into the order.
        QJsonArray lines = partial.value("lines").toArray();
        QJsonObject first = lines.at(0).toObject();
        first.insert("damagedQuantity", 1);
        lines.replace(0, first);
        partial.insert("lines", lines);
        DetailFixture f(detailJson(QJsonArray { orderJson("o1", "o1", "DRAFT"), orderJson("o2", "o2", "SENT"), partial,
                                       orderJson("o4", "o4", "RECEIVED"), orderJson("o5", "o5", "CLOSED"),
                                       orderJson("o6", "o6", "CANCELLED"), orderJson("o7", "o7", "ON_HOLD") },
            {}, 1500));
        QCOMPARE(f.actions("o1"), (QStringList { "Envoyer", "Annuler" }));
        QCOMPARE(f.actions("o2"), (QStringList { "Réceptionner", "Annuler" }));
        QCOMPARE(f.actions("o3"), (QStringList { "Réceptionner", "Clôturer" }));
        for (const QString o : { "o4", "o5", "o6", "o7" })
            QVERIFY2(f.actions(o).isEmpty(), qPrintable(o));
        QVERIFY(f.harness.shows("ON_HOLD"));
        // For P1, 10 ordered less 6 received leaves 4, with the damaged unit mentioned beside it
        // and not added to the 4. P2 received 7 for 5 ordered, so nothing is left and no such text
        // appears for it.
        QVERIFY(f.harness.shows("P1 : 4 à recevoir (dont 1 abîmé(s))"));
        QVERIFY(!f.harness.shows("P2 : "));
        QVERIFY(f.harness.shows("1 500 FCFA"));
        QVERIFY(f.harness.shows("Aucune facture pour ce fournisseur."));
    }

    // A recorded value of 0 marks the rows where the dialog must refuse the text; the test
    // branches on it.
    void thePaymentDialogOpensAtTheAmountDueAndRecordsWhatIsTyped_data()
    {
        QTest::addColumn<double>("due");
        QTest::addColumn<QString>("prefilled");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("recorded");
        QTest::newRow("whole, decimal comma") << 250.0 << "250"
                                              << "150,75" << 150.75;
        // A whole amount is prefilled without decimals, one with cents with two decimals and a
        // point. Typing accepts the comma as well.
        QTest::newRow("cents") << 12.5 << "12.50"
                               << "12,50" << 12.5;
        // Refused next to the field, the dialog open.
        QTest::newRow("zero records nothing") << 250.0 << "250"
                                              << "0" << 0.0;
        QTest::newRow("letters record nothing") << 250.0 << "250"
                                                << "abc" << 0.0;
        // What remains of "15 000" once a zero is deleted. The blank no longer separates a group
        // of three digits, so the text is refused instead of being taken as 1500.
        QTest::newRow("a digit deleted records nothing") << 15000.0 << "15000"
                                                         << "15 00" << 0.0;
    }
    void thePaymentDialogOpensAtTheAmountDueAndRecordsWhatIsTyped()
    {
        QFETCH(double, due);
        QFETCH(QString, prefilled);
        QFETCH(QString, typed);
        QFETCH(double, recorded);
        DetailFixture f(detailJson({}, QJsonArray { invoiceDue("i1", due) }));
        // Offline, the payment stays in the queue, where its payload can be read at the end.
        f.setOnline(false);
        QVERIFY(f.harness.click("verser-i1"));
        QTRY_VERIFY(f.harness.find("montant-versement"));
        auto* amount = f.harness.find<QLineEdit>("montant-versement");
        QCOMPARE(amount->text(), prefilled);
        // The dialog opens on a method that takes money from the till, so the hint about the
        // drawer is there before any choice is made.
        QVERIFY(f.harness.find("indice-caisse-du-versement"));
        QVERIFY(f.harness.shows("Cet argent sort du tiroir"));
        auto* methods = f.harness.find<QComboBox>("mode-versement");
        // Index 4 is the card, counting from 0 in the list of payment methods: cash, cash outside
        // the register, two mobile wallets, card. Reordering that list breaks this line and the
        // method checked at the end. A card payment does not touch the till, so the hint must
        // disappear.
        methods->setCurrentIndex(4);
        f.harness.settle();
        QVERIFY(!f.harness.find("indice-caisse-du-versement")->isVisible());
        amount->setText(typed);
        // An accepted amount ends with actionTerminee, which is waited for. A refused one stays in
        // the dialog, so the test only lets the screen settle, then checks the error label and
        // that the field is still there.
        if (recorded > 0) {
            QVERIFY(f.harness.clickAndWait(
                "confirmation-confirmer", f.screen.data(), &SupplierDetailScreen::actionTerminee));
        } else {
            QVERIFY(f.harness.click("confirmation-confirmer"));
            f.harness.settle();
            auto* refusal = f.harness.find<QLabel>("montant-versement-erreur");
            QVERIFY(refusal && refusal->isVisible());
            QCOMPARE(refusal->text(), "Entrez un montant valide.");
            QVERIFY(f.harness.find("montant-versement"));
        }
        QList<PendingOperation> payments = f.unsent();
        // Only payments matter here, so operations of other types are dropped before counting.
        payments.removeIf([](const PendingOperation& op) { return op.operationType != "SUPPLIER_PAYMENT_RECORDED"; });
        if (recorded == 0) {
            QVERIFY(payments.isEmpty());
            return;
        }
        QCOMPARE(payments.size(), 1);
        QCOMPARE(payments.first().payload.value("amount").toDouble(), recorded);
        QCOMPARE(payments.first().payload.value("method").toString(), QString("CARD"));
    }

    // The supplier's file left (back) while a payment of an invoice is being sent: the answer comes once the screen
    // is gone, and the payment is on the server with nothing left waiting.
    void leavingTheSupplierWhileAPaymentIsSentKeepsIt()
    {
        DetailFixture f(detailJson({}, QJsonArray { invoiceDue("i1", 300) }));
        const QString path = "/api/shops/s1/supplier-invoices/i1/payments";
        f.t.server.on("POST", path, FakeResponse::json(QJsonObject {}, 201));
        // The lambda holds the clicks that start the request. The helper gets the server, the path
        // and the screen so that it can leave the page while that request is running.
        QVERIFY(f.harness.leaveWhileItsRequestRuns(f.t.server, "POST", path, f.screen, [&f] {
            QVERIFY(f.harness.click("verser-i1"));
            QTRY_VERIFY(f.harness.find("montant-versement"));
            f.harness.find<QLineEdit>("montant-versement")->setText("100");
            QVERIFY(f.harness.click("confirmation-confirmer"));
        }));
        // Exactly one POST with the typed 100: leaving the page neither cancels the payment nor
        // sends it a second time.
        QCOMPARE(f.t.server.count("POST", path), 1);
        QCOMPARE(f.t.server.requestsTo("POST", path).first().json().toObject().value("amount").toDouble(), 100.0);
        QList<PendingOperation> payments = f.unsent();
        payments.removeIf([](const PendingOperation& op) { return op.operationType != "SUPPLIER_PAYMENT_RECORDED"; });
        QVERIFY(payments.isEmpty());
    }

    void aBlockedInvoiceChangeShowsItsRedTextAndARetry()
    {
        DetailFixture f(detailJson({}, QJsonArray { invoiceDue("i1", 300) }));
        const SupplierInvoice invoice = SupplierInvoice::fromJson(invoiceDue("i1", 300));
        // The invoice is put in the local table first, so the payment is recorded against an
        // invoice that exists there.
        await(f.local().insert("supplier_invoices", invoice.toRow()));
        // The payment is recorded offline to make it wait in the queue. The refusal is registered
        // before going online again, so that the attempts meet the 422.
        f.setOnline(false);
        await(f.repo().recordInvoicePayment("s1", invoice, "CASH", 100));
        const QString path = "/api/shops/s1/supplier-invoices/i1/payments";
        f.t.server.on("POST", path, FakeResponse::json(QJsonObject { { "message", "Montant refusé" } }, 422));
        f.setOnline(true);
        // Five refused sends block the change. The clock moves on after each one so that the next
        // flush finds the operation due again.
        for (int round = 0; round < 5; ++round) {
            await(f.repo().flushPending());
            f.t.clock.advance(2 * 3600'000);
        }
        f.reload();
        QWidget* block = f.harness.find("facture-non-transmise-i1");
        QVERIFY(block);
        // The red text must carry the server's own message, and the retry button must sit in the
        // same block as the invoice it concerns.
        auto* text = block->findChild<QLabel*>("modification-non-transmise");
        QVERIFY(text->text().startsWith("Le serveur n’a pas enregistré : "));
        QVERIFY(text->text().contains("Montant refusé"));
        QVERIFY(text->styleSheet().contains(AppColors::error.name()));
        QVERIFY(block->findChild<QPushButton*>("reessayer-envoi"));
    }

    // An order's prices refused five times, then newer prices accepted: the order's own retry asks before the
    // old prices go again, as the pending operations screen does.
    void aRetryOfAnOvertakenOrderChangeAsksFirst_data()
    {
        QTest::addColumn<bool>("sendAnyway");
        QTest::newRow("sent anyway") << true;
        QTest::newRow("abandoned") << false;
    }
    void aRetryOfAnOvertakenOrderChangeAsksFirst()
    {
        QFETCH(bool, sendAnyway);
        DetailFixture f(detailJson(QJsonArray { orderJson("o1", "o1", "SENT") }));
        enregistrerLesEtapesFournisseurs(f.t.container);
        const QString path = "/api/shops/s1/supplier-orders/o1";
        f.t.server.on("PUT", path, FakeResponse::json(QJsonObject {}, 200));
        // Builds the payload of a price change; only the unit cost differs between the refused
        // change and the accepted one.
        const auto prices = [](double unitCost) {
            const QJsonObject line { { "productId", "p1" }, { "quantity", 10 }, { "unitCost", unitCost } };
            return QJsonObject { { "orderId", "o1" }, { "lines", QJsonArray { line } } };
        };
        // The times make the old change overtaken: it dates from one hour ago, the newer one was
        // made 60 seconds after it and synced 90 seconds after it.
        const QDateTime at = f.t.clock.now().addSecs(-3600);
        // Written straight into the queue as already refused five times, which saves replaying the
        // refusals through the server.
        PendingOperation old = refusee(operationEnFile("old", "SUPPLIER_ORDER_UPDATED", at, prices(700)),
            SortDeLOperation::chargeUtileInvalide, "serveur: Refusé", 5, at);
        old.shopId = "s1";
        ecrireEnFile(f.local(), old);
        PendingOperation accepted = operationEnFile("new", "SUPPLIER_ORDER_UPDATED", at.addSecs(60), prices(650));
        accepted.shopId = "s1";
        accepted.syncedAt = at.addSecs(90);
        ecrireEnFile(f.local(), accepted);
        f.reload();
        QVERIFY(f.harness.click("reessayer-envoi"));
        QTRY_VERIFY(f.harness.find("depassee-dialog"));
        // Nothing may be sent while the question is open, otherwise the old price of 700 would
        // replace the accepted 650 before the user answers.
        QCOMPARE(f.t.server.count("PUT", path), 0);
        QSignalSpy loaded(f.screen.data(), &SupplierDetailScreen::chargementTermine);
        QVERIFY(f.harness.click(sendAnyway ? "depassee-envoyer" : "depassee-abandonner"));
        QVERIFY(!loaded.isEmpty() || loaded.wait(quarnetWaitCeilingMs));
        f.harness.settle();
        // Sending anyway gives one PUT, abandoning gives none. Either answer takes the old change
        // out of the queue.
        QCOMPARE(f.t.server.count("PUT", path), sendAnyway ? 1 : 0);
        const QList<PendingOperation> left = await(f.t.container.read(syncQueueServiceProvider).pendingOperations());
        QVERIFY(left.isEmpty());
    }

    void unsentChangesAreWordedByState_data()
    {
        QTest::addColumn<bool>("bloquee");
        QTest::addColumn<bool>("tentee");
        QTest::addColumn<bool>("facture");
        QTest::addColumn<QString>("message"); // empty: the server gave none
        QTest::addColumn<QString>("expected");
        const QString non = QStringLiteral("Non");
        const QString aucun;
        // A change never tried is worded as waiting, and the message is left out even though one
        // is given.
        QTest::newRow("waiting") << false << false << true << non << "En attente d’envoi au serveur : versement.";
        QTest::newRow("order tried") << false << true << false << non
                                     << "Envoi au serveur pas encore réussi : versement. Un nouvel essai se fera tout "
                                        "seul. Non";
        // A blocked order change sends the reader to the order and the stock of its products; a
        // blocked invoice change sends them to the invoice alone.
        QTest::newRow("order blocked")
            << true << true << false << non
            << "Envoi au serveur impossible : versement. Non Cet envoi ne repartira pas seul — vérifiez cette commande "
               "et le stock de ses produits.";
        // Without the server's words: one blank between the sentences, none at the end.
        QTest::newRow("invoice tried, no message")
            << false << true << true << aucun
            << "Le serveur n’a pas encore enregistré : versement. Un nouvel essai se fera tout seul ; si ce message "
               "reste, vérifiez le montant.";
        QTest::newRow("order tried, no message")
            << false << true << false << aucun
            << "Envoi au serveur pas encore réussi : versement. Un nouvel essai se "
               "fera tout seul.";
        QTest::newRow("invoice blocked, blank message")
            << true << true << true << QStringLiteral("  ")
            << "Le serveur n’a pas enregistré : versement. Cet envoi ne repartira pas seul — vérifiez cette facture.";
    }
    void unsentChangesAreWordedByState()
    {
        QFETCH(bool, bloquee);
        QFETCH(bool, tentee);
        QFETCH(bool, facture);
        QFETCH(QString, message);
        QFETCH(QString, expected);
        // An empty message in the table becomes no message at all, while the row with two blanks
        // passes them on as a real value. Both must read as if the server had said nothing.
        const ModificationNonTransmise change { "versement", tentee,
            message.isEmpty() ? std::nullopt : std::optional<QString>(message), bloquee };
        QCOMPARE(SupplierDetailScreen::messageDeModification(change, facture), expected);
    }
};

QUARNET_TEST(TestSupplierDetailScreen)

} // namespace tst_supplier_detail_screen

#include "tst_supplier_detail_screen.moc"
