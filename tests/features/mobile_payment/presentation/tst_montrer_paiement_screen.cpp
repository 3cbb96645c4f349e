#include "features/mobile_payment/data/mobile_payment_providers.h"
#include "features/mobile_payment/presentation/montrer_paiement_screen.h"
#include "screen_test.h"
#include "temporary_database.h"
#include "test_container.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QBuffer>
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

QJsonObject orange()
{
    return QJsonObject { { "operator", "ORANGE_MONEY" }, { "phone", "699123456" }, { "holderName", "Awa Ngono" },
        { "merchantCode", "M-42" }, { "hasQr", true }, { "updatedAt", "2026-03-01T10:00:00.000Z" } };
}

QByteArray png()
{
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::black);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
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
        TemporaryDatabase db;
        db.open();
        TestContainer t;
        t.signIn();
        if (cached) {
            t.server.on("GET", comptes, FakeResponse::json(QJsonArray { orange() }));
            t.server.on("GET", comptes + "/ORANGE_MONEY/qr", FakeResponse::bytes(png(), "image/png"));
            await(t.container.read(mobilePaymentRepositoryProvider).rafraichir("s1"));
        }
        if (serverStatus == 0)
            t.connectivity.setOnline(false);
        else if (serverStatus == 200)
            t.server.on("GET", comptes, FakeResponse::json(QJsonArray {}));
        else
            t.server.on("GET", comptes, FakeResponse::json(QJsonObject {}, serverStatus));

        ScreenHarness harness(QSize(1280, 720), t.clock);
        auto* screen = new MontrerPaiementScreen(t.container, "s1", "ORANGE_MONEY", 15000, "XAF");
        harness.show(screen);
        QTRY_VERIFY(screen->isLoaded());
        harness.settle();
        QVERIFY2(harness.shows(expected), qPrintable(harness.visibleTexts().join(" | ")));
        QCOMPARE(harness.find("qr-a-scanner") != nullptr, withQr);
        if (screen->account()) {
            QVERIFY(harness.shows("Awa Ngono"));
            QVERIFY(harness.shows("M-42"));
            QVERIFY(harness.click("copier-numero"));
            QCOMPARE(QGuiApplication::clipboard()->text(), QString("699123456"));
        }
    }
};

QUARNET_TEST(TestMontrerPaiementScreen)

} // namespace tst_montrer_paiement_screen

#include "tst_montrer_paiement_screen.moc"
