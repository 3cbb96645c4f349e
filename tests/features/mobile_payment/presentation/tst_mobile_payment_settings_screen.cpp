/*
 * Shows the list of a shop's mobile payment accounts, online with an empty list and offline with
 * nothing fetched before. The online test goes on to open the form from an operator's card.
 */
#include "boutique_de_test.h"
#include "features/mobile_payment/presentation/mobile_payment_settings_screen.h"
#include "shared/widgets/navigator.h"
#include "signed_in_screen_fixture.h"
#include "test_registry.h"

#include <QJsonArray>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace tst_mobile_payment_settings_screen {

namespace {

const QString comptes = QStringLiteral("/api/shops/s1/mobile-payment-accounts");

} // namespace

class TestMobilePaymentSettingsScreen : public QObject
{
    Q_OBJECT
private slots:
    void aShopWithoutAccountsOffersTwoEmptyCards()
    {
        SignedInScreenFixture f;
        f.t.server.on("GET", comptes, FakeResponse::json(QJsonArray {}));
        // The device's copy shows first; the load ends once the server's accounts are kept, and a test ending
        // before would leave that keeping to run on freed repositories.
        QVERIFY(f.harness.pushAndWait(new MobilePaymentSettingsScreen(f.t.container, boutiqueEnFrancs("s1")),
            &MobilePaymentSettingsScreen::loaded));
        QTRY_VERIFY(f.harness.find("operateur-MOBILE_MONEY"));
        // With no account stored, both operators still get a card, so the invitation to add a
        // number appears exactly twice.
        QTRY_COMPARE(f.harness.visibleTexts().count("Aucun numéro — touchez pour en ajouter un."), 2);
        QVERIFY(!f.harness.shows("Hors ligne"));
        QTest::mouseClick(f.harness.find("operateur-MOBILE_MONEY"), Qt::LeftButton);
        QTRY_VERIFY(f.harness.find("compte-paiement-mobile"));
        QVERIFY(f.harness.shows("Numéro MTN MoMo"));
        // The form opened from an empty card has no number to remove, so it must not offer the
        // removal.
        QVERIFY(!f.harness.shows("Retirer le numéro"));
    }

    void offlineShowsTheDevicesCopyWithItsLine()
    {
        // The screen is shown without waiting for its loaded signal; the retrying check below
        // waits for the offline line instead.
        SignedInScreenFixture f(false);
        f.harness.show(new MobilePaymentSettingsScreen(f.t.container, boutiqueEnFrancs("s1")));
        QTRY_VERIFY(f.harness.shows("Hors ligne : voici ce que ce téléphone a gardé."));
    }
};

QUARNET_TEST(TestMobilePaymentSettingsScreen)

} // namespace tst_mobile_payment_settings_screen

#include "tst_mobile_payment_settings_screen.moc"
