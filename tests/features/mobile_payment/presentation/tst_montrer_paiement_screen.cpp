/*
 * Checks the screen a seller shows to a paying customer, across what the device has kept and what
 * the server answers. One table drives it: a row first fills the device's copy or leaves it empty,
 * then sets the server's state, and only then opens the screen. The expected text and the presence
 * of the QR code follow from that pair.
 */
#include "features/mobile_payment/data/mobile_payment_providers.h"
#include "features/mobile_payment/presentation/montrer_paiement_screen.h"
#include "image_samples.h"
#include "signed_in_screen_fixture.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace tst_montrer_paiement_screen {

namespace {

const QString comptes = QStringLiteral("/api/shops/s1/mobile-payment-accounts");

// An account with a merchant code and a QR code, so that the screen has every optional part to
// show.
QJsonObject orange()
{
    return QJsonObject { { "operator", "ORANGE_MONEY" }, { "phone", "699123456" }, { "holderName", "Awa Ngono" },
        { "merchantCode", "M-42" }, { "hasQr", true }, { "updatedAt", "2026-03-01T10:00:00.000Z" } };
}

QByteArray png()
{
    return pngUni(QSize(40, 40), Qt::black);
}

} // namespace

class TestMontrerPaiementScreen : public QObject
{
    Q_OBJECT
private slots:
    void showsWhatTheDeviceAndTheServerAllow_data()
    {
        QTest::addColumn<bool>("cached");
        QTest::addColumn<int>("serverStatus"); // 0: offline
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("withQr");
        // A successful empty list overrides the kept copy: the number must go, while the 503 row
        // below keeps it.
        QTest::newRow("removed on the server")
            << true << 200 << "Aucun numéro Orange Money n’est enregistré pour cette boutique." << false;
        QTest::newRow("server unavailable keeps the device's copy") << true << 503 << "6 99 12 34 56" << true;
        QTest::newRow("never received, offline")
            << false << 0 << "Ce téléphone n’a pas encore reçu les numéros de paiement de la boutique." << false;
        QTest::newRow("received, offline") << true << 0 << "6 99 12 34 56" << true;
    }

    void showsWhatTheDeviceAndTheServerAllow()
    {
        QFETCH(bool, cached);
        QFETCH(int, serverStatus);
        QFETCH(QString, expected);
        QFETCH(bool, withQr);
        SignedInScreenFixture f;
        if (cached) {
            f.t.server.on("GET", comptes, FakeResponse::json(QJsonArray { orange() }));
            f.t.server.on("GET", comptes + "/ORANGE_MONEY/qr", FakeResponse::bytes(png(), "image/png"));
            // Refreshing while the server still answers stores the account and its image on the
            // device; it has to come before the server's state is changed below.
            await(f.t.container.read(mobilePaymentRepositoryProvider).rafraichir("s1"));
        }
        // Registering the same route again replaces its earlier answer: 200 now gives an empty
        // list and 503 an error. Offline, the answers stay as they are, since no request should
        // reach them.
        if (serverStatus == 0)
            f.t.connectivity.setOnline(false);
        else if (serverStatus == 200)
            f.t.server.on("GET", comptes, FakeResponse::json(QJsonArray {}));
        else
            f.t.server.on("GET", comptes, FakeResponse::json(QJsonObject {}, serverStatus));

        auto* screen = new MontrerPaiementScreen(f.t.container, "s1", "ORANGE_MONEY", 15000, "XAF");
        f.harness.show(screen);
        QTRY_VERIFY(screen->isLoaded());
        f.harness.settle();
        QVERIFY2(f.harness.shows(expected), qPrintable(f.harness.visibleTexts().join(" | ")));
        QCOMPARE(f.harness.find("qr-a-scanner") != nullptr, withQr);
        // Rows that end without an account have no holder, code or number to check.
        if (screen->account()) {
            QVERIFY(f.harness.shows("Awa Ngono"));
            QVERIFY(f.harness.shows("M-42"));
            QVERIFY(f.harness.click("copier-numero"));
            // The clipboard gets the bare digits "699123456", although the screen groups them as
            // "6 99 12 34 56".
            QCOMPARE(QGuiApplication::clipboard()->text(), QString("699123456"));
        }
    }
};

QUARNET_TEST(TestMontrerPaiementScreen)

} // namespace tst_montrer_paiement_screen

#include "tst_montrer_paiement_screen.moc"
