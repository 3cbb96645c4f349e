#include "features/mobile_payment/presentation/mobile_payment_settings_screen.h"
#include "screen_test.h"
#include "shared/widgets/navigator.h"
#include "temporary_database.h"
#include "test_container.h"
#include "test_registry.h"

#include <QJsonArray>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace tst_mobile_payment_settings_screen {

namespace {

const QString comptes = QStringLiteral("/api/shops/s1/mobile-payment-accounts");

Shop boutique()
{
    Shop shop;
    shop.id = "s1";
    shop.currency = "XAF";
    return shop;
}

} // namespace

class TestMobilePaymentSettingsScreen : public QObject
{
    Q_OBJECT
private slots:
    void aShopWithoutAccountsOffersTwoEmptyCards()
    {
        TemporaryDatabase db;
        db.open();
        TestContainer t;
        t.signIn();
        t.server.on("GET", comptes, FakeResponse::json(QJsonArray {}));
        ScreenHarness harness(QSize(1280, 720), t.clock);
        harness.show(new QLabel("Accueil"));
        auto* screen = new MobilePaymentSettingsScreen(t.container, boutique());
        QSignalSpy loaded(screen, &MobilePaymentSettingsScreen::loaded);
        harness.navigator()->push(screen);
        // The device's copy shows first; the load ends once the server's accounts are kept, and a test ending
        // before would leave that keeping to run on freed repositories.
        QVERIFY(!loaded.isEmpty() || loaded.wait(quarnetWaitCeilingMs));
        QTRY_VERIFY(harness.find("operateur-MOBILE_MONEY"));
        QTRY_COMPARE(harness.visibleTexts().count("Aucun numéro — touchez pour en ajouter un."), 2);
        QVERIFY(!harness.shows("Hors ligne"));
        QTest::mouseClick(harness.find("operateur-MOBILE_MONEY"), Qt::LeftButton);
        QTRY_VERIFY(harness.find("compte-paiement-mobile"));
        QVERIFY(harness.shows("Numéro MTN MoMo"));
        QVERIFY(!harness.shows("Retirer le numéro"));
    }

    void offlineShowsTheDevicesCopyWithItsLine()
    {
        TemporaryDatabase db;
        db.open();
        TestContainer t(false);
        t.signIn();
        ScreenHarness harness(QSize(1280, 720), t.clock);
        harness.show(new MobilePaymentSettingsScreen(t.container, boutique()));
        QTRY_VERIFY(harness.shows("Hors ligne : voici ce que ce téléphone a gardé."));
    }
};

QUARNET_TEST(TestMobilePaymentSettingsScreen)

} // namespace tst_mobile_payment_settings_screen

#include "tst_mobile_payment_settings_screen.moc"
