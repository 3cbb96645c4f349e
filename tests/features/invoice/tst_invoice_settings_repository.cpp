/*
 * Runs the invoice settings repository against a fake server and a temporary database, online and
 * then offline. Settings and pictures are first fetched with `rafraichir`, then read from the
 * device, with `updatedAt` tying a picture to the settings it came with. Writing is refused
 * offline, whereas an invoice can still be generated from what was kept. Each test registers the
 * server's answers before the call that needs them.
 */
#include "core/pdf/polices_facture.h"
#include "features/customer/data/customer_providers.h"
#include "features/invoice/data/generer_facture.h"
#include "features/invoice/data/invoice_providers.h"
#include "features/invoice/presentation/demander_client_facture.h"
#include "features/mobile_payment/data/mobile_payment_providers.h"
#include "pdf_reader.h"
#include "platform/errors/app_errors.h"
#include "temporary_database.h"
#include "test_container.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace tst_invoice_settings_repository {

namespace {

const QString settingsPath = QStringLiteral("/api/shops/shop-1/invoice-settings");
// Only the start looks like a PNG; the rest is filler, enough for tests that compare or send bytes
// without decoding them.
const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(40, 'x');

// The two parameters are what the tests vary: the version of the settings, and whether a stamp is
// announced for download.
QJsonObject reglages(const QString& updatedAt, bool stamp)
{
    return { { "rccm", "RC/DLA/1" }, { "vatRate", 19.25 }, { "city", "Douala" }, { "hasSignature", false },
        { "hasStamp", stamp }, { "updatedAt", updatedAt } };
}

// The database is opened and the user signed in before a test reads the repository. `db` is
// declared before `t`, so the container is destroyed first, while the database still exists.
struct Fixture
{
    Fixture()
    {
        db.open();
        t.signIn();
    }
    InvoiceSettingsRepository& repo() { return t.container.read(invoiceSettingsRepositoryProvider); }

    TemporaryDatabase db;
    TestContainer t;
};

} // namespace

class TestInvoiceSettingsRepository : public QObject
{
    Q_OBJECT
private slots:
    void picturesFollowTheSettingsVersion()
    {
        Fixture f;
        // Before any refresh the cache gives empty settings rather than an error.
        QVERIFY(!await(f.repo().reglagesEnCache("shop-1")).vatRate);
        f.t.server.on("GET", settingsPath, FakeResponse::json(reglages("2026-03-01T08:00:00Z", true)));
        f.t.server.on("GET", settingsPath + "/stamp", FakeResponse::bytes(png, "image/png"));
        const InvoiceSettings first = await(f.repo().rafraichir("shop-1"));
        QCOMPARE(first.vatRate.value_or(0), 19.25);
        QCOMPARE(await(f.repo().imageEnCache("shop-1", first, ImageFacture::cachet)).value_or(QByteArray()), png);
        QVERIFY(!await(f.repo().imageEnCache("shop-1", first, ImageFacture::signature)));
        // `hasSignature` is false, so no request may be spent on a picture that doesn't exist.
        QVERIFY(f.t.server.requestsTo("GET", settingsPath + "/signature").isEmpty());

        // A new version whose stamp cannot be downloaded: the older copy is never used with it.
        f.t.server.on("GET", settingsPath, FakeResponse::json(reglages("2026-03-02T08:00:00Z", true)));
        // The failed download doesn't fail the refresh: the new settings are returned, only
        // without their stamp.
        f.t.server.on("GET", settingsPath + "/stamp", FakeResponse::json(QJsonObject {}, 500));
        const InvoiceSettings second = await(f.repo().rafraichir("shop-1"));
        QVERIFY(!await(f.repo().imageEnCache("shop-1", second, ImageFacture::cachet)));
        // Asking with the older settings doesn't bring the older stamp back either.
        QVERIFY(!await(f.repo().imageEnCache("shop-1", first, ImageFacture::cachet)));

        // Offline: the kept copy, without a request.
        f.t.connectivity.setOnline(false);
        // Counted after going offline, so that the refresh below can be shown to send nothing.
        const int before = int(f.t.server.requests().size());
        QCOMPARE(await(f.repo().rafraichir("shop-1")).updatedAt, second.updatedAt);
        QCOMPARE(int(f.t.server.requests().size()), before);
        // Reading falls back on the kept copy, but a save offline has to fail loudly instead of
        // being lost.
        QVERIFY_THROWS_EXCEPTION(StateError, await(f.repo().enregistrer("shop-1", {}, {}, {}, {}, {})));
    }

    // " RC/1 " is sent as "RC/1", while empty and blank texts are both sent as null, not as empty
    // strings.
    void savingSendsTrimmedMentions()
    {
        Fixture f;
        f.t.server.on("PUT", settingsPath, FakeResponse::json(QJsonObject {}));
        f.t.server.on("GET", settingsPath, FakeResponse::json(reglages("2026-03-01T08:00:00Z", false)));
        await(f.repo().enregistrer("shop-1", QString(" RC/1 "), QString(), 19.25, QString("   "), QString("Awa")));
        const QJsonObject body
            = QJsonDocument::fromJson(f.t.server.requestsTo("PUT", settingsPath).first().body).object();
        QCOMPARE(body.value("rccm").toString(), QStringLiteral("RC/1"));
        // True only if the key is in the body with a null; leaving it out would fail the check.
        QVERIFY(body.value("city").isNull());
        QVERIFY(body.value("fiscalRegime").isNull());
        QCOMPARE(body.value("vatRate").toDouble(), 19.25);
        QCOMPARE(body.value("signatory").toString(), QStringLiteral("Awa"));
    }

    // The extension follows the declared type, not the content: the same bytes go out as
    // "stamp.jpg" or "stamp.png". WebP gets ".jpg" like JPEG.
    void uploadNamesTheFileAfterThePicture_data()
    {
        // The enum travels as an int, which a test column accepts without registering a type, and
        // is cast back in the test.
        QTest::addColumn<int>("image");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("stamp jpeg") << int(ImageFacture::cachet) << "image/jpeg"
                                    << "stamp.jpg";
        QTest::newRow("stamp png") << int(ImageFacture::cachet) << "image/png"
                                   << "stamp.png";
        QTest::newRow("signature webp") << int(ImageFacture::signature) << "image/webp"
                                        << "signature.jpg";
    }
    void uploadNamesTheFileAfterThePicture()
    {
        QFETCH(int, image);
        QFETCH(QString, type);
        QFETCH(QString, fileName);
        Fixture f;
        const QString path = settingsPath + "/" + cheminDeLImage(ImageFacture(image));
        f.t.server.on("POST", path, FakeResponse::json(QJsonObject {}));
        f.t.server.on("GET", settingsPath, FakeResponse::json(reglages("2026-03-01T08:00:00Z", false)));
        await(f.repo().envoyerImage("shop-1", ImageFacture(image), png, type));
        const QByteArray body = f.t.server.requestsTo("POST", path).first().body;
        // Looks into the raw multipart body: the field is called "image" for both pictures, and
        // only the file name tells them apart.
        QVERIFY(body.contains(QByteArray("name=\"image\"; filename=\"" + fileName.toUtf8() + "\"")));
        f.t.connectivity.setOnline(false);
        try {
            await(f.repo().retirerImage("shop-1", ImageFacture(image)));
            QFAIL("offline");
        } catch (const StateError& error) {
            // The offline refusal names the picture concerned, so each kind is expected to have
            // its own wording.
            QVERIFY(error.message().contains(
                image == int(ImageFacture::cachet) ? "retirer le cachet" : "retirer la signature"));
        }
    }

    void offlineInvoiceUsesWhatTheDeviceKeeps()
    {
        Fixture f;
        f.t.server.on("GET", settingsPath, FakeResponse::json(reglages("2026-03-01T08:00:00Z", false)));
        f.t.server.on("GET", "/api/shops/shop-1/mobile-payment-accounts",
            FakeResponse::json(QJsonArray { QJsonObject { { "operator", "ORANGE_MONEY" }, { "phone", "690000000" },
                { "holderName", "Awa" }, { "hasQr", false }, { "updatedAt", "2026-03-01T08:00:00Z" } } }));
        // Both repositories have to be filled while online; the invoice below has nothing else to
        // take the VAT rate and payment account from.
        await(f.repo().rafraichir("shop-1"));
        await(f.t.container.read(mobilePaymentRepositoryProvider).rafraichir("shop-1"));
        f.t.connectivity.setOnline(false);
        FactureVente sale;
        sale.documentNumber = "V-1";
        sale.currency = "XAF";
        sale.createdAt = QDateTime(QDate(2026, 3, 2), QTime(9, 0));
        sale.subtotal = sale.totalAmount = 10000;
        // Something must remain due for the payment block to be printed.
        sale.amountDue = 4000;
        // 2 × 5 000 matches the 10 000 set as subtotal and total.
        sale.items = { { "p1", {}, QString("Ciment"), {}, {}, 2, 5000 } };
        Shop shop;
        shop.id = "shop-1";
        shop.name = "Boutique";
        // The customer's details are typed with stray blanks and a lower-case tax number, which
        // has to be printed in capitals: "M012345678901A".
        const QByteArray bytes = await(genererFacture(sale, shop, policesFacture(), {}, std::nullopt,
            clientSaisi(" SARL Ngono ", " m 0123 4567 8901 a ", "  "), f.repo(),
            f.t.container.read(mobilePaymentRepositoryProvider), nullptr, f.t.clock));
        PdfReader reader(bytes);
        QString all = reader.allText();
        all.removeIf([](QChar c) { return c.isSpace(); });
        QVERIFY(all.contains("TVA19,25%"));
        QVERIFY(all.contains("SARLNgono"));
        QVERIFY(all.contains("NIU:M012345678901A"));
        QVERIFY(all.contains("POURRÉGLERLERESTEDÛ"));
        QVERIFY(all.contains("OrangeMoney:"));
        // Blank entries become no value at all, so the invoice has no empty customer lines to
        // print.
        QVERIFY(!clientSaisi("X", "   ", " ").niu);
        QVERIFY(!clientSaisi("X", "   ", " ").address);
    }
};

QUARNET_TEST(TestInvoiceSettingsRepository)

} // namespace tst_invoice_settings_repository

#include "tst_invoice_settings_repository.moc"
