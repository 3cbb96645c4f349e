/*
 * Drives the sale-windows settings screen against a fake server. Each test builds a shop with two
 * day counts, picks labels in the "annulation" and "retour" dropdowns, then saves or leaves.
 * Saving must send one PATCH body holding both counts and close the screen with the parsed answer;
 * a failure must leave the screen open with the choice intact. Leaving with a changed value must
 * ask first, and must send nothing.
 */
#include "core/network/offline_guard.h"
#include "echec_d_envoi.h"
#include "features/shop/presentation/shop_sale_windows_screen.h"
#include "shared/widgets/dropdown_form_field.h"
#include "shared/widgets/loading_filled_button.h"
#include "shop_settings_fixture.h"
#include "test_registry.h"

#include <QApplication>
#include <QComboBox>

namespace tst_shop_sale_windows_screen {

namespace {

// Compared letter for letter through the failure rows, so it must match the wording the screen
// shows.
const QString generic = "Impossible d'enregistrer. Vérifiez votre connexion et réessayez.";
const QString path = "/api/organizations/org-1/shops/shop-1/sale-windows";

using Fixture = ShopSettingsFixture<ShopSaleWindowsScreen>;

// Built through Shop::fromJson, the same parse that
// savingSendsTheChosenDaysAndClosesWithTheServersShop uses for its expected result.
Shop shopWithWindows(int cancellation, int returns)
{
    return Shop::fromJson(
        shopJson({ { "saleCancellationWindowDays", cancellation }, { "saleReturnWindowDays", returns } }));
}

// Reads the entries in index order, so comparing the list checks the order of the choices as well
// as their texts.
QStringList labels(const Fixture& f, const QString& name)
{
    QComboBox* combo = f.harness.find<DropdownFormField>(name)->comboBox();
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// Picks a choice as the user does.
void choose(const Fixture& f, const QString& name, const QString& label)
{
    QComboBox* combo = f.harness.find<DropdownFormField>(name)->comboBox();
    const int index = combo->findText(label);
    // findText gives -1 for an unknown label, and setCurrentIndex(-1) would clear the selection
    // instead of choosing.
    QVERIFY(index >= 0);
    combo->setCurrentIndex(index);
    // Qt sends activated only when a user picks an entry, not on setCurrentIndex, so it is emitted
    // by hand for code that listens to it.
    emit combo->activated(index);
}

} // namespace

class TestShopSaleWindowsScreen : public QObject
{
    Q_OBJECT
private slots:
    void choicesRunFromZeroToTheBoundPlusTheCurrentValue()
    {
        // Cancellation runs from 0 to 1 day and returns from 0 to 7. The 10 lies past that bound,
        // so it is added as a ninth entry after the eight regular ones; otherwise the list could
        // not show the shop's own value.
        Fixture f(shopWithWindows(0, 10));
        QVERIFY(f.harness.shows("Délais d'annulation et de retour"));
        QCOMPARE(labels(f, "annulation"), (QStringList { "Le jour même", "Jusqu'au lendemain" }));
        QCOMPARE(f.harness.find<DropdownFormField>("annulation")->comboBox()->currentText(), "Le jour même");
        QCOMPARE(labels(f, "retour"),
            (QStringList { "Le jour même", "Jusqu'au lendemain", "Jusqu'à 2 jours après", "Jusqu'à 3 jours après",
                "Jusqu'à 4 jours après", "Jusqu'à 5 jours après", "Jusqu'à 6 jours après", "Jusqu'à 7 jours après",
                "Jusqu'à 10 jours après" }));
        QCOMPARE(f.harness.find<DropdownFormField>("retour")->comboBox()->currentText(), "Jusqu'à 10 jours après");
        // A value inside the range is not repeated.
        QCOMPARE(ShopSaleWindowsScreen::choixDeJours(7, 3), (QList<int> { 0, 1, 2, 3, 4, 5, 6, 7 }));
    }

    void savingSendsTheChosenDaysAndClosesWithTheServersShop()
    {
        Fixture f(shopWithWindows(0, 10));
        const QJsonObject answer = shopJson({ { "saleCancellationWindowDays", 1 }, { "saleReturnWindowDays", 3 } });
        f.t.server.on("PATCH", path, FakeResponse::json(answer));
        choose(f, "annulation", "Jusqu'au lendemain");
        choose(f, "retour", "Jusqu'à 3 jours après");
        // Choosing alone sends nothing; the request leaves only on save.
        QCOMPARE(f.t.server.count("PATCH", path), 0);
        f.save();
        QCOMPARE(f.t.server.requestsTo("PATCH", path)[0].json().toObject(),
            (QJsonObject { { "saleCancellationWindowDays", 1 }, { "saleReturnWindowDays", 3 } }));
        QVERIFY(f.closed);
        // The result handed back is the server's answer once parsed, so the opener gets the whole
        // shop and not just the two counts.
        QCOMPARE(f.result->value<Shop>(), Shop::fromJson(answer));
    }

    void anUntouchedValueOutsideTheRangeIsSentAsItIs()
    {
        // With nothing chosen, both fields are still sent, and the 10 is neither cut down to 7 nor
        // left out.
        Fixture f(shopWithWindows(1, 10));
        f.t.server.on("PATCH", path, FakeResponse::json(shopJson()));
        f.save();
        QCOMPARE(f.t.server.requestsTo("PATCH", path)[0].json().toObject(),
            (QJsonObject { { "saleCancellationWindowDays", 1 }, { "saleReturnWindowDays", 10 } }));
    }

    void failuresShowAFrenchText_data()
    {
        // Sets up the columns, so it has to come before the rows added here.
        EchecDEnvoi::table(generic);
        // The prepared answer is a success, so the expected message can only come from being
        // offline.
        QTest::newRow("offline") << false << FakeResponse::json(shopJson()) << messageHorsLigne("modifier ces délais");
        QTest::newRow("server message") << true
                                        << FakeResponse::json(QJsonObject { { "message", "Délai refusé." } }, 400)
                                        << "Délai refusé.";
    }
    void failuresShowAFrenchText()
    {
        const EchecDEnvoi echec = EchecDEnvoi::ligne();
        Fixture f(shopWithWindows(0, 2), echec.online);
        f.t.server.on("PATCH", path, echec.answer);
        choose(f, "retour", "Jusqu'à 5 jours après");
        f.save();
        QCOMPARE(f.error(), echec.message);
        // Offline, the count must stay at 0; online, at least one request must have reached the
        // server.
        QCOMPARE(f.t.server.count("PATCH", path) > 0, echec.online);
        QVERIFY(!f.closed);
        // The chosen 5 survives the failure and the button stops loading, so the user can try
        // again without choosing anew.
        QCOMPARE(f.screen->retour(), 5);
        QVERIFY(!f.harness.find<LoadingFilledButton>("enregistrer")->isLoading());
    }

    // Escape in an open list closes the list only; a changed delay is not dropped without a word.
    void escapeAsksBeforeDroppingAChange()
    {
        Fixture f(shopWithWindows(0, 2));
        QVERIFY(QTest::qWaitForWindowActive(f.harness.window()));
        // The key goes to the window given, because an open list has a native window of its own,
        // apart from the screen's.
        const auto escape = [&](QWindow* window) {
            QTest::keyClick(window, Qt::Key_Escape);
            f.harness.settle();
        };
        QComboBox* combo = f.harness.find<DropdownFormField>("retour")->comboBox();
        combo->showPopup();
        QTRY_VERIFY(QApplication::activePopupWidget());
        // Moves the highlight without confirming it, so Escape has a pending move to abandon.
        QTest::keyClick(QApplication::activePopupWidget()->windowHandle(), Qt::Key_Down);
        escape(QApplication::activePopupWidget()->windowHandle());
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QVERIFY(!f.closed);

        choose(f, "retour", "Jusqu'à 5 jours après");
        escape(f.harness.window()->windowHandle());
        QTRY_VERIFY(f.harness.find("confirmation-dialog"));
        QVERIFY(f.harness.shows("Quitter sans enregistrer ?"));
        // Cancelling the question keeps both the screen and the chosen 5; only the second round,
        // with the other button, leaves.
        f.harness.click("confirmation-annuler");
        f.harness.settle();
        QVERIFY(!f.closed);
        QCOMPARE(f.screen->retour(), 5);
        escape(f.harness.window()->windowHandle());
        QTRY_VERIFY(f.harness.find("quitter-sans-enregistrer"));
        f.harness.click("quitter-sans-enregistrer");
        QTRY_VERIFY(f.closed);
        // An invalid value tells the opener that no shop was saved.
        QVERIFY(!f.result->isValid());
        QCOMPARE(f.t.server.count("PATCH", path), 0);

        // Back to what the shop has: nothing to ask.
        Fixture g(shopWithWindows(0, 2));
        // Going 2, 5, 2 ends on the shop's own value: the question depends on a difference from
        // it, not on the list having been touched.
        choose(g, "retour", "Jusqu'à 5 jours après");
        choose(g, "retour", "Jusqu'à 2 jours après");
        QTest::keyClick(g.harness.window()->windowHandle(), Qt::Key_Escape);
        QTRY_VERIFY(g.closed);
    }

    void leavingWithoutSavingGivesNothing()
    {
        Fixture f(shopWithWindows(0, 2));
        choose(f, "annulation", "Jusqu'au lendemain");
        f.leaveWithoutSaving(path);
    }
};

QUARNET_TEST(TestShopSaleWindowsScreen)

} // namespace tst_shop_sale_windows_screen

#include "tst_shop_sale_windows_screen.moc"
