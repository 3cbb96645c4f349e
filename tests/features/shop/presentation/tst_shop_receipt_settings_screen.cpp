/*
 * Checks the screen that edits the texts at the top and bottom of a shop's receipts. Each test
 * pushes it with a shop built from JSON, changes fields and saves through the shared settings
 * fixture, which waits for the attempt to end. A success is followed to the PATCH body, the shop
 * the screen closes with and the copy on the device. A failure must leave the screen open, the
 * typed text in place and the device unchanged.
 */
#include "echec_d_envoi.h"
#include "features/shop/data/shop_providers.h"
#include "features/shop/presentation/shop_receipt_settings_screen.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/text_form_field.h"
#include "shop_settings_fixture.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QLineEdit>

namespace tst_shop_receipt_settings_screen {

namespace {

// The one error text of this screen: a message sent by the server is not shown in its place.
const QString generic = "Impossible d'enregistrer. Vérifiez votre connexion et réessayez.";
const QString path = "/api/organizations/org-1/shops/shop-1/receipt-settings";

using Fixture = ShopSettingsFixture<ShopReceiptSettingsScreen>;

// Builds the shop from JSON as a server answer would be read, with `values` laid over the common
// fields.
Shop shopWith(const QJsonObject& values = {})
{
    return Shop::fromJson(shopJson(values));
}

TextFormField* field(const Fixture& f, const QString& name)
{
    return f.harness.find<TextFormField>(name);
}

} // namespace

class TestShopReceiptSettingsScreen : public QObject
{
    Q_OBJECT
private slots:
    void theFieldsStartWithTheShopsValues()
    {
        Fixture f(shopWith({ { "registerNumber", "Marché central · 677 12 34 56" }, { "openingHours", "8h-19h" },
            { "taxId", "M012345678901K" }, { "receiptFooterMessage", "À bientôt" } }));
        QVERIFY(f.harness.shows("En-tête et pied du ticket de caisse"));
        QCOMPARE(field(f, "adresse-telephone")->text(), "Marché central · 677 12 34 56");
        QCOMPARE(field(f, "horaires")->text(), "8h-19h");
        QCOMPARE(field(f, "immatriculation-fiscale")->text(), "M012345678901K");
        QCOMPARE(field(f, "message-pied")->text(), "À bientôt");
    }

    void savingSendsTrimmedTextsAndClosesWithTheServersShop()
    {
        // Starts with opening hours set, so that blanking them below is a real change and "" in
        // the request is a deletion, not a value that was missing from the start.
        Fixture f(shopWith({ { "openingHours", "8h-19h" } }));
        const QJsonObject answer = shopJson({ { "registerNumber", "Mokolo" }, { "receiptFooterMessage", "Merci" } });
        f.t.server.on("PATCH", path, FakeResponse::json(answer));
        field(f, "adresse-telephone")->setText("  Mokolo ");
        field(f, "horaires")->setText("   ");
        field(f, "message-pied")->setText("\tMerci  ");
        f.save();
        // Emptied fields send the empty text, never null.
        QCOMPARE(f.t.server.requestsTo("PATCH", path)[0].json().toObject(),
            (QJsonObject { { "registerNumber", "Mokolo" }, { "openingHours", "" }, { "receiptFooterMessage", "Merci" },
                { "taxId", "" } }));
        QVERIFY(f.closed);
        // The result is compared with the server's answer as a whole, so it cannot be merely the
        // old shop with the typed texts added.
        QCOMPARE(f.result->value<Shop>(), Shop::fromJson(answer));
        // The device keeps what the server returned.
        const QList<Shop> local = await(f.t.container.read(shopRepositoryProvider).localShops());
        // Nothing was stored before saving, so this one shop was written by the save.
        QCOMPARE(local.size(), 1);
        QCOMPARE(local[0].registerNumber, "Mokolo");
    }

    // Values the shop lacks go out as empty texts too: the four keys are sent each time, even when
    // nothing was touched.
    void aShopWithoutValuesSendsFourEmptyTexts()
    {
        Fixture f(shopWith());
        f.t.server.on("PATCH", path, FakeResponse::json(shopJson()));
        f.save();
        QCOMPARE(f.t.server.requestsTo("PATCH", path)[0].json().toObject(),
            (QJsonObject {
                { "registerNumber", "" }, { "openingHours", "" }, { "receiptFooterMessage", "" }, { "taxId", "" } }));
    }

    void lengthsAreCapped_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("limit");
        QTest::newRow("address") << "adresse-telephone" << 160;
        QTest::newRow("footer") << "message-pied" << 255;
    }
    void lengthsAreCapped()
    {
        QFETCH(QString, name);
        QFETCH(int, limit);
        Fixture f(shopWith());
        QLineEdit* edit = field(f, name)->edit();
        edit->setFocus();
        QTest::keyClicks(edit, QString(limit, 'a'));
        // One key beyond the limit. For the address, 160 "a" are typed and then "b": the text
        // stays at 160 "a" and the counter reads "160/160".
        QTest::keyClicks(edit, "b");
        QCOMPARE(edit->text(), QString(limit, 'a'));
        QVERIFY(f.harness.shows(QString::number(limit) + "/" + QString::number(limit)));
    }

    void everyFailureShowsTheOneSentence_data()
    {
        // Supplies the columns as well as the shared rows, so it has to come before the rows added
        // here.
        EchecDEnvoi::table(generic);
        QTest::newRow("offline") << false << FakeResponse::json(shopJson()) << generic;
        // The server's "Trop long." is readable, yet the general sentence is expected.
        QTest::newRow("server message") << true << FakeResponse::json(QJsonObject { { "message", "Trop long." } }, 400)
                                        << generic;
    }
    void everyFailureShowsTheOneSentence()
    {
        const EchecDEnvoi echec = EchecDEnvoi::ligne();
        Fixture f(shopWith(), echec.online);
        f.t.server.on("PATCH", path, echec.answer);
        field(f, "horaires")->setText("Lun-Sam : 8h-19h");
        f.save();
        QCOMPARE(f.error(), echec.message);
        QCOMPARE(f.t.server.count("PATCH", path) > 0, echec.online);
        QVERIFY(!f.closed);
        QCOMPARE(field(f, "horaires")->text(), "Lun-Sam : 8h-19h");
        QVERIFY(!f.harness.find<LoadingFilledButton>("enregistrer")->isLoading());
        // A refused save must not reach the device, or it would show texts the server does not
        // have.
        QVERIFY(await(f.t.container.read(shopRepositoryProvider).localShops()).isEmpty());

        // Saving again clears the error first.
        f.t.server.on("PATCH", path, FakeResponse::json(shopJson()).delayed(100));
        // Needed for the rows that began offline. The answer is held back for 100 ms, so the error
        // is read while the new attempt is still running.
        f.t.connectivity.setOnline(true);
        // A plain click, since save() would wait for the end and could not tell when the error
        // went away.
        QVERIFY(f.harness.click("enregistrer"));
        QCOMPARE(f.error(), QString());
    }

    void leavingWithoutSavingGivesNothing()
    {
        Fixture f(shopWith());
        // A change is pending when the screen is left, so the check covers typed text being
        // dropped and not just an untouched form.
        field(f, "horaires")->setText("8h-19h");
        f.leaveWithoutSaving(path);
    }
};

QUARNET_TEST(TestShopReceiptSettingsScreen)

} // namespace tst_shop_receipt_settings_screen

#include "tst_shop_receipt_settings_screen.moc"
