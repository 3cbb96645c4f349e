/*
 * Drives the application as its user would, against a demo server, through a DemoJourney that
 * finds widgets by object name, clicks and types. The first class checks whole scenarios; the
 * second walks through the screens in one long test, takes a picture of each and gathers Qt's
 * warnings. Pages load asynchronously, so a step first waits with QTRY_ macros for a widget or
 * text that shows the page has come. Sections of the walk mostly start again from the shop's home,
 * the route named "accueil-boutique", but they share one session and one set of data, so their
 * order matters.
 */
#include "app/quarnet_app.h"
#include "core/providers/core_providers.h"
#include "core/session/session_store.h"
#include "core/sync/sync_queue_service.h"
#include "demo_api.h"
#include "demo_journey.h"
#include "design/app_theme.h"
#include "fake_printers.h"
#include "features/auth/presentation/register_screen.h"
#include "features/auth/presentation/welcome_screen.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/catalog/domain/rayons.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/inventory/data/inventory_providers.h"
#include "features/inventory/presentation/comptage_par_scan_screen.h"
#include "features/inventory/presentation/guided_inventory_screen.h"
#include "features/inventory/presentation/serial_inventory_dialog.h"
#include "features/invoice/presentation/signature_pad_screen.h"
#include "features/mobile_payment/presentation/montrer_paiement_screen.h"
#include "features/printing/data/printing_providers.h"
#include "features/sales/data/sales_providers.h"
#include "features/sales/presentation/new_sale_screen.h"
#include "features/sales/presentation/receipt_screen.h"
#include "features/sales/presentation/sale_detail_screen.h"
#include "features/sales/presentation/sales_history_screen.h"
#include "features/shop/data/shop_providers.h"
#include "features/shop/presentation/create_shop_screen.h"
#include "features/supplier/presentation/supplier_ui.h"
#include "shared/sync/pending_operations_screen.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/menu_principal.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QApplication>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <cmath>

namespace tst_demo_journey {

// Each scenario builds a journey of its own and begins with the sign-in, so none needs another to
// have run before it.
class TestDemoJourney : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs this once before the scenarios; the theme is installed on the application
    // object, so it serves all of them.
    void initTestCase() { AppTheme::install(*qApp); }

    // Follows one session through three stages: opened by a password, found again after a restart,
    // then ended by the server. The last stage must bring back the sign-in screen and also empty
    // the stored session.
    void signInThenRestartThenExpiry()
    {
        DemoJourney j;
        j.start(j.t.container);
        QTRY_VERIFY(j.find("loginScreen"));
        j.signIn();
        QVERIFY(j.shows("Boutique Akwa"));
        // Exactly one login request: the sign-in must not be sent twice.
        QCOMPARE(j.t.server.count("POST", "/api/auth/login"), 1);

        j.restart(); // the stored session opens the switcher directly
        QTRY_VERIFY(j.shows("Boutique Akwa"));
        QVERIFY(!j.find("loginScreen"));

        // Both refusals are needed. With only the access tokens expired, the application could
        // renew its session and carry on; with the renewal refused as well, it has nothing left to
        // go on with. The click on "actualiser" then makes it ask the server.
        j.demo.expireAccessTokens();
        j.demo.refuseRefreshes();
        j.click("actualiser");
        QTRY_VERIFY(j.find("loginScreen"));
        // A depth of 1 means that the sign-in screen replaced the other routes: going back cannot
        // lead to the shop's pages of the ended session.
        QCOMPARE(j.app->navigator()->depth(), 1);
        // Read through the container of the restarted application, not through j.t.container,
        // which served the first start.
        QVERIFY(!await(j.restarted->read(sessionStoreProvider).isLoggedIn()));
    }

    void clientsSectionListsTheShopsCustomersWithWhatTheyOwe()
    {
        DemoJourney j;
        j.start(j.t.container);
        j.signIn();
        j.openShop();
        j.click("menu-clients");
        QTRY_VERIFY(j.shows("Rose Ngo Bessala (Maman Rose)"));
        QVERIFY(j.shows("À encaisser · 3 clients"));
        // Checked once the list is known to have come. Before that, an absent name would prove
        // nothing, since no name would be there yet.
        QVERIFY(!j.shows("Jean-Pierre Kamdem"));
        QVERIFY(!j.showsAFailure());
    }

    // Reads the entries of the "Plus" sheet, opens them one after the other, and requires each to
    // load without a failure and to lead back to the home. The two ways of signing out come last,
    // because the second one ends the session that the other entries need.
    void fromTheShopHomeThroughEveryEntryOfTheSheetAndBack()
    {
        DemoJourney j;
        j.start(j.t.container);
        j.signIn();
        j.openShop();
        j.openSheet();
        const QStringList entries = j.sheetEntries();
        // The comparison covers order and spelling, so an entry added, renamed or moved in the
        // sheet must be changed here too. The loop below takes its entries from the sheet, and so
        // follows by itself.
        QCOMPARE(entries,
            (QStringList { "Catalogue", "Mes rayons", "Sorties d'argent", "Fournisseurs", "Mes cotisations",
                "Avances sur salaire", "Présence", "Paie", "Congés", "Commissions", "Caisse du jour",
                "Pointage Mobile Money", "Relances", "Argent dehors", "Épargnes clients", "Conseils", "Bilan du soir",
                "Mon argent dans 30 jours", "Bilans du mois", "Imprimante de ticket", "Ticket de caisse",
                "Paiement mobile", "Prix au poids", "Facture", "Délais d'annulation et de retour",
                "Changer mon mot de passe", "Déconnecter tous les appareils", "Confidentialité",
                "Conditions d'utilisation", "Administration" }));
        // Closes the sheet that was opened only to be read; each turn of the loop opens it again.
        j.app->navigator()->pop();
        for (const QString& entry : entries) {
            if (entry == "Déconnecter tous les appareils")
                continue; // below, last
            j.openSheet();
            j.tap(entry);
            // The entry is given as the failure message because the same lines serve all entries:
            // without it, a failure would not tell which screen it came from.
            QTRY_VERIFY2(j.top()->objectName() != "accueil-boutique", qPrintable(entry));
            QVERIFY2(waitUntilQuiet(), qPrintable(entry)); // what the screen asked for has come
            // Comes after the wait for quiet: a request still under way could fail later and go
            // unseen.
            QVERIFY2(!j.showsAFailure(), qPrintable(entry));
            // This entry is followed further than the others: the activity log and its next page,
            // then an invitation from the form to the new member in the list. Its inner pages are
            // closed again by the end of the block, so that the single pop() below still leads to
            // the home.
            if (entry == "Administration") {
                QTRY_VERIFY(j.shows("Brice"));
                j.click("journal-activite");
                QTRY_VERIFY(j.find("charger-plus"));
                j.click("charger-plus");
                // One press must be enough: the button has to go, and no failure may take its
                // place.
                QTRY_VERIFY(!j.find("charger-plus"));
                QVERIFY(!j.showsAFailure());
                j.app->navigator()->pop();
                QTRY_VERIFY(j.find("inviter"));
                j.click("inviter");
                QTRY_VERIFY(j.find("invite-boutique-shop-demo-1"));
                j.type("invitePrenom", "Léa");
                j.type("inviteEmailField", "lea@zelvora.test");
                j.type("inviteMotDePasse", "Zel%2026!");
                // Ticks the shop through the `checked` property, so the test does not depend on
                // the class of the widget.
                j.find("invite-boutique-shop-demo-1")->setProperty("checked", true);
                j.click("inviter-envoyer");
                QTRY_VERIFY(j.find("invitationDone"));
                j.click("invitationDone");
                QTRY_VERIFY(j.shows("Léa"));
            }
            j.app->navigator()->pop();
            QTRY_COMPARE(j.top()->objectName(), "accueil-boutique");
        }

        j.openSheet();
        j.tap("Déconnecter tous les appareils");
        QTRY_VERIFY(j.find("confirmation-annuler"));
        // The question is only cancelled. The session therefore goes on, and the ordinary sign-out
        // below has something to end.
        j.click("confirmation-annuler");
        QTRY_COMPARE(j.top()->objectName(), "accueil-boutique");

        j.click("deconnexion");
        QTRY_VERIFY(j.find("confirmer-deconnexion"));
        j.click("confirmer-deconnexion");
        QTRY_VERIFY(j.find("loginScreen"));
        // As after an expired session, the sign-in screen must be the only route left and the
        // session store must be empty.
        QCOMPARE(j.app->navigator()->depth(), 1);
        QVERIFY(!await(j.t.container.read(sessionStoreProvider).isLoggedIn()));
    }

    // The steps of the sale are in DemoJourney::sellSmallCart(), which the walk of the second
    // class also calls, with true instead of false.
    void saleFromPaymentToReceiptReachesTheServer()
    {
        DemoJourney j;
        j.start(j.t.container);
        j.signIn();
        j.openShop();
        j.sellSmallCart(false);
    }

    void counterSaleFromScanToPrintedReceipt()
    {
        // The counter, end to end: a scanned product, payment, the printed ticket, the sale sent; « Terminer »
        // closes the receipt and the counter, and the next sale starts on a new counter opened from the home.
        DemoJourney j;
        FakeReceiptPrinter printer;
        j.start(j.t.container);
        j.signIn();
        j.openShop();
        ProviderContainer& c = j.t.container;
        // The printer is remembered before the sale, so that "ticket-imprimer" prints at once. In
        // the walk below, where none has been chosen, the same button opens the printer settings
        // instead. The fake printer listens on this machine, on a port it gives itself.
        await(c.read(printerRepositoryProvider).rememberNetworkPrinter("127.0.0.1", printer.port()));
        j.click("nouvelle-vente");
        QTRY_VERIFY(j.find("product-list"));
        auto* counter = qobject_cast<NewSaleScreen*>(j.top());
        QVERIFY(counter);
        // The scan needs the catalogue: a code read while the counter is still loading could find
        // no product.
        QTRY_VERIFY(!counter->isLoading());
        QString code;
        // The barcode is read from the device's catalogue rather than written here, so the test
        // follows the demo's data. A product without a barcode leaves `code` empty, which the
        // check below catches before an empty scan is made.
        for (const Product& p : await(c.read(catalogRepositoryProvider).localProducts("shop-demo-1")))
            if (p.id == "shop-demo-1-p1")
                code = p.barcode.value_or(QString());
        QVERIFY(!code.isEmpty());
        auto* search = qobject_cast<QLineEdit*>(j.find("recherche-produit"));
        search->setFocus();
        // The keys come 10 ms apart on the test's clock, at a scanner's pace: a 13-digit code
        // would take 130 ms of it, however long the test really needs.
        for (const QChar key : code) {
            QTest::keyClick(search, key.toLatin1());
            j.t.clock.advance(10);
        }
        QTest::keyClick(search, Qt::Key_Return);
        QTRY_COMPARE(counter->cart().size(), 1);
        // The field must be empty again, or the next code would be added to the end of this one.
        QCOMPARE(search->text(), "");
        j.click("passer-au-paiement");
        QTRY_VERIFY(j.find("paiement-confirmer"));
        j.click("paiement-confirmer");
        QTRY_VERIFY(qobject_cast<ReceiptScreen*>(j.top()));
        j.click("ticket-imprimer");
        // The text stops before the accent of "Riz parfumé", so the check does not depend on how
        // accented letters are encoded for the printer.
        QTRY_VERIFY(printer.received().contains("Riz parfum"));
        // A QPointer becomes null when its object is deleted. The check after "ticket-terminer"
        // thus proves that the old counter is destroyed, not merely covered by the home.
        const QPointer<NewSaleScreen> sold(counter);
        j.click("ticket-terminer");
        QTRY_COMPARE(j.top()->objectName(), "accueil-boutique");
        QTRY_VERIFY(!sold);
        j.click("nouvelle-vente");
        QTRY_VERIFY(qobject_cast<NewSaleScreen*>(j.top()));
        auto* next = qobject_cast<NewSaleScreen*>(j.top());
        QTRY_VERIFY(!next->isLoading());
        QVERIFY(next->cart().isEmpty());
        // With nothing in the cart, the way to the payment must be closed.
        QVERIFY(!j.find("passer-au-paiement")->isEnabled());
        SalesRepository& sales = c.read(salesRepositoryProvider);
        // Waited for, since the sale is sent in the background: the number of unsent sales falls
        // to 0 only once the server has taken it.
        QTRY_COMPARE(await(sales.unsentSales(QString("shop-demo-1"))).nombre, 0);
    }
};

QUARNET_TEST(TestDemoJourney)

namespace {

// Every warning Qt writes while the walk runs, passed on to the test's own output too: a normal run of the
// application writes none.
QStringList g_qtWarnings;
// The handler in place before the walk. keepQtWarning() calls it for each message and the walk
// puts it back at its end, so it must be set before any message comes through.
QtMessageHandler g_previousHandler = nullptr;

// Keeps warnings and critical messages in g_qtWarnings. Debug and information messages are not
// kept, so they cannot make the walk fail.
void keepQtWarning(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // The offscreen platform's own line (a real display's plugin takes size hints) is not the application's.
    const bool offscreenPlatform = message == QLatin1String("This plugin does not support propagateSizeHints()");
    if ((type == QtWarningMsg || type == QtCriticalMsg) && !offscreenPlatform)
        g_qtWarnings.append(message);
    // Every message goes on, even the platform's line that is not counted, so the test's output
    // lacks nothing.
    g_previousHandler(type, context, message);
}

} // namespace

// The walk through every screen, a test of its own: the pictures go to QUARNET_SCREENSHOT_DIR when it is set
// (scripts/screenshots.sh); without it (the test suite), every page is still drawn. It fails on any warning Qt
// writes meanwhile.
class TestDemoScreenshots : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { AppTheme::install(*qApp); }

    // One slot for the whole walk, because later pages show what earlier steps left: a queued
    // operation, a sale, the user signed in. A failed check made directly in this function ends
    // the walk there, and the pictures after it are not taken. Each picture comes after a wait for
    // something that belongs to its page.
    void screenshots()
    {
        // The list is global, so it is emptied first. The handler is installed before the journey
        // is built, so that warnings of the start count as well.
        g_qtWarnings.clear();
        g_previousHandler = qInstallMessageHandler(keepQtWarning);
        // QTest's macros leave the function by a return when a check fails, so the handler is put
        // back by a guard and not by a last line. The guard is declared before `j` and so runs
        // after its destruction: what the closing application writes still goes through
        // keepQtWarning().
        const auto restore = qScopeGuard([] { qInstallMessageHandler(g_previousHandler); });
        DemoJourney j;
        j.start(j.t.container);
        QTRY_VERIFY(j.find("loginScreen"));
        j.snapshot("connexion");
        // Pushed directly on the navigator rather than reached through a link, as is the welcome
        // page after it, which shows without an account being created.
        j.app->navigator()->push(new RegisterScreen(j.t.container));
        QTRY_VERIFY(j.find("registerScreen"));
        j.snapshot("inscription");
        j.app->navigator()->replaceAll(
            new WelcomeScreen(j.t.container, QStringLiteral("Boutique Akwa"), QStringLiteral("Awa")));
        QTRY_VERIFY(j.find("welcomeScreen"));
        j.snapshot("bienvenue");
        j.t.clock.advance(2000);
        // An empty page takes the place of all the routes, then the application starts a second
        // time on the same container, this time for the ordinary sign-in.
        j.app->navigator()->replaceAll(new QWidget);
        j.start(j.t.container);
        j.signIn();
        j.snapshot("mes-boutiques");
        // The operation is put in the queue by hand, so that the page of pending operations has
        // something to show.
        SyncQueueService& queue = j.t.container.read(syncQueueServiceProvider);
        await(queue.enqueue(QStringLiteral("SALE_CREATED"),
            QJsonObject { { "clientSaleId", "demo-1" }, { "total", 12500 } }, QStringLiteral("shop-demo-1")));
        j.app->navigator()->push(new PendingOperationsScreen(j.t.container));
        QTRY_VERIFY(j.find("pending-operations-screen"));
        j.snapshot("operations-en-attente");
        j.app->navigator()->pop();
        j.openShop();
        j.snapshot("accueil-boutique");
        j.openSheet();
        j.snapshot("menu-plus");
        j.tap("Administration");
        QTRY_VERIFY(j.shows("Brice"));
        j.snapshot("administration");
        j.click("inviter");
        QTRY_VERIFY(j.find("invite-boutique-shop-demo-1"));
        j.snapshot("invitation");
        j.app->navigator()->pop();
        QTRY_VERIFY(j.find("journal-activite"));
        j.click("journal-activite");
        QTRY_VERIFY(j.find("charger-plus"));
        j.snapshot("journal-activite");

        // Expenses: the money-out history, a new expense and the recurring expenses.
        j.app->navigator()->popUntil("accueil-boutique");
        QTRY_VERIFY(j.find("menu-plus"));
        j.openSheet();
        j.tap("Sorties d'argent");
        QTRY_VERIFY(j.find("sortie-exp-1"));
        j.snapshot("sorties-d-argent");
        j.click("nouvelle-depense");
        QTRY_VERIFY(j.find("new-expense-screen"));
        j.snapshot("nouvelle-depense");
        j.app->navigator()->pop();
        QTRY_VERIFY(j.find("depenses-recurrentes"));
        j.click("depenses-recurrentes");
        QTRY_VERIFY(j.find("recurrente-rule-2"));
        j.snapshot("depenses-recurrentes");
        // popUntil() names the route to stop at, so a section need not know how many pages the one
        // before left open.
        j.app->navigator()->popUntil("accueil-boutique");
        j.openSheet();
        j.tap("Mes cotisations");
        // The object name ends with the group's own name in lower case, accents and spaces kept,
        // as does "cotiser-tontine mama rose" below. Renaming a group in the demo's data therefore
        // breaks the step.
        QTRY_VERIFY(j.find("solde-crédit du sahel"));
        j.snapshot("mes-cotisations");
        j.click("cotiser-tontine mama rose");
        QTRY_VERIFY(j.find("valider-epargne"));
        j.snapshot("nouvelle-cotisation");
        // Customer layaways: the list, a part-paid one, and the instalment dialog.
        j.app->navigator()->popUntil("accueil-boutique");
        j.openSheet();
        j.tap("Épargnes clients");
        QTRY_VERIFY(j.find("epargne-lay-demo-1"));
        j.snapshot("epargnes-clients");
        QTest::mouseClick(j.find("epargne-lay-demo-1"), Qt::LeftButton);
        QTRY_VERIFY(j.find("layaway-detail-screen"));
        j.snapshot("epargne-detail");
        j.click("encaisser");
        QTRY_VERIFY(j.find("montant-versement"));
        j.snapshot("epargne-versement");
        // The instalment dialog is a route like a screen, so pop() closes it; no instalment has
        // been entered.
        j.app->navigator()->pop();
        // Customers: the list of the "Clients" section and the new-customer form.
        j.app->navigator()->popUntil("accueil-boutique");
        QTRY_COMPARE(j.top()->objectName(), "accueil-boutique");
        j.click("menu-clients");
        QTRY_VERIFY(j.shows("Rose Ngo Bessala (Maman Rose)"));
        j.snapshot("clients");
        j.click("nouveau-client");
        QTRY_VERIFY(j.find("new-customer-screen"));
        j.snapshot("nouveau-client");
        // The till of the day, its history, and the receipt printer settings.
        while (j.top() && j.top()->objectName() != "accueil-boutique" && j.app->navigator()->canPop())
            j.app->navigator()->pop();
        j.openSheet();
        j.tap("Caisse du jour");
        QTRY_VERIFY(j.find("caisse-tiroir-en-vedette"));
        j.snapshot("caisse-du-jour");
        j.click("caisse-historique");
        // The tiles share one object name, so they are counted rather than found singly. Two at
        // least are asked for, so that the picture shows a history and not a lone till.
        QTRY_VERIFY(j.top()->findChildren<QWidget*>("caisse-tuile").size() > 1);
        j.snapshot("historique-des-caisses");
        // Two pages are open above the home, the history and the till of the day, hence two pops.
        j.app->navigator()->pop();
        j.app->navigator()->pop();
        QTRY_VERIFY(j.top() && j.top()->objectName() == "accueil-boutique");
        j.openSheet();
        j.tap("Imprimante de ticket");
        QTRY_VERIFY(j.find("printer-settings-screen"));
        // The address field is waited for only after this click, which opens the part of the page
        // for a network printer.
        j.click("imprimante-reseau-afficher");
        QTRY_VERIFY(j.find("imprimante-ip"));
        j.snapshot("imprimante-de-ticket");
        // Suppliers: the list from "Plus", a supplier's file, one of its orders and one of its invoices.
        {
            // Clicks the first visible card that `which` accepts and tells whether there was one,
            // so the caller's QVERIFY fails when no card fits. Hidden cards are passed over,
            // because pages lower in the navigator may hold cards of their own.
            const auto tapCard = [&](const std::function<bool(QWidget*)>& which) {
                for (QWidget* card : j.app->findChildren<CarteCliquable*>())
                    if (card->isVisible() && which(card)) {
                        // The click lands 20 pixels in and 12 down from the card's corner, not in
                        // its middle, where a widget inside the card could take it.
                        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(20, 12));
                        return true;
                    }
                return false;
            };
            j.app->navigator()->popUntil("accueil-boutique");
            j.openSheet();
            j.tap("Fournisseurs");
            QTRY_VERIFY(j.shows("CAMI Distribution"));
            j.snapshot("fournisseurs");
            // The supplier's card is recognised by the name written in it. The order below is
            // recognised by the card's own object name, and the invoice by that of the widget
            // around the card.
            QVERIFY(tapCard([](QWidget* card) {
                for (QLabel* label : card->findChildren<QLabel*>())
                    if (label->text() == "CAMI Distribution")
                        return true;
                return false;
            }));
            QTRY_VERIFY(j.shows("Solde dû au fournisseur"));
            j.snapshot("fiche-fournisseur");
            QVERIFY(tapCard([](QWidget* card) { return card->objectName().startsWith("commande-"); }));
            QTRY_VERIFY(j.shows("Rapprochement"));
            j.snapshot("commande-fournisseur");
            // Its document buttons: the text goes through the share sheet.
            QTRY_VERIFY(j.find("document-pdf"));
            j.click("document-partager");
            QTRY_VERIFY(j.find("partage-sheet"));
            j.snapshot("commande-fournisseur-partage");
            // Closes the share sheet only: the order's page is still open under it and is closed
            // by the next pop().
            j.app->navigator()->pop();
            QTRY_VERIFY(!j.find("partage-sheet"));
            j.app->navigator()->pop();
            QTRY_VERIFY(j.shows("Solde dû au fournisseur"));
            QVERIFY(tapCard([](QWidget* card) { return card->parentWidget()->objectName().startsWith("facture-"); }));
            QTRY_VERIFY(j.shows("Versements"));
            j.snapshot("facture-fournisseur");
        }
        // Catalogue: the list from "Plus", a carton's edit screen, then a product's variants, parts and batches.
        {
            j.app->navigator()->popUntil("accueil-boutique");
            j.openSheet();
            j.tap("Catalogue");
            QTRY_VERIFY(j.find("liste-produits"));
            QTRY_VERIFY(j.shows("lot(s) à écouler"));
            j.snapshot("catalogue");
            // The screens opened below need a whole Shop and not just its identifier, so it is
            // looked up in the device's copy.
            Shop shop;
            for (const Shop& s : await(j.t.container.read(shopRepositoryProvider).localShops()))
                if (s.id == "shop-demo-1")
                    shop = s;
            // Each screen pictured below needs a product of its own kind. They are chosen by their
            // properties, not by identifier, so the demo's catalogue may change as long as one of
            // each kind remains.
            QString carton, tshirt, cigarettes, yaourt;
            for (const Product& p : await(j.t.container.read(catalogRepositoryProvider).localProducts(shop.id, true))) {
                // The stock must exceed the carton's own size: a product with exactly 12 is passed
                // over.
                if (p.unitOfMeasure == "CARTON" && p.packagingSize == 12.0 && p.currentStock > 12 && carton.isEmpty())
                    carton = p.id;
                // Has no isEmpty() test, so the last product with a second variant axis is kept,
                // while the other three keep their first match.
                if (p.variantAxis2Label)
                    tshirt = p.id;
                if (p.composed && cigarettes.isEmpty())
                    cigarettes = p.id;
                if (p.tracksBatches && yaourt.isEmpty())
                    yaourt = p.id;
            }
            // The registry gives the function that builds a screen from its name and a map of
            // arguments, so these pages open without going through the menus that lead to them.
            const RegistreDuMenu& registre = j.t.container.read(registreDuMenuProvider);
            const auto open
                = [&](const QString& screen, const QString& productId, const QString& ready, const QString& name) {
                      j.app->navigator()->push(registre.ecranLie(screen)(
                          j.t.container, { { "shop", QVariant::fromValue(shop) }, { "productId", productId } }));
                      // `ready` names a widget of the loaded page. A failed wait returns from this
                      // lambda alone: the test is marked as failed, but the walk goes on with the
                      // next line.
                      QTRY_VERIFY(j.find(ready));
                      j.snapshot(name);
                      j.app->navigator()->pop();
                  };
            open("fiche-produit", carton, "ligneStock", "fiche-produit-carton");
            open("declinaisons-produit", tshirt, "resume-declinaisons", "declinaisons");
            open("morceaux-produit", cigarettes, "complets", "morceaux");
            open("lots-produit", yaourt, "resume-lots", "lots");
        }
        // Product creation, a series under way, the metal rates and the preview of a bulk price change.
        {
            j.app->navigator()->popUntil("accueil-boutique");
            Shop shop;
            for (const Shop& s : await(j.t.container.read(shopRepositoryProvider).localShops()))
                if (s.id == "shop-demo-1")
                    shop = s;
            const RegistreDuMenu& registre = j.t.container.read(registreDuMenuProvider);
            const QVariantMap argument { { "shop", QVariant::fromValue(shop) } };
            // Fills the line edit inside a named form field. setText() does not raise textEdited,
            // the signal TypedChanges listens to, so text set this way does not count as typed by
            // the user.
            const auto typeIn
                = [&](const QString& key, const QString& text) { j.find(key)->findChild<QLineEdit*>()->setText(text); };
            j.app->navigator()->push(registre.ecranLie("ajout-produit")(j.t.container, argument));
            QTRY_VERIFY(j.find("nomProduit"));
            typeIn("nomProduit", "Huile moteur 5 L");
            typeIn("prixVente", "1234");
            typeIn("prixAchat", "1000");
            j.snapshot("ajout-produit");
            // Saves the first product and keeps the form open for another: the closing button must
            // then count 1 product added.
            QTest::mouseClick(qobject_cast<QPushButton*>(j.find("ajouterEtUnAutre")), Qt::LeftButton);
            QTRY_VERIFY(j.shows("Terminer (1 ajouté)"));
            // The second product is typed for the picture and not saved; popUntil() leaves the
            // series with a single product created.
            typeIn("nomProduit", "Liquide de frein");
            j.snapshot("ajout-produit-serie");
            j.app->navigator()->popUntil("accueil-boutique");
            j.app->navigator()->push(registre.ecranLie("tarifs-au-poids")(j.t.container, argument));
            QTRY_VERIFY(j.find("tarif-rate-or"));
            QVERIFY(waitUntilQuiet()); // a snack bar the loading raises has come
            // Hidden only after the wait: done sooner, it would miss a snack bar that the loading
            // raises later, and that bar would lie over the picture.
            j.app->navigator()->hideCurrentSnackBar();
            j.snapshot("tarifs-au-poids");
            j.app->navigator()->pop();
            j.app->navigator()->push(registre.ecranLie("changer-les-prix")(j.t.container, argument));
            QTRY_VERIFY(j.find("valeur-prix"));
            typeIn("valeur-prix", "10");
            // Asks for the preview of the change by 10. The walk leaves from there without
            // applying it, so the later pages keep the prices they had.
            QTest::mouseClick(qobject_cast<QPushButton*>(j.find("boutonPrix")), Qt::LeftButton);
            QTRY_VERIFY(j.find("entete-apercu"));
            QVERIFY(waitUntilQuiet()); // a snack bar the preview raises has come
            j.app->navigator()->hideCurrentSnackBar();
            j.snapshot("apercu-nouveaux-prix");
            j.app->navigator()->popUntil("accueil-boutique");
        }
        // Selling: the payment of a small cart, its receipt and the banner of the sales not sent yet.
        j.app->navigator()->popUntil("accueil-boutique");
        // This sale is also what the Mobile Money section further down relies on.
        j.sellSmallCart(true);
        // Mobile money: the shop's receiving accounts, and what a paying customer is shown.
        j.app->navigator()->popUntil("accueil-boutique");
        j.openSheet();
        j.tap("Paiement mobile");
        QTRY_VERIFY(j.shows("QR code enregistré"));
        j.snapshot("paiement-mobile");
        // The page a customer is shown is built here with an amount of its own, 12 500 XAF, and
        // needs no sale under way.
        j.app->navigator()->push(new MontrerPaiementScreen(j.t.container, QStringLiteral("shop-demo-1"),
            QStringLiteral("ORANGE_MONEY"), 12500, QStringLiteral("XAF")));
        QTRY_VERIFY(j.find("qr-a-scanner"));
        j.snapshot("montrer-au-client");
        j.app->navigator()->popUntil("accueil-boutique");
        j.openSheet();
        j.tap("Pointage Mobile Money");
        // Today's sales paid by mobile money, the one just made among them, each with its marks.
        QTRY_VERIFY(j.findLike("pointage-", "-RECEIVED"));
        j.snapshot("pointage-mobile-money");
        // Invoice settings: the demo shop's mentions, signature and stamp, then the signature pad with a drawing.
        j.app->navigator()->popUntil("accueil-boutique");
        j.openSheet();
        j.tap("Facture");
        QTRY_VERIFY(j.shows("En place"));
        j.snapshot("reglages-facture");
        {
            QWidget* cachet = j.find("bloc-stamp");
            auto* defilement = qobject_cast<QScrollArea*>(j.find("reglages-facture")->findChild<QScrollArea*>());
            // The margin of 120 pixels above and below keeps what surrounds the stamp in the
            // picture, the signature among it.
            defilement->ensureWidgetVisible(cachet, 0, 120);
            j.snapshot("reglages-facture-signature-et-cachet");
        }
        j.click("signer-a-l-ecran-bouton");
        QTRY_VERIFY(j.find("cadre-signature"));
        {
            // The events go straight to the drawing widget. The stroke starts 120 pixels right of
            // and 60 below the corner of the area given by pave(), so that it begins inside it.
            auto* cadre = qobject_cast<CadreDeSignature*>(j.find("cadre-signature"));
            const QPoint origine = cadre->pave().topLeft().toPoint() + QPoint(120, 60);
            QTest::mousePress(cadre, Qt::LeftButton, {}, origine);
            // A wave of 24 moves, 30 pixels apart, that slopes slowly down. The first ends at (30,
            // 58) from the origin: 70 × sin(0.9) is cut to 54, plus 4. The last ends at (720,
            // 122): 26 plus 96.
            for (int i = 1; i <= 24; ++i)
                QTest::mouseMove(cadre, origine + QPoint(30 * i, int(70 * std::sin(i * 0.9)) + 4 * i));
            QTest::mouseRelease(cadre, Qt::LeftButton, {}, origine + QPoint(720, 90));
        }
        j.snapshot("signature-a-l-ecran");
        // The pad holds the back action while something is drawn.
        QVERIFY(j.app->navigator()->maybePop());
        QTRY_VERIFY(j.shows("Abandonner la signature ?"));
        j.click("abandonner-signature");
        QTRY_VERIFY(!j.find("cadre-signature"));
        // The 30-day cash forecast on the demo's own day: the question, then the forecast once a balance is typed.
        {
            // The clock is put back at the end of the block, so that the sections after it go on
            // from the time the walk had before.
            const QDateTime before = j.t.clock.now();
            j.t.clock.setNow(QDateTime::currentDateTime());
            j.app->navigator()->popUntil("accueil-boutique");
            j.openSheet();
            j.tap("Mon argent dans 30 jours");
            QTRY_VERIFY(j.find("prevision-solde"));
            j.snapshot("argent-dans-30-jours-question");
            // Written with a space between the thousands, as an amount is usually written in
            // French; the field must read it as 150000.
            qobject_cast<QLineEdit*>(j.find("prevision-solde"))->setText("150 000");
            j.click("prevision-solde-valider");
            QTRY_VERIFY(j.findLike("prevision-verdict-", ""));
            j.snapshot("argent-dans-30-jours");
            auto* list = qobject_cast<QScrollArea*>(j.find("prevision-liste"));
            // mapTo() gives the place of the section within the scrolled content, whatever the
            // present scroll position. Taking off 8 leaves a little room above it: a section at
            // 600 scrolls the page to 592.
            list->verticalScrollBar()->setValue(j.find("prevision-jours")->mapTo(list->widget(), QPoint()).y() - 8);
            j.snapshot("argent-dans-30-jours-graphique");
            // With margins of 0, the page scrolls no further than it must to show the section.
            list->ensureWidgetVisible(j.find("prevision-plan"), 0, 0);
            j.snapshot("argent-dans-30-jours-que-faire");
            j.app->navigator()->popUntil("accueil-boutique");
            j.t.clock.setNow(before);
        }
        // The sales trend on the home, then the shop's advice.
        {
            j.app->navigator()->popUntil("accueil-boutique");
            QTRY_VERIFY(j.find("tendance-graphique"));
            QVERIFY(waitUntilQuiet()); // the home is laid out whole before scrolling to the card
            QWidget* carte = j.find("tendance-ventes");
            // Climbs from the card to the nearest scroll area around it. If there is none, the
            // loop ends with null, and the check below stops the walk before it is used.
            QScrollArea* home = nullptr;
            for (QWidget* w = carte; w && !home; w = w->parentWidget())
                home = qobject_cast<QScrollArea*>(w);
            QVERIFY(home);
            home->verticalScrollBar()->setValue(carte->mapTo(home->widget(), QPoint()).y() - 8);
            j.snapshot("tendance-des-ventes");
            j.openSheet();
            j.tap("Conseils");
            QTRY_VERIFY(j.find("conseils-rupture"));
            j.snapshot("conseils");
            j.app->navigator()->popUntil("accueil-boutique");
            j.openSheet();
            j.tap("Bilan du soir");
            QTRY_VERIFY(j.find("bilan-shop-demo-1"));
            j.snapshot("bilan-du-soir");
            j.app->navigator()->popUntil("accueil-boutique");
        }
        // Monthly statements: the list of months, then February's statement, at its top and at its sellers.
        j.app->navigator()->popUntil("accueil-boutique");
        j.openSheet();
        j.tap("Bilans du mois");
        // The newest statement is last month's.
        const QString lastMonth
            = QStringLiteral("bilan-mois-") + QDate::currentDate().addMonths(-1).toString("yyyy-MM");
        // The month comes from the real date, not from the test's clock. On 31 March the name
        // still ends in 02: addMonths() falls back to the last day of February instead of spilling
        // into March.
        QTRY_VERIFY(j.find(lastMonth));
        j.snapshot("bilans-du-mois");
        j.click(lastMonth);
        QTRY_VERIFY(j.find("enTeteDuBilan"));
        j.snapshot("bilan-du-mois");
        // The contents entries lead to sections of the statement already open, so no other page is
        // waited for before the pictures.
        j.click("sommaire-Le crédit client");
        j.snapshot("bilan-du-mois-credit-et-vendeurs");
        j.click("sommaire-À surveiller");
        j.snapshot("bilan-du-mois-a-surveiller");
        // The staff's month: attendance and salary advances of the shop, then a manager's own attendance.
        j.app->navigator()->popUntil("accueil-boutique");
        j.openSheet();
        j.tap("Présence");
        QTRY_VERIFY(j.shows("Jean Kamga"));
        j.snapshot("presence");
        j.app->navigator()->pop();
        j.openSheet();
        j.tap("Avances sur salaire");
        QTRY_VERIFY(j.shows("À retenir sur la paie"));
        j.snapshot("avances-sur-salaire");
        j.app->navigator()->pop();
        // Commissions and leave: the shop's month and year, then an employee's own commission.
        j.openSheet();
        j.tap("Commissions");
        QTRY_VERIFY(j.find("calcul-user-demo-manager"));
        j.snapshot("commissions");
        j.app->navigator()->pop();
        j.openSheet();
        j.tap("Congés");
        QTRY_VERIFY(j.find("conges-demandes"));
        j.snapshot("conges");
        j.app->navigator()->pop();
        // The month's pay, then a payslip opened from it.
        j.openSheet();
        j.tap("Paie");
        QTRY_VERIFY(j.find("paie-sans-employe"));
        j.snapshot("paie");
        // Opens the payslip of one employee; the month's pay stays under it, which is why two pops
        // are needed to reach the home again.
        j.click("paie-voir-user-demo-manager");
        QTRY_VERIFY(j.find("paie-net-en-lettres"));
        j.snapshot("fiche-de-paie");
        j.app->navigator()->pop();
        QTRY_VERIFY(j.find("paie-sans-employe"));
        j.app->navigator()->pop();
        // Catalogue tools: a pasted list checked before its import, price labels, shelf signs, suggested products.
        {
            Shop shop;
            for (const Shop& s : await(j.t.container.read(shopRepositoryProvider).localShops()))
                if (s.id == QLatin1String("shop-demo-1"))
                    shop = s;
            shop.businessSector = QStringLiteral("ALIMENTATION"); // the device does not keep it
            // Labels and signs read the catalogue the device holds.
            await(j.t.container.read(catalogRepositoryProvider).refreshFromBackend(shop.id, true));
            const RegistreDuMenu& registre = j.t.container.read(registreDuMenuProvider);
            // QVariant::fromValue() copies the shop, so its sector must be set before this line
            // for the screens below to receive it.
            const QVariantMap argument { { "shop", QVariant::fromValue(shop) } };
            j.app->navigator()->push(registre.ecranLie("import-produits")(j.t.container, argument));
            QTRY_VERIFY(j.find("texteImport"));
            // Columns are separated by tabs, under a line of headings. The rows differ on purpose:
            // a plain one, a price written "1 500" with a space, and "Riz 25kg" with a stock of 10
            // but no price, which gives the verification an incomplete row to show.
            qobject_cast<QPlainTextEdit*>(j.find("texteImport"))
                ->setPlainText("Nom du produit\tPrix de vente\tStock\nSavon Dovra\t500\t40\nHuile 1L\t1 500\t24\n"
                               "Riz 25kg\t\t10");
            j.snapshot("import-produits");
            j.click("lireImport");
            QTRY_VERIFY(j.find("importerProduits"));
            j.snapshot("import-verification");
            // Leaves before "importerProduits" is pressed: the rows are checked but not imported.
            j.app->navigator()->pop();
            j.app->navigator()->push(registre.ecranLie("etiquettes-prix")(j.t.container, argument));
            QTRY_VERIFY(j.find("etiquettesCreer"));
            j.snapshot("etiquettes-prix");
            j.app->navigator()->pop();
            j.app->navigator()->push(registre.ecranLie("panneaux-rayons")(j.t.container, argument));
            QTRY_VERIFY(j.find("imprimerPanneaux"));
            j.snapshot("panneaux-rayons");
            j.app->navigator()->pop();
            j.app->navigator()->push(registre.ecranLie("produits-suggeres")(j.t.container, argument));
            QTRY_VERIFY(j.find("creerSuggestions"));
            j.snapshot("produits-suggeres");
            j.app->navigator()->pop();
        }
        // Stock: the serial inventory of the gas bottles, one registered bottle found and one not expected.
        {
            const QString gaz = QStringLiteral("shop-demo-1-p48");
            QStringList expected;
            for (const SerialUnit& unit :
                await(j.t.container.read(inventoryRepositoryProvider).availableSerialUnits("shop-demo-1", gaz)))
                expected << unit.serialNumber;
            // The count is checked before the list is used: expected.at(1) below needs two numbers
            // at least.
            QCOMPARE(expected.size(), 4);
            Product bouteille;
            bouteille.id = gaz;
            bouteille.name = QStringLiteral("Bouteille de gaz Tradex 12,5 kg (recharge)");
            // A stock of 6 against 4 registered serial numbers: two bottles have no number on
            // record, a gap the dialog is given to deal with.
            bouteille.currentStock = 6;
            bouteille.tracksSerialNumbers = true;
            SerialInventoryDialog::show(j.top(), bouteille, expected);
            QTRY_VERIFY(j.find("serial-inventory-dialog"));
            auto* field = qobject_cast<QLineEdit*>(j.find("serial-field"));
            // Each code is ended by Return, as a scanner does. The first is the second of the 4
            // registered numbers, the other is not among them, so 3 registered bottles stay
            // unfound and 1 is unexpected.
            for (const QString& code : { expected.at(1), QStringLiteral("TRX-12K-9999") }) {
                field->setText(code);
                QTest::keyClick(field, Qt::Key_Return);
            }
            QTRY_VERIFY(j.shows("Non attendu(s) ici"));
            j.snapshot("inventaire-par-numeros-de-serie");
            // Cancelled, so the inventory is not confirmed and the stock section that follows
            // starts from the demo's own figures.
            j.click("serial-cancel");
        }
        // Stock: the "Stock" section, a product's stock and its entry dialog, the history and the transfer.
        j.app->navigator()->popUntil("accueil-boutique");
        j.click("menu-stock");
        // The product's row and the transfer tile are waited for together, so that the picture
        // does not show a page half loaded.
        QTRY_VERIFY(j.find("ligne-stock-shop-demo-1-p14") && j.find("tuile-transfert"));
        j.snapshot("stock");
        j.click("ligne-stock-shop-demo-1-p14");
        QTRY_VERIFY(j.find("product-stock-screen"));
        j.snapshot("stock-produit");
        j.click("entree-de-stock");
        QTRY_VERIFY(j.find("quantite-mouvement"));
        j.snapshot("stock-entree");
        // The entry is not confirmed: the dialog was opened for its picture alone.
        j.click("annuler-mouvement");
        j.app->navigator()->pop();
        // A name with "&" reads as written on its buttons.
        QTRY_VERIFY(j.find("filtre-tous"));
        // The search is made among all products: under a narrower filter, the one looked for could
        // be left out.
        j.click("filtre-tous");
        auto* stockSearch = qobject_cast<QLineEdit*>(j.find("recherche-stock"));
        stockSearch->setText("Benson");
        QTRY_VERIFY(j.find("ligne-stock-shop-demo-1-cigarettes"));
        j.click("ligne-stock-shop-demo-1-cigarettes");
        QTRY_VERIFY(j.find("product-stock-screen"));
        j.snapshot("stock-produit-esperluette");
        j.app->navigator()->pop();
        // The field belongs to the stock section, which stayed open under the product's page, so
        // the pointer still holds. Emptying it, then choosing the other filter, brings the section
        // out of the search before the history is opened.
        stockSearch->clear();
        j.click("filtre-bas");
        QTRY_VERIFY(j.find("tuile-historique"));
        j.click("tuile-historique");
        QTRY_VERIFY(j.find("liste-mouvements"));
        j.snapshot("historique-stock");
        j.app->navigator()->pop();
        QTRY_VERIFY(j.find("tuile-transfert"));
        j.click("tuile-transfert");
        QTRY_VERIFY(j.find("transferer"));
        j.snapshot("transfert-stock");
        // Stock: the guided inventory's rayons, a rayon being counted and its summary, then counting by scan.
        {
            j.app->navigator()->pop();
            QTRY_VERIFY(j.find("tuile-inventaire-guide"));
            j.click("tuile-inventaire-guide");
            // The whole load, not only the device's copy: the page is drawn again once the catalogue is read.
            QTRY_VERIFY(qobject_cast<GuidedInventoryScreen*>(j.top())
                && !qobject_cast<GuidedInventoryScreen*>(j.top())->isLoading());
            QTRY_VERIFY(j.find("rayon-Boissons"));
            j.snapshot("inventaire-guide-rayons");
            QTRY_VERIFY(j.find("rayon-Boissons"));
            j.click("rayon-Boissons");
            QTRY_VERIFY(j.find("compte-saisi-shop-demo-1-p24"));
            for (const auto& [id, counted] :
                { std::pair { "shop-demo-1-p24", "118" }, { "shop-demo-1-p25", "96" }, { "shop-demo-1-p26", "70" } }) {
                auto* field = qobject_cast<QLineEdit*>(j.find(QStringLiteral("compte-saisi-") + id));
                QVERIFY(field);
                // Selects what the field holds so that the typed count replaces it: after a 0
                // already there, 118 would read 0118.
                field->selectAll();
                QTest::keyClicks(field, counted);
                QTest::keyClick(field, Qt::Key_Return);
                // The widget of the recorded count shows that Return was taken into account; the
                // next product is typed only then.
                QTRY_VERIFY(j.find(QStringLiteral("compte-") + id));
            }
            j.snapshot("inventaire-guide-rayon");
            j.click("bilan-du-rayon");
            QTRY_VERIFY(j.find("terminer-ce-rayon"));
            j.snapshot("inventaire-guide-bilan");
            // Closes the summary without finishing the rayon, so the counts are still open when
            // the walk leaves it, and the screen asks before letting go.
            j.click("bilan-fermer");
            QTRY_VERIFY(!j.find("terminer-ce-rayon"));
            auto* guided = qobject_cast<GuidedInventoryScreen*>(j.top());
            QVERIFY(guided);
            // Called directly on the screen; the answer to its question is still given by a click,
            // as a user would.
            guided->leaveRayon();
            QTRY_VERIFY(j.find("quitter-le-rayon"));
            j.click("quitter-le-rayon");
            QTRY_VERIFY(j.find("compter-en-scannant"));
            j.click("compter-en-scannant");
            QTRY_VERIFY(j.find("comptage-par-scan-screen"));
            auto* scan = qobject_cast<ComptageParScanScreen*>(j.top());
            QVERIFY(scan);
            // Codes are handed to the screen directly, without the keyboard. The rayon's own code
            // comes first, built from the shop and the rayon's name, then those of the products.
            scan->lireCode(encoderCodeDeRayon("shop-demo-1", "Boissons"));
            // Four scans for three products: p24 is read twice and so should count 2, p27 and p26
            // once each. The barcodes come from the screen's own list, so each of these products
            // must have one.
            for (const QString id : { "shop-demo-1-p27", "shop-demo-1-p24", "shop-demo-1-p26", "shop-demo-1-p24" })
                scan->lireCode(*scan->comptage().produit(id)->barcode);
            j.snapshot("comptage-par-scan");
            j.click("terminer-le-comptage");
            QTRY_VERIFY(j.find("appliquer-au-stock"));
            j.snapshot("comptage-par-scan-ecarts");
            // Goes back to counting instead of applying the differences, so the stock is left as
            // it was.
            j.click("continuer-a-compter");
        }
        j.app->navigator()->popUntil("accueil-boutique");
        QTRY_VERIFY(j.find("deconnexion"));
        j.click("deconnexion");
        QTRY_VERIFY(j.find("confirmer-deconnexion"));
        j.click("confirmer-deconnexion");
        QTRY_VERIFY(j.find("loginScreen"));
        // Typed by hand because j.signIn() signs the owner in. The pages that follow are those an
        // employee has about his own work: attendance, commission and payslips.
        j.type("loginIdentifierField", "brice@zelvora.test");
        j.type("loginPasswordField", "Brice2026!");
        j.click("loginButton");
        j.openShop();
        j.openSheet();
        j.tap("Ma présence");
        QTRY_VERIFY(j.shows("Prêt à commencer"));
        QTRY_VERIFY(j.shows("Ce mois-ci"));
        j.snapshot("ma-presence");
        j.app->navigator()->pop();
        j.openSheet();
        j.tap("Ma commission");
        // The same object name as on the shop's commissions page above, this time on the page of
        // the employee it concerns.
        QTRY_VERIFY(j.find("calcul-user-demo-manager"));
        j.snapshot("ma-commission");
        j.app->navigator()->pop();
        j.openSheet();
        j.tap("Mes fiches de paie");
        QTRY_VERIFY(j.shows("Net "));
        j.snapshot("mes-fiches-de-paie");
        // The counter: products added by tap and by a scanner burst, the part chooser, payment and receipt.
        {
            j.app->navigator()->popUntil("accueil-boutique");
            QTRY_COMPARE(j.top()->objectName(), "accueil-boutique");
            j.click("nouvelle-vente");
            QTRY_VERIFY(j.find("product-list"));
            auto* counter = qobject_cast<NewSaleScreen*>(j.top());
            QVERIFY(counter);
            j.tapCounterProduct("shop-demo-1-p1", "Riz parfumé");
            j.tapCounterProduct("shop-demo-1-p2", "Riz brisé");
            j.tapCounterProduct("shop-demo-1-p3", "Huile Mayor");
            // The same product a second time: it must add to its line in the cart, not open
            // another.
            j.tapCounterProduct("shop-demo-1-p1", "Riz parfumé");
            auto* search = qobject_cast<QLineEdit*>(j.find("recherche-produit"));
            QTest::keyClicks(search, "BONBON-1");
            // No Return follows the code here. Moving the test's clock on by the scan delay makes
            // the pause that ends the burst, without a real wait.
            j.t.clock.advance(NewSaleScreen::scanDebounceMs);
            // Five products were added but 4 lines are expected: the two taps on p1 share a line,
            // then come p2, p3 and the scanned one.
            QTRY_COMPARE(counter->cart().size(), 4);
            j.snapshot("nouvelle-vente");
            j.click("remise");
            QTRY_VERIFY(j.find("type-remise"));
            j.snapshot("nouvelle-vente-remise");
            // The same button closes the discount again, so the sale is paid without one.
            j.click("remise");

            j.tapCounterProduct("shop-demo-1-tshirt", "T-shirt Lions");
            QTRY_VERIFY(j.find("variant-picker"));
            j.snapshot("choix-declinaison");
            // The chooser is closed without a choice, so the T-shirt does not join the cart that
            // is paid next.
            j.app->navigator()->pop();
            j.click("passer-au-paiement");
            QTRY_VERIFY(j.find("paiement-confirmer"));
            j.click("paiement-confirmer");
            QTRY_VERIFY(qobject_cast<ReceiptScreen*>(j.top()));
            j.snapshot("ticket-de-vente");
            // No printer chosen yet: « Imprimer » opens the choice, which prints once a printer is kept.
            j.click("ticket-imprimer");
            QTRY_VERIFY(j.find("printer-settings-screen"));
            j.snapshot("imprimante-pour-le-ticket");
            // Leaves the settings without keeping a printer: the receipt must still be there
            // underneath, and the sale can be finished without printing.
            j.app->navigator()->pop();
            QTRY_VERIFY(qobject_cast<ReceiptScreen*>(j.top()));
            j.click("ticket-terminer");
            QTRY_COMPARE(j.top()->objectName(), "accueil-boutique");
        }
        // Held carts at the counter, the sales history from the menu and one sale's detail.
        {
            j.app->navigator()->popUntil("accueil-boutique");
            QTRY_COMPARE(j.top()->objectName(), "accueil-boutique");
            j.click("nouvelle-vente");
            QTRY_VERIFY(j.find("recherche-produit"));
            auto* counter = qobject_cast<NewSaleScreen*>(j.top());
            QVERIFY(counter);
            // Two drinks of the demo share one code: its scan asks which, and a code read meanwhile waits its turn.
            QTRY_VERIFY(!counter->isLoading());
            // Gives an empty text both for an unknown product and for one without a barcode;
            // `scan` below refuses it, so neither passes for a scan that found nothing.
            const auto codeOf = [&](const QString& id) {
                for (const Product& p :
                    await(j.t.container.read(catalogRepositoryProvider).localProducts("shop-demo-1")))
                    if (p.id == id)
                        return p.barcode.value_or(QString());
                return QString();
            };
            // At a scanner's pace, into whatever has the focus.
            const auto scan = [&](const QString& code) {
                QVERIFY(!code.isEmpty());
                // The focus is looked up at each scan, since the question about a shared code may
                // have taken it from the search field. If no widget has it, the keys go to the top
                // route.
                QWidget* target = j.top()->window()->focusWidget() ? j.top()->window()->focusWidget() : j.top();
                for (const QChar key : code) {
                    QTest::keyClick(target, key.toLatin1());
                    j.t.clock.advance(10);
                }
                QTest::keyClick(target, Qt::Key_Return);
            };
            j.find("recherche-produit")->setFocus();
            scan(codeOf("shop-demo-1-p28"));
            QTRY_VERIFY(j.find("code-partage"));
            // Read while the question is still open. The cart must stay empty for now: this
            // product may not slip in before the drink is chosen.
            scan(codeOf("shop-demo-1-p2"));
            j.snapshot("code-partage-au-comptoir");
            QVERIFY(counter->cart().isEmpty());
            j.click("code-choix-0");
            // The answer settles both scans: the chosen drink and the product that waited make 2
            // lines.
            QTRY_COMPARE(counter->cart().size(), 2);
            j.tapCounterProduct("shop-demo-1-p3", "Huile Mayor");
            QTRY_COMPARE(counter->cart().size(), 3);
            counter->holdCart();
            QTRY_VERIFY(j.find("repere-panier"));
            qobject_cast<QLineEdit*>(j.find("repere-panier"))->setText("Table 4");
            j.click("mettre-de-cote");
            // The name typed in the question, "Table 4", goes with the cart set aside; the counter
            // must then hold exactly one.
            QTRY_COMPARE(counter->heldCartCount(), 1);
            j.click("paniers-en-attente-bouton");
            QTRY_VERIFY(j.find("paniers-en-attente"));
            j.snapshot("paniers-en-attente");
            j.app->navigator()->pop();
            j.app->navigator()->popUntil("accueil-boutique");
            QTRY_COMPARE(j.top()->objectName(), "accueil-boutique");
            j.click("menu-ventes");
            QTRY_VERIFY(qobject_cast<SalesHistoryScreen*>(j.top()));
            auto* history = qobject_cast<SalesHistoryScreen*>(j.top());
            // Both conditions are needed: first() below must not be called on an empty list, and a
            // list that has stopped loading could still be empty.
            QTRY_VERIFY(!history->isLoading() && !history->sales().isEmpty());
            j.snapshot("historique-des-ventes");
            history->openDetail(history->sales().first());
            QTRY_VERIFY(qobject_cast<SaleDetailScreen*>(j.top()));
            QTRY_VERIFY(!qobject_cast<SaleDetailScreen*>(j.top())->isLoading());
            j.snapshot("detail-de-vente");
        }
        // Customers and credit: "Relances", "Argent dehors" and a customer's file opened from it.
        {
            j.app->navigator()->popUntil("accueil-boutique");
            QTRY_COMPARE(j.top()->objectName(), "accueil-boutique");
            j.openSheet();
            j.tap("Relances");
            QTRY_VERIFY(j.find("relance-cust-demo-1-sale-demo-11"));
            j.snapshot("relances");
            j.app->navigator()->popUntil("accueil-boutique");
            QTRY_COMPARE(j.top()->objectName(), "accueil-boutique");
            j.openSheet();
            j.tap("Argent dehors");
            QTRY_VERIFY(j.find("debiteur-cust-demo-1"));
            j.snapshot("argent-dehors");
            // Opens the customer's file from the debt. The layaway waited for next is the one
            // pictured on the layaways page earlier.
            QTest::mouseClick(j.find("debiteur-cust-demo-1"), Qt::LeftButton);
            QTRY_VERIFY(j.find("epargne-lay-demo-1"));
            j.snapshot("fiche-client");
            // A question over the repayment's dialog: one dimming behind both.
            j.click("encaisser-remboursement");
            QTRY_VERIFY(j.find("montant-remboursement"));
            // Kept for comparison: the question must come above this very dialog, and closing the
            // question must lead back to it.
            QWidget* dialog = j.top();
            // The task is kept and not awaited here, since the question has to be on screen for
            // its picture before anyone answers it. Its result is read after the question is
            // closed.
            auto question = confirmerDansDialogue(dialog, QStringLiteral("Abandonner ce remboursement ?"),
                QStringLiteral("Le montant saisi sera perdu."), QStringLiteral("Rester"), QStringLiteral("Abandonner"),
                QStringLiteral("abandonner"));
            QTRY_VERIFY(j.top() != dialog);
            j.snapshot("question-sur-un-dialogue");
            j.app->navigator()->pop();
            QTRY_COMPARE(j.top(), dialog);
            // Closing the question without choosing a button must count as a refusal, so nothing
            // is given up by mistake. The task is moved into await(), which consumes it.
            QCOMPARE(await(std::move(question)), false);
            j.app->navigator()->pop();
            QTRY_VERIFY(j.find("modifier-client"));
            j.click("modifier-client");
            QTRY_COMPARE(j.top()->objectName(), QStringLiteral("edit-customer-screen"));
            j.snapshot("modifier-client");
            j.app->navigator()->pop();
        }
        // The home: the owner's page, a new shop's first steps, every shop, then the employee's home.
        {
            j.app->navigator()->popUntil("accueil-boutique");
            QTRY_VERIFY(j.find("deconnexion"));
            j.click("deconnexion");
            QTRY_VERIFY(j.find("confirmer-deconnexion"));
            j.click("confirmer-deconnexion");
            j.signIn(); // the owner again
            j.openShop();
            QTRY_VERIFY(j.find("carte-sante"));
            j.snapshot("accueil-proprietaire");
            // A shop made up on the spot, with an identifier other than the demo shops', so that
            // its home shows the first steps of a shop that has nothing yet.
            Shop nouvelle;
            nouvelle.id = QStringLiteral("shop-demo-nouvelle");
            nouvelle.organizationId = QString::fromLatin1(DemoApi::organizationId);
            nouvelle.name = QStringLiteral("Quincaillerie Deido");
            nouvelle.currency = QStringLiteral("XAF");
            j.app->navigator()->push(new DashboardScreen(j.t.container, nouvelle), QStringLiteral("accueil-boutique"));
            QTRY_VERIFY(j.find("carte-premiers-pas"));
            j.snapshot("premiers-pas");
            // The new shop's home was pushed under the same route name as the real one, so
            // popUntil() alone would stop on it. This pop() removes it first; the one after
            // popUntil() then leaves the real home for the list of shops.
            j.app->navigator()->pop();
            j.app->navigator()->popUntil("accueil-boutique");
            j.app->navigator()->pop();
            QTRY_VERIFY(j.find("carte-consolidee"));
            j.click("carte-consolidee");
            QTRY_VERIFY(j.find("boutique-resumee-shop-demo-2"));
            j.snapshot("toutes-mes-boutiques");
            j.app->navigator()->pop();
            // The same shop seen by an employee (the identity check left unanswered keeps the role).
            j.t.server.on("GET", "/api/me", FakeResponse::json(QJsonObject(), 503));
            // Only the last argument, the role, is given. It is stored before the shop is opened,
            // so that the home is built for an employee.
            await(j.t.container.read(sessionStoreProvider)
                      .updateIdentity(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                          QStringLiteral("EMPLOYEE")));
            j.openShop();
            QTRY_VERIFY(j.find("accueil-employe"));
            // The picture waits until the notice of the identity check has gone, which must happen
            // even though the server answers 503.
            QTRY_VERIFY(!j.shows("Vérification auprès du serveur…"));
            j.snapshot("accueil-employe");
        }
        // The list is copied before the cut texts are printed: those go out through qWarning(), so
        // keepQtWarning() collects them too, and they must not count as warnings of the
        // application.
        const QStringList warnings = g_qtWarnings;
        QVERIFY2(
            warnings.isEmpty(), qPrintable(QStringLiteral("Qt a écrit : ") + warnings.join(QStringLiteral(" | "))));
        // Every page of the walk shows its texts whole, at both sizes.
        for (const QString& cut : std::as_const(j.cuts))
            qWarning().noquote() << cut;
        QVERIFY2(j.cuts.isEmpty(), qPrintable(QString::number(j.cuts.size()) + QStringLiteral(" texte(s) coupé(s)")));
    }
};

QUARNET_TEST(TestDemoScreenshots)

} // namespace tst_demo_journey

#include "tst_demo_journey.moc"
