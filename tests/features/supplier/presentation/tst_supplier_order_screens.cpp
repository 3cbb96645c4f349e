/*
 * Exercises the two order screens: writing or editing a supplier order, and receiving one.
 * OrderFixture fills the local products table, pushes a screen and keeps the value it returns,
 * while the free functions below it walk through the product picker and the quick creation sheet.
 * Most checks follow one path: fill a line, save, wait for the screen to close, then read the
 * returned order or the queued operation. Refusals are checked the other way round, by the field's
 * error text and an empty queue. The catalogue is read asynchronously, so a test must wait for it
 * before choosing a product.
 */
#include "../data/supplier_fixture.h"
#include "boutique_de_test.h"
#include "features/catalog/presentation/nouveau_produit_rapide_sheet.h"
#include "features/supplier/presentation/new_supplier_order_screen.h"
#include "features/supplier/presentation/receive_order_screen.h"
#include "screen_test.h"
#include "shared/widgets/dropdown_form_field.h"
#include "shared/widgets/form_field.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/text_form_field.h"
#include "test_registry.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace tst_supplier_order_screens {

using namespace supplier_fixture;

namespace {

// Products belong to shop s1, the shop the screens are opened for. The packaging size is the
// number of pieces in a carton: with 12, one carton counts as 12 pieces.
Product produit(const QString& id, const QString& name, const QString& unit = "PIECE",
    std::optional<double> packaging = std::nullopt, std::optional<QString> barcode = std::nullopt)
{
    Product p;
    p.id = id;
    p.shopId = "s1";
    p.name = name;
    p.currency = "XAF";
    p.unitOfMeasure = unit;
    p.packagingSize = packaging;
    p.barcode = barcode;
    return p;
}

// Offline unless told otherwise, so what a test saves stays in the queue where it can be counted.
// One result and one closed flag are shared by whatever is pushed, so a test should read them for
// one screen at a time.
struct OrderFixture : Fixture
{
    explicit OrderFixture(bool online = false) : Fixture(online), harness(QSize(1280, 720), t.clock)
    {
        // The products are written before any screen exists, because the screens read the
        // catalogue from this table. The third one is a service, there to prove that it is not
        // offered for ordering; the lambda lets it be built inside the list.
        for (const Product& p : { produit("p1", "Lait", "CARTON", 12), produit("p2", "Riz"), [] {
                                     Product service = produit("p3", "Livraison");
                                     service.isService = true;
                                     return service;
                                 }() })
            await(local().insert("products", p.toRow()));
        harness.show(new QLabel("Fiche"));
    }
    template <typename Screen> void push(Screen* s)
    {
        harness.pushKeepingResult(s, result, &closed);
        harness.settle();
    }
    // A new order to CAMI, once the catalogue is read.
    NewSupplierOrderScreen* nouvelleCommande()
    {
        auto* screen = new NewSupplierOrderScreen(
            t.container, boutiqueEnFrancs("s1"), Supplier::fromJson(supplierJson("sup-1", "sup-1", "CAMI")));
        push(screen);
        // A timeout here only prints a warning and the screen is returned all the same. The
        // callers therefore check isLoading() themselves before they touch a line.
        if (!waitFor([screen] { return !screen->isLoading(); }))
            qWarning("Le catalogue n'a pas été lu.");
        return screen;
    }
    QList<TextFormField*> fields(const QString& name) const
    {
        return harness.navigator()->top()->findChildren<TextFormField*>(name);
    }

    ScreenHarness harness;
    // Shared ownership keeps the returned value readable after the screen has closed.
    std::shared_ptr<QVariant> result = std::make_shared<QVariant>();
    bool closed = false;
};

// Opens the line's product picker and waits for its sheet.
void ouvrirLeChoix(ScreenHarness& harness, LigneDeCommande* row)
{
    auto* frame = row->findChild<QPushButton*>("produit-ligne-cadre");
    QVERIFY(frame);
    frame->click();
    QTRY_VERIFY(harness.find("product-picker") != nullptr);
}

// Ends once the line really holds the product, not merely when the picker was clicked. The
// optional is tested before it is read, as the line has no product at first.
void choisir(ScreenHarness& harness, LigneDeCommande* row, const QString& productId)
{
    ouvrirLeChoix(harness, row);
    QVERIFY(harness.click("produit-" + productId));
    QTRY_VERIFY(row->product() && row->product()->id == productId);
    harness.settle();
}

// From the open picker: the creation entry with `typed` searched, then the quick sheet filled and confirmed.
void creerDepuisLeChoix(ScreenHarness& harness, const QString& typed, const QString& price)
{
    // The picker must already be open. The text is typed as given, spaces included, and the quick
    // sheet has to open with it trimmed.
    harness.find<QLineEdit>("recherche-produit-choix")->setText(typed);
    QVERIFY(harness.click("creer-produit"));
    QTRY_VERIFY(harness.find("nouveau-produit-rapide") != nullptr);
    QCOMPARE(harness.find<TextFormField>("nom-produit-rapide")->text(), typed.trimmed());
    harness.find<TextFormField>("prix-produit-rapide")->setText(price);
    // No waiting here: the creation may succeed or fail, and the caller knows which outcome to
    // wait for.
    QVERIFY(harness.click("valider-produit-rapide"));
}

} // namespace

class TestSupplierOrderScreens : public QObject
{
    Q_OBJECT
private slots:
    // Two cartons of 12 at 6000 each are recorded as 24 pieces at 6000 / 12 = 500. The order that
    // comes back speaks in pieces, whatever unit was used to type it.
    void cartonsAreRecordedByThePieceAndOnlyOrderableProductsAreOffered()
    {
        OrderFixture f;
        NewSupplierOrderScreen* screen = f.nouvelleCommande();
        QVERIFY(!screen->isLoading());
        // Three products are stored; the service is left out.
        QCOMPARE(screen->products().size(), 2);
        QCOMPARE(screen->rows().size(), 1);
        // An order keeps at least one line, so a lone line has no remove button. isVisibleTo()
        // asks whether the button would show with the screen, which does not depend on the window
        // being visible.
        QVERIFY(!screen->rows().first()->removeButton()->isVisibleTo(screen));
        LigneDeCommande* row = screen->rows().first();
        choisir(f.harness, row, "p1");
        row->setMode("PACKAGE");
        row->quantityField()->setText("2");
        row->costField()->setText("6000");
        QVERIFY(f.harness.clickAndWait("enregistrer-commande", screen, &NewSupplierOrderScreen::enregistrementTermine));
        // Saving is over when the signal comes, but the result is read after the screen has
        // closed.
        QTRY_VERIFY(f.closed);
        const SupplierOrder order = f.result->value<SupplierOrder>();
        QCOMPARE(order.lines.size(), 1);
        QCOMPARE(order.lines.first().quantity, 24.0);
        QCOMPARE(order.lines.first().unitCost, std::optional<double>(500));
    }

    // Shows two refusals in turn on the same order. 1,1 cartons make 13.2 pieces and are refused;
    // 1,5 make 18 and pass, which leaves the repeated product as the only fault.
    void aFractionOfACartonAndARepeatedProductAreRefused()
    {
        OrderFixture f;
        NewSupplierOrderScreen* screen = f.nouvelleCommande();
        QVERIFY(!screen->isLoading());
        LigneDeCommande* first = screen->rows().first();
        choisir(f.harness, first, "p1");
        first->setMode("PACKAGE");
        first->quantityField()->setText("1,1");
        QVERIFY(f.harness.click("enregistrer-commande"));
        f.harness.settle();
        QCOMPARE(first->quantityField()->errorText(),
            QString("Cette quantité ne correspond pas à un nombre entier de pièce(s) une fois convertie."));
        first->quantityField()->setText("1,5");
        screen->addRow();
        f.harness.settle();
        LigneDeCommande* second = screen->rows().last();
        // With two lines, removing one becomes possible.
        QVERIFY(second->removeButton()->isVisibleTo(screen));
        choisir(f.harness, second, "p1");
        // A valid quantity on the second line makes sure that the refusal comes from the product.
        second->quantityField()->setText("3");
        QVERIFY(f.harness.click("enregistrer-commande"));
        f.harness.settle();
        // The second attempt clears the old message on the first line. The repetition is reported
        // on the later line, the one to change.
        QVERIFY(first->quantityField()->errorText().isEmpty());
        QCOMPARE(second->findChild<FormField*>("produit-ligne")->errorText(),
            QString("Ce produit est déjà sur une autre ligne."));
        // A refused order neither closes the screen nor queues anything.
        QVERIFY(!f.closed);
        QVERIFY(f.unsent().isEmpty());
    }

    // Quantities open as plain numbers, costs as every screen writes an amount.
    void editingOpensTheLinesAsTheyAreWritten()
    {
        QCOMPARE(NewSupplierOrderScreen::plainQuantity(3.0), QString("3"));
        QCOMPARE(NewSupplierOrderScreen::plainQuantity(2.5), QString("2.5"));
        OrderFixture f;
        QJsonObject json = orderJson("o1", "o1", "DRAFT", { lineJson("p2", 3) });
        // Qt's JSON types hand out copies, so changing the line in place would have no effect on
        // the order. It is taken out, given its cost and put back in a new array.
        QJsonArray lines = json.value("lines").toArray();
        QJsonObject line = lines.first().toObject();
        line.insert("unitCost", 1250.5);
        json.insert("lines", QJsonArray { line });
        // Passing an existing order as the last argument opens the screen on that order's lines
        // instead of a blank one.
        auto* screen = new NewSupplierOrderScreen(f.t.container, boutiqueEnFrancs("s1"),
            Supplier::fromJson(supplierJson("sup-1", "sup-1", "CAMI")), SupplierOrder::fromJson(json));
        // The catalogue may be read before the screen is even shown.
        f.push(screen);
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(screen->rows().first()->quantityField()->text(), QString("3"));
        // The same kind of number is written in two ways: a quantity drops needless decimals (3),
        // a cost keeps two (1250.50).
        QCOMPARE(screen->rows().first()->costField()->text(), QString("1250.50"));
        QCOMPARE(screen->rows().first()->product()->id, QString("p2"));
    }

    void aProductCreatedFromThePickerGoesOnTheLine_data()
    {
        QTest::addColumn<bool>("online");
        QTest::newRow("online") << true;
        QTest::newRow("offline") << false;
    }

    // Follows a product from the search text to the saved order. It must land on the line, be
    // stored on the device, reach the server or the queue depending on the connection, and be on
    // offer for other lines without reopening the screen.
    void aProductCreatedFromThePickerGoesOnTheLine()
    {
        QFETCH(bool, online);
        OrderFixture f(online);
        // The fake server echoes the request, including the id chosen on the device, and adds the
        // shop, the currency and the stock. It is set up in both cases; offline, the request count
        // of 0 proves that it was not called.
        f.t.server.on("POST", "/api/shops/s1/products", [](const RecordedRequest& r) {
            QJsonObject p = r.json().toObject();
            p.insert("shopId", "s1");
            p.insert("currency", "XAF");
            p.insert("currentStock", 0);
            return FakeResponse::json(p, 201);
        });
        NewSupplierOrderScreen* screen = f.nouvelleCommande();
        QVERIFY(!screen->isLoading());
        LigneDeCommande* row = screen->rows().first();
        ouvrirLeChoix(f.harness, row);
        creerDepuisLeChoix(f.harness, "  beurre de karité ", "");
        QTRY_VERIFY(row->product().has_value());
        f.harness.settle();
        // Confirming the quick sheet closes the picker under it as well.
        QVERIFY(!f.harness.find("product-picker"));
        QVERIFY(!f.harness.find("nouveau-produit-rapide"));
        // This copy is kept because the id is still needed after lines have been added and
        // removed.
        const Product created = *row->product();
        QCOMPARE(created.name, QString("beurre de karité"));
        QVERIFY(f.harness.shows("beurre de karité"));

        // Kept on the device with nothing but a name, a unit and a price of 0, its creation queued or sent.
        const SqlRows stored = f.rows("SELECT name, sale_price, current_stock, unit_of_measure, purchase_price, "
                                      "barcode FROM products WHERE id = ?",
            { created.id });
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().value("sale_price").toDouble(), 0.0);
        QCOMPARE(stored.first().value("current_stock").toDouble(), 0.0);
        QCOMPARE(stored.first().value("unit_of_measure").toString(), QString("PIECE"));
        QVERIFY(stored.first().value("purchase_price").isNull() && stored.first().value("barcode").isNull());
        if (online) {
            // Sending may end after the product is already on the line, so the count is retried.
            QTRY_COMPARE(f.t.server.count("POST", "/api/shops/s1/products"), 1);
            const QJsonObject body = f.t.server.requestsTo("POST", "/api/shops/s1/products").first().json().toObject();
            QCOMPARE(body.value("name").toString(), QString("beurre de karité"));
            // The default of -1 makes a missing field fail, where a default of 0 would pass
            // unnoticed.
            QCOMPARE(body.value("initialStock").toDouble(-1), 0.0);
        } else {
            QCOMPARE(f.t.server.requestCount(), 0);
            // Offline, exactly one creation waits to be sent.
            QCOMPARE(f.unsent().size(), 1);
            QCOMPARE(f.unsent().first().operationType, QString("PRODUCT_CREATED"));
        }

        // Offered at once in every line, sorted by name in lower case.
        QStringList names;
        for (const Product& p : screen->products())
            names << p.name;
        // The case matters here: by raw character codes the lower-case "beurre" would come after
        // "Lait" and "Riz".
        QCOMPARE(names, (QStringList { "beurre de karité", "Lait", "Riz" }));
        screen->addRow();
        f.harness.settle();
        // This second line serves only to open the picker again and look for the new product.
        LigneDeCommande* second = screen->rows().last();
        ouvrirLeChoix(f.harness, second);
        QVERIFY(f.harness.find("produit-" + created.id));
        // Closes the picker without choosing anything.
        f.harness.navigator()->pop();
        f.harness.settle();
        QVERIFY(second->removeButton()->isVisibleTo(screen));
        // The blank line has to go before saving, since the order is expected to hold a single
        // line. The pointer to it is not used after this click.
        second->findChild<QToolButton*>("retirer-ligne")->click();
        f.harness.settle();

        // Ordering the new product is checked offline, where the server has not yet heard of it.
        if (online)
            return;
        row->quantityField()->setText("10");
        QVERIFY(f.harness.clickAndWait("enregistrer-commande", screen, &NewSupplierOrderScreen::enregistrementTermine));
        QTRY_VERIFY(f.closed);
        const SupplierOrder order = f.result->value<SupplierOrder>();
        QCOMPARE(order.lines.size(), 1);
        // The order refers to the product by the id made on the device, and carries its name too.
        QCOMPARE(order.lines.first().productId, created.id);
        QCOMPARE(order.lines.first().productName, QString("beurre de karité"));
    }

    // A refused write must leave everything as it was: no product on the line, none added to the
    // catalogue, nothing queued, and the picker still open for another choice.
    void aCreationThatFailsLeavesThePickerOpen()
    {
        // The fixture stores its own products before the trigger exists, so those inserts pass and
        // the later one is refused.
        OrderFixture f;
        // The device cannot write the product.
        await(f.local().execute(
            "CREATE TRIGGER refus BEFORE INSERT ON products BEGIN SELECT RAISE(ABORT, 'disque plein'); END"));
        NewSupplierOrderScreen* screen = f.nouvelleCommande();
        QVERIFY(!screen->isLoading());
        LigneDeCommande* row = screen->rows().first();
        ouvrirLeChoix(f.harness, row);
        creerDepuisLeChoix(f.harness, "Savon", "750");
        QTRY_VERIFY(f.harness.shows("Impossible de créer ce produit pour le moment."));
        QVERIFY(f.harness.find("product-picker"));
        QVERIFY(!f.harness.find("nouveau-produit-rapide"));
        QVERIFY(!row->product());
        // Still the two products that can be ordered.
        QCOMPARE(screen->products().size(), 2);
        QVERIFY(f.unsent().isEmpty());

        // Dismissing the quick sheet creates nothing either.
        QVERIFY(f.harness.click("creer-produit"));
        QTRY_VERIFY(f.harness.find("nouveau-produit-rapide") != nullptr);
        // pop() removes the top page, here the quick sheet, and uncovers the picker.
        f.harness.navigator()->pop();
        f.harness.settle();
        QVERIFY(f.harness.find("product-picker"));
        QVERIFY(!row->product());
    }

    // Ten were ordered and four had already come, so six are left. Seven is refused. With six
    // arrived and two of them damaged, stock grows by 6 - 2 = 4 and the line's total received
    // becomes 4 + 4 = 8.
    void aReceptionAddsWhatArrivedLessTheDamagedToWhatWasReceived()
    {
        OrderFixture f;
        const SupplierOrder order = SupplierOrder::fromJson(orderJson("o1", "o1", "SENT", { lineJson("p2", 10, 4) }));
        await(f.local().insert("supplier_orders", order.toRow()));
        auto* screen = new ReceiveOrderScreen(f.t.container, boutiqueEnFrancs("s1"), order);
        f.push(screen);
        // The field opens with the remaining quantity, 10 - 4, ready to be confirmed as it is.
        QCOMPARE(screen->receivedField("p2")->text(), QString("6"));
        QVERIFY(f.harness.shows("Commandé 10 · déjà reçu 4 · 6 à recevoir"));
        screen->receivedField("p2")->setText("7");
        QVERIFY(f.harness.click("enregistrer-reception"));
        f.harness.settle();
        QCOMPARE(screen->receivedField("p2")->errorText(), QString("Plus qu’il n’en reste à recevoir"));
        screen->receivedField("p2")->setText("6");
        // Damaged pieces are part of the arrived ones: the 2 are taken out of the 6, not added to
        // them.
        screen->damagedField("p2")->setText("2");
        QVERIFY(f.harness.click("enregistrer-reception"));
        QTRY_VERIFY(f.closed);
        QCOMPARE(f.result->toBool(), true);
        QList<PendingOperation> receptions = f.unsent();
        receptions.removeIf([](const PendingOperation& op) { return op.operationType != "SUPPLIER_ORDER_PARTIAL"; });
        QCOMPARE(receptions.size(), 1);
        const QJsonObject payload = receptions.first().payload;
        // The stock change covers this delivery alone, while the line below carries the running
        // total.
        QCOMPARE(payload.value("stockDelta").toObject().value("p2").toDouble(), 4.0);
        const QJsonObject sent = payload.value("lines").toArray().first().toObject();
        QCOMPARE(sent.value("received").toDouble(), 8.0);
        QCOMPARE(sent.value("damaged").toDouble(), 2.0);
    }

    // Three were ordered and one received, so two are expected. The first scan gives 1, and a scan
    // beyond the second changes the message but not the count.
    void scansCountFromZeroAndStopAtWhatIsExpected()
    {
        OrderFixture f;
        // The product with its barcode is stored before the screen is created, because the screen
        // prepares its barcode index from the catalogue.
        await(f.local().insert("products", produit("p4", "Savon", "PIECE", std::nullopt, "3017620422003").toRow()));
        const SupplierOrder order = SupplierOrder::fromJson(orderJson("o1", "o1", "SENT", { lineJson("p4", 3, 1) }));
        auto* screen = new ReceiveOrderScreen(f.t.container, boutiqueEnFrancs("s1"), order);
        f.push(screen);
        // Codes are looked up in that index, so scanning waits until it is ready.
        QTRY_VERIFY(screen->indexPret());
        // Enters a code and presses Return, as a keyboard-type scanner does, then returns the
        // message the screen shows for it.
        const auto scan = [&](const QString& code) {
            screen->scanField()->setText(code);
            QTest::keyClick(screen->scanField(), Qt::Key_Return);
            f.harness.settle();
            return f.harness.find<QLabel>("retourDuScan")->text();
        };
        QCOMPARE(scan("3017620422003"), QString("Savon : 1 reçu(s) sur 2 attendu(s)."));
        QCOMPARE(screen->receivedField("p4")->text(), QString("1"));
        QCOMPARE(scan("3017620422003"), QString("Savon : 2 reçu(s) sur 2 attendu(s)."));
        QCOMPARE(scan("3017620422003"),
            QString("Savon : déjà 2 reçu(s) sur 2 attendu(s). Le fournisseur en a-t-il envoyé de trop ?"));
        // The extra scan is questioned and not counted: the field stays at 2.
        QCOMPARE(screen->receivedField("p4")->text(), QString("2"));
        QCOMPARE(scan("999"), QString("Code 999 inconnu : aucun produit de votre catalogue ne le porte."));
    }
};

QUARNET_TEST(TestSupplierOrderScreens)

} // namespace tst_supplier_order_screens

#include "tst_supplier_order_screens.moc"
