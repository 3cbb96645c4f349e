/*
 * Drives the payment account form against a fake server and checks what it sends, what it says and
 * whether it closes. A FormFixture pushes the form for shop s1 and operator MOBILE_MONEY; the
 * tests then type through fill and save through save, which waits for the form to report the end
 * of the save. Server answers are registered before the save, as the number and its QR code travel
 * in separate requests and either can fail.
 */
#include "boutique_de_test.h"
#include "fake_file_dialogs.h"
#include "features/mobile_payment/presentation/mobile_payment_account_form_screen.h"
#include "features/shop/domain/shop.h"
#include "signed_in_screen_fixture.h"
#include "test_registry.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

namespace tst_mobile_payment_account_form_screen {

namespace {

const QString comptes = QStringLiteral("/api/shops/s1/mobile-payment-accounts");

// The account as the server answers it, with no merchant code; hasQr is the one thing the tests
// vary.
QJsonObject mtn(bool hasQr)
{
    return QJsonObject { { "operator", "MOBILE_MONEY" }, { "phone", "677001122" }, { "holderName", "Awa Ngono" },
        { "merchantCode", QJsonValue() }, { "hasQr", hasQr }, { "updatedAt", "2026-03-01T10:00:00.000Z" } };
}

struct FormFixture : PushedScreenFixture<MobilePaymentAccountFormScreen>
{
    // Without an account the form starts empty, as for a first number; with one it opens on what
    // is already stored.
    explicit FormFixture(std::optional<MobilePaymentAccount> account = std::nullopt, bool online = true)
        : PushedScreenFixture(online, QStringLiteral("OWNER"), QSize(1280, 900))
    {
        push(new MobilePaymentAccountFormScreen(t.container, boutiqueEnFrancs("s1"), "MOBILE_MONEY", account));
    }

    void fill(const QString& phone, const QString& holder)
    {
        harness.find<QWidget>("numero")->findChild<QLineEdit*>()->setText(phone);
        harness.find<QWidget>("titulaire")->findChild<QLineEdit*>()->setText(holder);
    }

    // Returns once enregistrementTermine is emitted, which has to happen for refused saves too, or
    // the failure tests would not get past this call.
    bool save()
    {
        return harness.clickAndWait(
            "enregistrer", screen.data(), &MobilePaymentAccountFormScreen::enregistrementTermine);
    }
};

} // namespace

class TestMobilePaymentAccountFormScreen : public QObject
{
    Q_OBJECT
private slots:
    // The PUT of the number succeeds and the POST of the image answers 413, so the error must
    // carry both facts and the form must stay open.
    void numberSavedButQrRefusedSaysSoAndStaysOpen()
    {
        FormFixture f;
        f.t.server.on("PUT", comptes + "/MOBILE_MONEY", FakeResponse::json(mtn(false)));
        f.t.server.on("GET", comptes, FakeResponse::json(QJsonArray { mtn(false) }));
        f.t.server.on("POST", comptes + "/MOBILE_MONEY/qr",
            FakeResponse::json(QJsonObject { { "message", "Image trop lourde." } }, 413));
        f.fill("6 77 00 11 22", "  Awa Ngono ");
        f.screen->choisirImage("jpeg-bytes", "image/jpeg");
        QVERIFY(f.save());
        QCOMPARE(f.screen->errorText(),
            QString("Numéro enregistré, mais le QR code n’a pas pu être envoyé : Image trop lourde."));
        QVERIFY(!f.closed);
        // Spaces typed in the number and around the name are gone from the request: "6 77 00 11
        // 22" leaves as "677001122".
        const QJsonObject body = f.t.server.requestsTo("PUT", comptes + "/MOBILE_MONEY").first().json().toObject();
        QCOMPARE(body["phone"].toString(), QString("677001122"));
        QCOMPARE(body["holderName"].toString(), QString("Awa Ngono"));
        // A default QJsonValue is null, not undefined, so this also requires the key to be present
        // in the body.
        QCOMPARE(body["merchantCode"], QJsonValue());
    }

    // A QR image chosen, then moved before the form could read it: the form says why and keeps no image.
    void aQrImageThatCannotBeReadIsSaid()
    {
        QTemporaryDir folder;
        FakeFileDialogs dialogs;
        // Nothing creates qr.png in the temporary folder, so the dialog hands over a path whose
        // reading fails.
        dialogs.answerImageWith(folder.filePath("qr.png"));
        FormFixture f;
        QVERIFY(f.harness.click("choisir-qr"));
        QTRY_VERIFY2(f.harness.shows("L’image « qr.png » n’a pas pu être lue : le fichier a été déplacé"),
            qPrintable(f.harness.visibleTexts().join(" | ")));
        QCOMPARE(dialogs.openedCount(), 1);
        QVERIFY(!f.harness.find("apercu-qr")->isVisible());
    }

    void offlineSaveIsRefusedBeforeAnyRequest()
    {
        FormFixture f(std::nullopt, false);
        f.fill("677001122", "Awa");
        QVERIFY(f.save());
        QCOMPARE(f.screen->errorText(),
            QString("Impossible d’enregistrer : Hors ligne : impossible d'enregistrer un numéro de paiement."));
        QCOMPARE(f.t.server.requestCount(), 0);
    }

    void storedButNotReceivedQrCanBeRemovedOnSave()
    {
        // The account says hasQr, but this device never downloaded the image, hence the text that
        // it is not received yet.
        FormFixture f(MobilePaymentAccount::fromJson(mtn(true)));
        QVERIFY(f.harness.shows("Un QR code est enregistré ; ce téléphone ne l’a pas encore reçu."));
        QVERIFY(f.harness.click("retirer-qr"));
        QVERIFY(f.harness.shows("Aucun QR code."));
        // The PUT still answers hasQr true because saving the number leaves the image alone; the
        // DELETE that follows is what removes it.
        f.t.server.on("PUT", comptes + "/MOBILE_MONEY", FakeResponse::json(mtn(true)));
        f.t.server.on("DELETE", comptes + "/MOBILE_MONEY/qr", FakeResponse::json(mtn(false)));
        f.t.server.on("GET", comptes, FakeResponse::json(QJsonArray { mtn(false) }));
        QVERIFY(f.save());
        QVERIFY(f.closed);
        QCOMPARE(f.result->toBool(), true);
        QCOMPARE(f.t.server.count("DELETE", comptes + "/MOBILE_MONEY/qr"), 1);
        QCOMPARE(f.t.server.count("POST", comptes + "/MOBILE_MONEY/qr"), 0);
    }
};

QUARNET_TEST(TestMobilePaymentAccountFormScreen)

} // namespace tst_mobile_payment_account_form_screen

#include "tst_mobile_payment_account_form_screen.moc"
