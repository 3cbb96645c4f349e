/*
 * Drives the new-invoice screen, the due-date banner and the invoice detail screen, and compares
 * what they show with what reaches the local database and the queue of unsent operations. The
 * tests build their data from the JSON helpers of the supplier fixture, and those that need a
 * whole screen show it in a ScreenHarness that runs on the fixture's clock, so the Fixture has to
 * be built before the harness. Saving and cancelling finish through a signal, which the tests wait
 * for before they look at the result. The banner test needs neither fixture nor harness, since the
 * banner takes the invoice and the current time directly.
 */
#include "../data/supplier_fixture.h"
#include "boutique_de_test.h"
#include "design/app_theme.h"
#include "features/supplier/presentation/bandeau_etat_facture.h"
#include "features/supplier/presentation/bouton_supprimer_annule.h"
#include "features/supplier/presentation/new_supplier_invoice_screen.h"
#include "features/supplier/presentation/supplier_invoice_detail_screen.h"
#include "screen_test.h"
#include "shared/widgets/dropdown_form_field.h"
#include "shared/widgets/text_form_field.h"
#include "test_registry.h"

#include <QComboBox>
#include <QLabel>

namespace tst_supplier_invoice_screens {

using namespace supplier_fixture;

namespace {

Shop boutique()
{
    return boutiqueNommee("s1", "Akwa");
}

// The total and its partial flag are set after parsing, so a test picks them freely without having
// to describe order lines that add up to them.
SupplierOrder commande(const QString& id, const QString& status, std::optional<double> total, bool partial = false)
{
    SupplierOrder order = SupplierOrder::fromJson(orderJson(id, id, status));
    order.orderedTotal = total;
    order.orderedTotalIsPartial = partial;
    return order;
}

} // namespace

class TestSupplierInvoiceScreens : public QObject
{
    Q_OBJECT
private slots:
    // Six orders go in and three can be chosen: s, r and x. The draft, the partially received and
    // the cancelled one are left out. The test then checks when the ordered total is copied into
    // the amount, and which amount is finally queued.
    void onlySentOrReceivedOrdersAreOfferedAndTheirTotalPrefills()
    {
        Fixture f(false);
        ScreenHarness harness(QSize(1280, 720), f.t.clock);
        // Order x is received but its total is marked partial, which separates the two rules: it
        // can be chosen, yet its 900 is not offered as an amount.
        auto* screen = new NewSupplierInvoiceScreen(f.t.container, boutique(),
            Supplier::fromJson(supplierJson("sup-1", "sup-1", "CAMI")),
            { commande("d", "DRAFT", 10), commande("s", "SENT", 150000), commande("p", "PARTIALLY_RECEIVED", 5),
                commande("r", "RECEIVED", 1250.5), commande("x", "RECEIVED", 900, true),
                commande("c", "CANCELLED", 1) });
        harness.show(screen);
        QCOMPARE(screen->eligibleOrders().size(), 3);
        // Nothing chosen yet: the drop-down says what to choose.
        auto* order = harness.find<DropdownFormField>("commande-liee");
        QCOMPARE(order->comboBox()->currentIndex(), -1);
        QCOMPARE(order->comboBox()->placeholderText(), QString("Choisissez la commande de cette facture"));
        auto* amount = harness.find<TextFormField>("montant-facture");
        // The choice is made through the screen's own handler, by order id, and not through the
        // drop-down.
        screen->onOrderSelected(QString("s"));
        QCOMPARE(amount->text(), QString("150000"));
        amount->setText("");
        screen->onOrderSelected(QString("r"));
        // A whole total is written without decimals (150000), any other with two: 1250.5 becomes
        // 1250.50.
        QCOMPARE(amount->text(), QString("1250.50"));
        amount->setText("");
        screen->onOrderSelected(QString("x"));
        // A partial total would understate the invoice, so the field stays as it was.
        QCOMPARE(amount->text(), QString());
        // What the user typed outranks the order's total: choosing s afterwards leaves 1500,75 and
        // does not put 150000 back. The comma is deliberate, as the queued amount has to come out
        // as 1500.75.
        amount->setText("1500,75");
        screen->onOrderSelected(QString("s"));
        QCOMPARE(amount->text(), QString("1500,75"));
        screen->setDueDate(QDate(2026, 4, 1));
        // The spy exists before the click, and its list is checked before waiting: wait() only
        // reports a new emission, so a save that ended during the click would otherwise run into
        // the timeout.
        QSignalSpy saved(screen, &NewSupplierInvoiceScreen::enregistrementTermine);
        QVERIFY(harness.click("creer-facture"));
        QVERIFY(!saved.isEmpty() || saved.wait(quarnetWaitCeilingMs));
        // Filtering by type keeps the count about invoice creation, whatever else is in the queue.
        QList<PendingOperation> created = f.unsent();
        created.removeIf([](const PendingOperation& op) { return op.operationType != "SUPPLIER_INVOICE_CREATED"; });
        QCOMPARE(created.size(), 1);
        QCOMPARE(created.first().payload.value("amount").toDouble(), 1500.75);
        QCOMPARE(created.first().payload.value("orderId").toString(), QString("s"));
    }

    // A draft alone gives nothing to invoice: the explanation takes the place of the drop-down.
    void withoutAnEligibleOrderTheExplanationStandsAndNothingIsCreated()
    {
        Fixture f(false);
        ScreenHarness harness(QSize(1280, 720), f.t.clock);
        harness.show(new NewSupplierInvoiceScreen(f.t.container, boutique(),
            Supplier::fromJson(supplierJson("sup-1", "sup-1", "CAMI")), { commande("d", "DRAFT", 10) }));
        QVERIFY(harness.shows("Aucune commande passée ou reçue n'est disponible pour ce fournisseur."));
        QVERIFY(!harness.find("commande-liee"));
        // With an amount typed in, a missing amount cannot be the reason why nothing is queued.
        harness.find<TextFormField>("montant-facture")->setText("100");
        // The outcome of the click is left unchecked on purpose, as the empty queue is what
        // counts.
        harness.click("creer-facture");
        harness.settle();
        QVERIFY(f.unsent().isEmpty());
    }

    // Days are counted from the fixed date of the test, and paid is taken out of 100000, so 25000
    // reads as 25 %. The rows also fix which state wins when two apply.
    void theBannerSaysWhenItFallsDueAndHowMuchIsPaid_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<double>("paid");
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("part");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("yesterday") << -1 << 0.0 << "Échue depuis 1 jour"
                                   << "En retard"
                                   << "0 % réglé" << AppColors::error;
        // Being late wins over being partly paid: 25 % is settled, yet the state is "En retard"
        // and the colour red.
        QTest::newRow("two days ago") << -2 << 25000.0 << "Échue depuis 2 jours"
                                      << "En retard"
                                      << "25 % réglé" << AppColors::error;
        QTest::newRow("today") << 0 << 25000.0 << "À régler aujourd’hui"
                               << "Partiellement payée"
                               << "25 % réglé" << AppColors::warning;
        QTest::newRow("in three days") << 3 << 0.0 << "À régler dans 3 jours"
                                       << "À payer"
                                       << "0 % réglé" << AppColors::warning;
        // Being settled wins over being late: the date passed five days ago, but nothing remains
        // to pay.
        QTest::newRow("settled") << -5 << 100000.0 << "Rien à régler"
                                 << "Soldée"
                                 << "100 % réglé" << AppColors::primary;
    }
    void theBannerSaysWhenItFallsDueAndHowMuchIsPaid()
    {
        QFETCH(int, days);
        QFETCH(double, paid);
        QFETCH(QString, sentence);
        QFETCH(QString, state);
        QFETCH(QString, part);
        QFETCH(QColor, colour);
        // The time is mid-afternoon while due dates fall at midnight. In the "today" row the due
        // moment is thus 15 hours past and must still read as today, so days have to be compared
        // by date and not by elapsed time.
        const QDateTime now(QDate(2026, 3, 10), QTime(15, 0));
        SupplierInvoice invoice = SupplierInvoice::fromJson(invoiceJson("i1", "i1", 100000, paid));
        invoice.dueDate = QDateTime(now.date().addDays(days), QTime(0, 0));
        BandeauEtatFacture banner(invoice, now);
        QCOMPARE(banner.findChild<QLabel*>("facture-fournisseur-echeance")->text(), sentence);
        QCOMPARE(banner.findChild<QLabel*>("facture-fournisseur-libelle")->text(), state);
        QCOMPARE(banner.findChild<QLabel*>("facture-fournisseur-part")->text(), part);
        // Green once settled, red when late, orange otherwise.
        QVERIFY(banner.findChild<QLabel*>("facture-fournisseur-echeance")->styleSheet().contains(colour.name()));
    }

    void aCancelledInvoiceOffersItsDeletionToOwnersOnly_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("offered");
        QTest::newRow("owner") << "OWNER" << true;
        QTest::newRow("manager") << "SHOP_MANAGER" << false;
        QTest::newRow("employee") << "EMPLOYEE" << false;
    }
    // Every role in the table can cancel the invoice; what differs is whether the deletion is
    // offered afterwards. The test goes through the confirmation, waits for the cancellation to
    // end, then looks at the button.
    void aCancelledInvoiceOffersItsDeletionToOwnersOnly()
    {
        QFETCH(QString, role);
        QFETCH(bool, offered);
        Fixture f(false);
        f.t.signIn(role);
        ScreenHarness harness(QSize(1280, 720), f.t.clock);
        const SupplierInvoice invoice = SupplierInvoice::fromJson(invoiceJson("i1", "i1", 5000));
        // The same invoice, i1, is stored as a row and handed to the screen as a value.
        await(f.local().insert("supplier_invoices", invoice.toRow()));
        auto* screen = new SupplierInvoiceDetailScreen(
            f.t.container, boutique(), Supplier::fromJson(supplierJson("sup-1", "sup-1", "CAMI")), invoice);
        harness.show(screen);
        // An invoice that is still valid offers no deletion, not even to an owner.
        QVERIFY(!harness.find("supprimer-la-piece-annulee"));
        QVERIFY(harness.click("annuler-facture"));
        QTRY_VERIFY(harness.find("confirmation-confirmer"));
        // The spy is set up once the confirmation is on screen but before it is accepted, so it
        // sees the end of this cancellation.
        QSignalSpy cancelled(screen, &SupplierInvoiceDetailScreen::annulationTerminee);
        QVERIFY(harness.click("confirmation-confirmer"));
        QVERIFY(!cancelled.isEmpty() || cancelled.wait(quarnetWaitCeilingMs));
        harness.settle();
        // The screen holds its own up-to-date invoice; the constant declared above keeps its first
        // state.
        QVERIFY(screen->invoice().cancelled);
        QVERIFY(harness.shows("Facture annulée"));
        // The button object has to exist for every role, including those that may not delete: the
        // role decides its visibility, not its creation.
        auto* button = screen->findChild<BoutonSupprimerAnnule*>();
        QVERIFY(button);
        // The lookup comes first in the condition, so isVisible() is not called on a null pointer.
        // The comparison is retried because the button may appear after the screen has settled.
        QTRY_COMPARE(
            bool(harness.find("supprimer-la-piece-annulee") && harness.find("supprimer-la-piece-annulee")->isVisible()),
            offered);
    }
};

QUARNET_TEST(TestSupplierInvoiceScreens)

} // namespace tst_supplier_invoice_screens

#include "tst_supplier_invoice_screens.moc"
