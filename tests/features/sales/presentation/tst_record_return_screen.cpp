/*
 * Checks the screen that records goods brought back from a sale, against a fake server whose
 * answers are registered before the screen acts. Sales are built as JSON and parsed with
 * Sale::fromJson, then the Fixture pushes the screen over a plain page and tracks whether it
 * closed and with what result. The tests follow a return from the chosen quantity to the posted
 * body, then to the catalogue being read again and the sale showing its net. They also cover
 * leaving during the request, a refusal followed by a retry, and the arithmetic of quantities
 * still returnable.
 */
#include "boutique_de_test.h"
#include "core/formatting/money_format.h"
#include "features/sales/presentation/record_return_screen.h"
#include "features/sales/presentation/sale_detail_screen.h"
#include "queued_sales.h"
#include "screen_test.h"
#include "shared/widgets/navigator.h"
#include "signed_in_fixture.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace tst_record_return_screen {

namespace {

QJsonObject article(const QString& productId, double quantity, double price)
{
    return { { "productId", productId }, { "quantity", quantity }, { "unitPrice", price },
        { "productName", productId == "p1" ? "Savon" : "Farine" } };
}

// Subtotal and total are separate so that a test can describe a discounted sale; the single cash
// payment equals the total. The id s1 is the one found in the returns path the tests register.
QJsonObject venteJson(QJsonArray items, double subtotal, double total)
{
    return { { "id", "s1" }, { "clientSaleId", "c-s1" }, { "shopId", "shop-1" }, { "subtotal", subtotal },
        { "totalAmount", total }, { "currency", "XAF" }, { "createdAt", "2026-03-02T08:00:00Z" },
        { "documentNumber", "V-00007" }, { "returnable", true }, { "items", items },
        { "payments", QJsonArray { QJsonObject { { "method", "CASH" }, { "amount", total } } } } };
}

// The signed-in base is constructed first, so its clock exists when the harness is initialised.
// The shop is stored in the database before a test can open a screen.
struct Fixture : SignedInFixture
{
    Fixture() : harness(QSize(1000, 800), t.clock)
    {
        connaitreLesBoutiques(database.open(), { "shop-1" });
        harness.show(new QLabel("Historique"));
    }
    // Returns a QPointer because the screen may be deleted once the return is recorded; callers
    // that use it after closing must test it first.
    QPointer<RecordReturnScreen> open(const Sale& sale)
    {
        QPointer<RecordReturnScreen> screen = new RecordReturnScreen(t.container, boutiqueDeLOrganisation(), sale);
        harness.pushKeepingResult(screen, result, &closed);
        harness.settle();
        return screen;
    }

    ScreenHarness harness;
    // Receives the value the screen closes with, which is true after a recorded return.
    std::shared_ptr<QVariant> result = std::make_shared<QVariant>();
    bool closed = false;
};

} // namespace

class TestRecordReturnScreen : public QObject
{
    Q_OBJECT
private slots:
    void oneOfThreeRefundedReachesTheServerAndTheSaleShowsItsNet()
    {
        Fixture f;
        const QJsonObject sold = venteJson({ article("p1", 3, 1000) }, 3000, 3000);
        // The server's answer is the same sale with one unit refunded: 3000 - 1000 = 2000 net.
        QJsonObject returned = sold;
        returned.insert("netTotalAmount", 2000);
        returned.insert("returns",
            QJsonArray { QJsonObject { { "id", "r1" }, { "outcome", "REFUND" }, { "amount", 1000 },
                { "recordedAt", "2026-03-02T09:00:00Z" },
                { "items", QJsonArray { QJsonObject { { "productId", "p1" }, { "quantity", 1 } } } } } });
        f.t.server.on("POST", "/api/shops/shop-1/sales/s1/returns", FakeResponse::json(returned));
        f.t.server.on("GET", "/api/shops/shop-1/products",
            FakeResponse::json(QJsonArray { QJsonObject { { "id", "p1" }, { "shopId", "shop-1" }, { "name", "Savon" },
                { "salePrice", 1000 }, { "currency", "XAF" }, { "currentStock", 8 }, { "active", true } } }));
        f.t.server.on("GET", "/api/shops/shop-1/product-variants", FakeResponse::json(QJsonArray {}));
        f.t.server.on("GET", "/api/shops/shop-1/stock/batches", FakeResponse::json(QJsonArray {}));

        QPointer<RecordReturnScreen> screen = f.open(Sale::fromJson(sold));
        QVERIFY(f.harness.shows("Acheté 3 à " + formatMoneyForDocument(1000, "XAF")));
        QVERIFY(!f.harness.shows("Porté en avoir")); // nothing owed on this sale
        QVERIFY(f.harness.click("plus"));
        QVERIFY(f.harness.shows("Enregistrer — " + formatMoneyForDocument(1000, "XAF")));
        // The identifier is read before saving, because the screen may be gone by the time the
        // request is examined.
        const QString returnId = screen->returnId();
        QVERIFY(f.harness.click("enregistrer-retour"));
        // The message is built from the screen only if it still exists; on success it may already
        // be deleted.
        QVERIFY2(waitFor([&] { return f.closed; }), qPrintable(screen ? screen->errorText() : QString()));
        QCOMPARE(f.result->toBool(), true);
        const QList<RecordedRequest> posts = f.t.server.requestsTo("POST", "/api/shops/shop-1/sales/s1/returns");
        QCOMPARE(posts.size(), 1);
        const QJsonObject body = QJsonDocument::fromJson(posts.first().body).object();
        QCOMPARE(body.value("id").toString(), returnId);
        QCOMPARE(body.value("outcome").toString(), QStringLiteral("REFUND"));
        const QJsonArray items = body.value("items").toArray();
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().toObject().value("productId").toString(), QStringLiteral("p1"));
        QCOMPARE(items.first().toObject().value("quantity").toDouble(), 1.0);
        // The default of true makes a missing field fail: the request has to state damaged as
        // false explicitly.
        QCOMPARE(items.first().toObject().value("damaged").toBool(true), false);
        // The catalogue is read again at once, forced.
        QVERIFY(waitFor([&] { return !f.t.server.requestsTo("GET", "/api/shops/shop-1/products").isEmpty(); }));

        // The detail screen is given the server's answer, not the sale as first sold, so the
        // returned goods and the net of 2000 come from that JSON.
        auto* detail = new SaleDetailScreen(f.t.container, boutiqueDeLOrganisation(), Sale::fromJson(returned));
        QVERIFY(f.harness.showAndWait(detail, &SaleDetailScreen::loaded));
        QVERIFY(f.harness.shows("Articles rapportés"));
        QVERIFY(f.harness.shows("Net encaissé"));
        QVERIFY(f.harness.shows(formatMoneyForDocument(2000, "XAF")));
        QVERIFY(f.harness.shows("1 × Savon"));
    }

    // The return left (back) while it is being recorded: the answer comes once the screen is gone, nothing draws
    // on it, the return is on the server and the catalogue is still read again for the stock it put back.
    void leavingTheReturnWhileItIsRecordedKeepsIt()
    {
        Fixture f;
        const QString returnsPath = "/api/shops/shop-1/sales/s1/returns";
        const QJsonObject sold = venteJson({ article("p1", 3, 1000) }, 3000, 3000);
        f.t.server.on("POST", returnsPath, FakeResponse::json(sold));
        f.t.server.on("GET", "/api/shops/shop-1/products", FakeResponse::json(QJsonArray {}));
        f.t.server.on("GET", "/api/shops/shop-1/product-variants", FakeResponse::json(QJsonArray {}));
        f.t.server.on("GET", "/api/shops/shop-1/stock/batches", FakeResponse::json(QJsonArray {}));
        QPointer<RecordReturnScreen> screen = f.open(Sale::fromJson(sold));
        // The lambda starts the request, and the harness leaves the screen while the answer is
        // pending.
        QVERIFY(f.harness.leaveWhileItsRequestRuns(f.t.server, "POST", returnsPath, screen, [&f] {
            QVERIFY(f.harness.click("plus"));
            QVERIFY(f.harness.click("enregistrer-retour"));
        }));
        // One request in all: leaving neither dropped the return nor sent it twice.
        QCOMPARE(f.t.server.count("POST", returnsPath), 1);
        QVERIFY(waitFor([&f] { return !f.t.server.requestsTo("GET", "/api/shops/shop-1/products").isEmpty(); }));
    }

    void aRefusalKeepsTheChoicesAndTheSameReturnId()
    {
        Fixture f;
        f.t.server.on("POST", "/api/shops/shop-1/sales/s1/returns",
            FakeResponse::json(QJsonObject { { "message", "Délai de retour dépassé." } }, 409));
        QPointer<RecordReturnScreen> screen = f.open(Sale::fromJson(venteJson({ article("p1", 2, 500) }, 1000, 1000)));
        // Nothing is chosen yet, so the screen answers by itself. The count of two posts further
        // down proves that this click sent none.
        QVERIFY(f.harness.click("enregistrer-retour"));
        QVERIFY(waitFor([&] { return f.harness.shows("Indiquez ce que le client rapporte."); }));
        QVERIFY(f.harness.click("plus"));
        // The spy is created after the empty attempt, so it counts the two real ones.
        QSignalSpy attempt(screen.data(), &RecordReturnScreen::attemptFinished);
        for (int i = 0; i < 2; ++i) {
            attempt.clear();
            QVERIFY(f.harness.click("enregistrer-retour"));
            // The signal may already have fired during the click, in which case waiting for
            // another would run to the ceiling.
            QVERIFY(!attempt.isEmpty() || attempt.wait(quarnetWaitCeilingMs));
            f.harness.settle();
        }
        QVERIFY(f.harness.shows("Délai de retour dépassé."));
        QCOMPARE(screen->chosen(0), 1.0);
        const QList<RecordedRequest> posts = f.t.server.requestsTo("POST", "/api/shops/shop-1/sales/s1/returns");
        QCOMPARE(posts.size(), 2);
        // Both attempts carry the same id, so the server can recognise the second as a repeat of
        // the same return rather than a new one.
        QCOMPARE(QJsonDocument::fromJson(posts[0].body).object().value("id"),
            QJsonDocument::fromJson(posts[1].body).object().value("id"));
        QVERIFY(!f.closed);
    }

    void fractionalRemainderAndSharedArticle()
    {
        // 2,5 kg sold: the last step up stops at 2,5 exactly.
        Fixture f;
        QPointer<RecordReturnScreen> screen
            = f.open(Sale::fromJson(venteJson({ article("p2", 2.5, 800) }, 2000, 1800)));
        // The choice goes 1, 2, 2.5, then stays at 2.5. Calling step directly lets the fourth call
        // test the limit itself, since the button is disabled by then.
        for (int i = 0; i < 4; ++i)
            screen->step(0, 1);
        QCOMPARE(screen->chosen(0), 2.5);
        // The button is redrawn after the steps, so its state is read once the screen has settled.
        f.harness.settle();
        QVERIFY(!f.harness.find<QPushButton>("plus")->isEnabled());
        // 2.5 × 800 = 2000 of goods, scaled by 1800 / 2000, gives 1800: the discount on the sale
        // is carried into the refund.
        QCOMPARE(screen->montant(), 1800.0); // 2 000 of goods for a total of 1 800
        // Going down takes off a whole unit, 2.5 to 1.5, and does not first drop to the whole
        // number below.
        screen->step(0, -1);
        QCOMPARE(screen->chosen(0), 1.5);

        // Two lines of one article, 1 unit came back earlier: together they offer exactly what is left.
        QJsonObject twice = venteJson({ article("p1", 2, 500), article("p1", 3, 500) }, 2500, 2500);
        twice.insert("returns",
            QJsonArray { QJsonObject { { "id", "r1" }, { "outcome", "REFUND" }, { "amount", 500 },
                { "recordedAt", "2026-03-02T09:00:00Z" },
                { "items", QJsonArray { QJsonObject { { "productId", "p1" }, { "quantity", 3 } } } } } });
        // Returned units fill the lines in order. Of the 3 recorded here, 2 use up the first line,
        // which disappears from the list, and 1 goes to the second, leaving 3 - 1 = 2. The index
        // stays the position in the sale, hence 1 for the one line left.
        const QList<LigneRapportable> lines = lignesRapportables(Sale::fromJson(twice));
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().index, 1);
        QCOMPARE(lines.first().restant, 2.0);
        QCOMPARE(lines.first().dejaRapporte, 1.0);
    }
};

QUARNET_TEST(TestRecordReturnScreen)

} // namespace tst_record_return_screen

#include "tst_record_return_screen.moc"
