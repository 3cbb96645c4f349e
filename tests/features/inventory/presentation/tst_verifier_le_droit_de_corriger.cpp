#include "core/providers/core_providers.h"
#include "core/session/session_store.h"
#include "features/inventory/data/inventory_providers.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/snack_bar_host.h"
#include "shared/widgets/verifier_le_droit_de_corriger.h"
#include "signed_in_screen_fixture.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QTest>

namespace tst_verifier_le_droit_de_corriger {

class TestVerifierLeDroitDeCorriger : public QObject
{
    Q_OBJECT
private slots:
    void aRefusedEmployeeIsToldWhyForSixSeconds()
    {
        SignedInScreenFixture f(true, "EMPLOYEE");
        await(f.t.container.read(sessionStoreProvider)
                  .updateIdentity("awa@example.com", "Awa", "Diallo", false, "690000000", std::nullopt));
        f.t.server.on("GET", "/api/me",
            FakeResponse::json(QJsonObject { { "email", "awa@example.com" }, { "mayAdjustStock", false } }));
        auto* screen = new QWidget;
        f.harness.show(screen);
        SnackBar earlier;
        earlier.message = "Autre message";
        f.harness.navigator()->showSnackBar(earlier);

        QVERIFY(!await(verifierLeDroitDeCorriger(screen, refusDeCorriger(f.t.container))));
        SnackBarHost* snackBars = f.harness.navigator()->snackBars();
        QCOMPARE(snackBars->currentMessage(),
            QString("Vous n'êtes pas autorisé à corriger le stock. Demandez au propriétaire de vous y autoriser."));
        f.t.clock.advance(5900);
        QVERIFY(!snackBars->currentMessage().isEmpty());
        f.t.clock.advance(200);
        QCOMPARE(snackBars->currentMessage(), QString());

        // Granted meanwhile by the owner: the same check lets the employee go on, silently.
        f.t.server.on("GET", "/api/me",
            FakeResponse::json(QJsonObject { { "email", "awa@example.com" }, { "mayAdjustStock", true } }));
        QVERIFY(await(verifierLeDroitDeCorriger(screen, refusDeCorriger(f.t.container))));
        QCOMPARE(snackBars->currentMessage(), QString());
    }
};

QUARNET_TEST(TestVerifierLeDroitDeCorriger)

} // namespace tst_verifier_le_droit_de_corriger

#include "tst_verifier_le_droit_de_corriger.moc"
