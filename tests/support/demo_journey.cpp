/*
 * Drives the real application window through user journeys against the demo API and checks what
 * appears. Widgets are looked up by object name among the visible ones, and clicks and checks poll
 * for them, since screens and data arrive through the event loop. start() must come first, because
 * the lookups and captures go through the window it creates; signIn() and openShop() then lead
 * into a shop. A failed check leaves only the method it stands in, so the caller carries on.
 * Captures also collect texts that are cut off, in cuts, for the test to read.
 */
#include "demo_journey.h"

#include "app/app_routes.h"
#include "core/providers/core_providers.h"
#include "core/sync/cache_warmer.h"
#include "core/sync/connectivity_sync_coordinator.h"
#include "core/sync/sync_queue_service.h"
#include "core/voice/voice_announcer.h"
#include "features/sales/data/cash_session_providers.h"
#include "features/sales/data/sales_providers.h"
#include "features/sales/presentation/payment_screen.h"
#include "features/sales/presentation/receipt_screen.h"
#include "features/sales/presentation/unsent_sales_banner.h"
#include "features/shop/data/shop_providers.h"
#include "receipt_samples.h"
#include "shared/widgets/text_form_field.h"
#include "test_tasks.h"
#include "test_waits.h"
#include "textes_coupes.h"

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QDir>
#include <QGraphicsObject>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QJsonObject>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

// The clock is set to the real time because the demo API dates its past relative to today.
DemoJourney::DemoJourney()
{
    database.open();
    t.clock.setNow(QDateTime::currentDateTime());
}

DemoJourney::~DemoJourney()
{
    // The window goes before the containers its screens read from. Each container's cache warmer
    // must then come to rest, so that no warming is still running when the members are destroyed;
    // restarted is null unless restart() was called.
    app.reset();
    for (ProviderContainer* c : { &t.container, restarted.get() })
        if (c)
            QTRY_VERIFY(!c->read(cacheWarmerProvider).occupe());
}

void DemoJourney::start(ProviderContainer& container)
{
    // The previous window is destroyed before the new container is installed, so two windows never
    // coexist.
    app.reset();
    installApplication(container);
    app = std::make_unique<QuarnetApp>(container, applicationRoutes());
    app->resize(1280, 720);
    app->show();
}

void DemoJourney::restart()
{
    // Copied by value, then given to a fresh store in the new container: what the keychain held
    // survives the restart, while everything the old providers kept in memory is left behind.
    const QMap<QString, QString> keychain = t.secureStore->values;
    app.reset();
    restarted = std::make_unique<ProviderContainer>();
    const QUrl url = t.server.baseUrl();
    // The overrides are in place before start() lets anything read these providers. The factories
    // run later, hence the captures by value.
    restarted->overrideWith(apiBaseUrlProvider, [url](ProviderContainer&) { return std::make_unique<QUrl>(url); });
    restarted->overrideWith(secureKeyValueStoreProvider, [keychain](ProviderContainer&) {
        auto store = std::make_unique<InMemorySecureStore>();
        store->values = keychain;
        return store;
    });
    database.restart();
    start(*restarted);
}

// Skips hidden widgets, since a page that is not showing may hold one of the same name. Returns
// null when nothing matches, which lets callers poll it. The window itself is not searched, only
// its descendants.
QWidget* DemoJourney::find(const QString& name) const
{
    for (QWidget* w : app->findChildren<QWidget*>(name))
        if (w->isVisible())
            return w;
    return nullptr;
}

// For names whose middle varies: "boutique-" with "-1" finds "boutique-shop-demo-1". The first
// visible match wins.
QWidget* DemoJourney::findLike(const QString& prefix, const QString& suffix) const
{
    for (QWidget* w : app->findChildren<QWidget*>())
        if (w->isVisible() && w->objectName().startsWith(prefix) && w->objectName().endsWith(suffix))
            return w;
    return nullptr;
}

// Reads the "text" property by name, so labels, buttons and input fields all count without a cast.
// The match is a case-sensitive substring; text that is only painted is not seen.
bool DemoJourney::shows(const QString& text) const
{
    for (QWidget* w : app->findChildren<QWidget*>()) {
        if (!w->isVisible())
            continue;
        const QVariant value = w->property("text");
        if (value.isValid() && value.toString().contains(text))
            return true;
    }
    return false;
}

void DemoJourney::type(const QString& field, const QString& text) const
{
    // Waiting here also guards the next line: on failure the method returns before the cast result
    // is used.
    QTRY_VERIFY2(qobject_cast<TextFormField*>(find(field)), qPrintable(field));
    qobject_cast<TextFormField*>(find(field))->edit()->setText(text);
}

void DemoJourney::click(const QString& name) const
{
    QTRY_VERIFY2(find(name), qPrintable(name));
    QTest::mouseClick(find(name), Qt::LeftButton);
}

void DemoJourney::signIn()
{
    QTRY_VERIFY(find("loginScreen"));
    type("loginIdentifierField", DemoApi::ownerEmail);
    type("loginPasswordField", DemoApi::ownerPassword);
    click("loginButton");
    QTRY_VERIFY(shows("Épicerie Bonapriso"));
}

QWidget* DemoJourney::top() const
{
    return app->navigator()->top();
}

// Expects the counter to be on screen already, as the search field is used without waiting. Typing
// the name brings the product into view; clearing the search afterwards leaves the full list for
// the next product.
void DemoJourney::tapCounterProduct(const QString& id, const QString& name) const
{
    auto* search = qobject_cast<QLineEdit*>(find("recherche-produit"));
    search->setText(name);
    QTRY_VERIFY(find(id));
    QTest::mouseClick(find(id), Qt::LeftButton);
    search->clear();
}

void DemoJourney::openShop()
{
    QTRY_VERIFY(find("boutique-shop-demo-1"));
    click("boutique-shop-demo-1");
    QTRY_VERIFY(top() && top()->objectName() == "accueil-boutique");
    QVERIFY(find("menu-principal"));
}

void DemoJourney::openSheet()
{
    click("menu-plus");
    QTRY_VERIFY(find("menu-plus-feuille"));
}

// Gives the labels in the order the sheet holds its tiles, or an empty list when the sheet is
// closed.
QStringList DemoJourney::sheetEntries() const
{
    QStringList labels;
    if (QWidget* sheet = find("menu-plus-feuille"))
        for (QAbstractButton* tile : sheet->findChildren<QAbstractButton*>("menu-plus-entree"))
            labels << tile->text();
    return labels;
}

void DemoJourney::tap(const QString& label)
{
    for (QAbstractButton* tile : find("menu-plus-feuille")->findChildren<QAbstractButton*>("menu-plus-entree"))
        if (tile->text() == label) {
            // Leaves the loop at once: the click may close the sheet and destroy the tiles still
            // to be visited.
            QTest::mouseClick(tile, Qt::LeftButton);
            return;
        }
    QFAIL(qPrintable(label));
}

// Both spellings of "introuvable" are listed because shows() is case sensitive.
bool DemoJourney::showsAFailure() const
{
    for (const char* word : { "Impossible", "Hors ligne", "introuvable", "Introuvable", "Session expirée" })
        if (shows(QString::fromUtf8(word)))
            return true;
    return false;
}

// Follows one sale from payment to the server: paid on screen, recorded in the local queue, shown
// on the receipt, counted as unsent, then synchronised and read back from the history. It works on
// t.container and needs a signed-in window whose local shops include shop-demo-1.
void DemoJourney::sellSmallCart(bool snap)
{
    ProviderContainer& c = t.container;
    Shop shop;
    for (const Shop& s : await(c.read(shopRepositoryProvider).localShops()))
        if (s.id == QLatin1String("shop-demo-1"))
            shop = s;
    QCOMPARE(shop.id, "shop-demo-1");
    const auto line
        = [](const QString& id, const QString& name, double price, double quantity, const QString& category) {
              CartLine l = article(name, price, quantity, category);
              l.productId = id;
              l.currency = "XAF";
              return l;
          };
    const QList<CartLine> cart { line("shop-demo-1-p1", "Riz parfumé Uncle Sam 5 kg", 4500, 2, "Alimentation"),
        line("shop-demo-1-p26", "Coca-Cola 33 cl", 500, 3, "Boissons") };
    SalesRepository& sales = c.read(salesRepositoryProvider);
    const QString shopId = shop.id;
    // The amount must equal the cart: 2 × 4500 + 3 × 500 = 10500. The same total is expected from
    // the server at the end.
    auto* payment = new PaymentScreen(
        c, shop, 10500, [&sales, shopId](QString customerId) { return sales.pendingCreditFor(customerId, shopId); },
        &c.read(voiceAnnouncerProvider));
    // The push is not awaited yet: its answer comes only once the payment is confirmed further
    // down.
    auto paying = app->navigator()->push(payment);
    QTRY_VERIFY(find("paiement"));
    if (snap) {
        snapshot("paiement");
        // The customer picker of the payment, left without a choice.
        click("client-choisir");
        QTRY_VERIFY(find("customer-list-screen") && find("client-cust-demo-1"));
        snapshot("choix-du-client");
        app->navigator()->pop();
        QTRY_VERIFY(top() == payment);
    }
    qobject_cast<QCheckBox*>(find("paiement-mixte"))->setChecked(true);
    QTRY_VERIFY(find("montant-0"));
    // Selecting first makes the typed digits replace whatever amount the field holds. 6000 out of
    // 10500 leaves 4500 for the second payment, and the 10000 received exceeds either part, so the
    // receipt has change to show.
    qobject_cast<QLineEdit*>(find("montant-0"))->selectAll();
    QTest::keyClicks(qobject_cast<QLineEdit*>(find("montant-0")), "6000");
    QTest::keyClicks(qobject_cast<QLineEdit*>(find("reference-1")), "MP240312.1542.A81");
    QTest::keyClicks(qobject_cast<QLineEdit*>(find("especes-recues")), "10000");
    if (snap)
        snapshot("paiement-mixte");
    click("paiement-confirmer");
    const QVariant answer = await(std::move(paying));
    QVERIFY(answer.canConvert<PaymentRecord>());
    const PaymentRecord record = answer.value<PaymentRecord>();
    QCOMPARE(record.payments.size(), 2);
    // Counted before recording, because earlier sales may already be waiting; the check below
    // expects one more, not exactly one.
    const int before = await(sales.unsentSales(shopId)).nombre;
    // The sale is tied to the till session only when one is open on this device; otherwise it is
    // recorded without one.
    const std::optional<CashSession> till = await(c.read(cashSessionRepositoryProvider).localOpenSession(shopId));
    const PendingOperation queued = await(sales.recordSale({ shopId, cart, record.payments, std::nullopt, std::nullopt,
        record.dueDate, till ? std::optional<QString>(till->clientSessionId) : std::nullopt, record.cashReceived }));
    auto* receipt = new ReceiptScreen(c, shop, recuDeLaVente(shop, cart, "NONE", 0, record, t.clock.now()));
    auto showing = app->navigator()->push(receipt);
    QTRY_VERIFY(find("ticket"));
    QVERIFY(shows("Monnaie rendue"));
    if (snap)
        snapshot("ticket");
    click("ticket-terminer");
    await(std::move(showing));

    const VentesNonEnvoyees waiting = await(sales.unsentSales(shopId));
    QCOMPARE(waiting.nombre, before + 1);
    auto* page = new QWidget;
    page->setObjectName("ventes-en-attente");
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new UnsentSalesBanner(waiting, shop.currency));
    layout->addStretch(1);
    app->navigator()->push(page);
    QTRY_VERIFY(find("ventes-non-envoyees"));
    if (snap)
        snapshot("ventes-non-envoyees");
    app->navigator()->pop();

    // The coordinator's pass sends it; the shop's history then starts with it. A pass asked for while another
    // runs is dropped: the one started at sign-in or by the sale ends first.
    QVERIFY(waitUntilQuiet());
    await(c.read(connectivitySyncCoordinatorProvider).periodicSync());
    for (const PendingOperation& left : await(c.read(syncQueueServiceProvider).pendingOperations(shopId)))
        QVERIFY(left.id != queued.id);
    const QString clientSaleId = queued.payload.value("clientSaleId").toString();
    QList<RecordedRequest> posted = t.server.requestsTo("POST", "/api/shops/shop-demo-1/sales");
    // The server remembers every sale posted to this shop, so only those with this sale's own
    // identifier are kept. Exactly one must remain: a sale sent twice would give 2 and fail.
    posted.removeIf([&](const RecordedRequest& r) { return r.json()["clientSaleId"] != clientSaleId; });
    QCOMPARE(posted.size(), 1);
    QVERIFY(posted[0].json().toObject().contains("queuedSeconds"));
    const QList<Sale> history = await(sales.listSales(shopId)).data;
    QCOMPARE(history.first().totalAmount, 10500.0);
    QCOMPARE(history.first().payments.size(), 2);
    QVERIFY(!history.first().documentNumber->isEmpty());
}

// Checks for cut texts at both window sizes whether or not pictures are saved. Saving needs
// QUARNET_SCREENSHOT_DIR to name an existing folder, as only its 1024x600 subfolder is created
// here. The window returns to 1280×720 so that later steps meet the usual layout.
void DemoJourney::snapshot(const QString& name)
{
    settle(name);
    const QPixmap picture = app->grab();
    QVERIFY(!picture.isNull());
    const QString folder = qEnvironmentVariable("QUARNET_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        QVERIFY(picture.save(QDir(folder).filePath(name + QStringLiteral(".png"))));
    noteCuts(name, QStringLiteral("1280×720"));
    app->resize(1024, 600);
    settle(name);
    noteCuts(name, QStringLiteral("1024×600"));
    if (!folder.isEmpty() && QDir(folder).mkpath(QStringLiteral("1024x600")))
        QVERIFY(app->grab().save(QDir(folder).filePath(QStringLiteral("1024x600/") + name + QStringLiteral(".png"))));
    app->resize(1280, 720);
    settle(name);
}

void DemoJourney::settle(const QString& name) const
{
    // Pending work ends first, since its results may start animations; only then is the wait for
    // them meaningful.
    QVERIFY2(waitUntilQuiet(), qPrintable(name));
    QTRY_VERIFY2(!animating(), qPrintable(name));
}

// Records findings without failing the test, each prefixed with the capture and size, as in
// "ticket (1280×720) : …". When floating buttons are present, it looks again with the lists
// scrolled to their end.
void DemoJourney::noteCuts(const QString& name, const QString& size)
{
    for (const QString& cut : textesCoupes(app.get()))
        cuts << name + QStringLiteral(" (") + size + QStringLiteral(") : ") + cut;
    if (boutonsFlottants(app.get()).isEmpty())
        return;
    // A floating button may lie over a list, which leaves room at its end: there, it covers nothing.
    QList<QPair<QPointer<QScrollBar>, int>> kept;
    for (QAbstractScrollArea* area : app->findChildren<QAbstractScrollArea*>())
        if (area->isVisible())
            kept.append({ area->verticalScrollBar(), area->verticalScrollBar()->value() });
    // Rows built as they come into view lengthen the list: down again until its end stays put.
    for (int round = 0; round < 10; ++round) {
        // A list ending at 400 that grows to 700 once its rows are built takes three rounds: to
        // 400, to 700, then one that moves nothing and stops. Settling in between lets the rows
        // appear; a bar destroyed meanwhile reads as null and is skipped.
        bool moved = false;
        for (const auto& [bar, value] : kept)
            if (bar && bar->value() != bar->maximum()) {
                bar->setValue(bar->maximum());
                moved = true;
            }
        settle(name);
        if (!moved)
            break;
    }
    for (const QString& cut : couvertsParUnBoutonFlottant(app.get()))
        cuts << name + QStringLiteral(" (") + size + QStringLiteral(", fin de liste) : ") + cut;
    // Puts each list back where it was, so that the capture does not disturb the journey.
    for (const auto& [bar, value] : kept)
        if (bar)
            bar->setValue(value);
    settle(name);
}

bool DemoJourney::animating() const
{
    // Objects in a graphics scene are not children of the window, so their animations are gathered
    // from the scenes separately. An animation that loops without end keeps this true and makes
    // settle() fail.
    QList<QObject*> owners { app.get() };
    for (const QGraphicsView* view : app->findChildren<QGraphicsView*>())
        if (view->scene())
            for (QGraphicsItem* item : view->scene()->items())
                if (QGraphicsObject* object = item->toGraphicsObject())
                    owners.append(object);
    for (const QObject* owner : owners)
        for (const QAbstractAnimation* a : owner->findChildren<QAbstractAnimation*>())
            if (a->state() == QAbstractAnimation::Running)
                return true;
    return false;
}
