/*
 * Checks the supplier list of one shop against a fake server: first load, failed refresh, search,
 * copying a supplier from another shop and creating one through the form. ListFixture does the
 * common start, and returns once the first load has been signalled and the screen has settled. The
 * tests then act through the harness or through a PiloteDeFiches, and read the outcome from the
 * displayed names and the suppliers table.
 */
#include "../data/supplier_fixture.h"
#include "boutique_de_test.h"
#include "features/supplier/presentation/new_supplier_screen.h"
#include "features/supplier/presentation/supplier_detail_screen.h"
#include "features/supplier/presentation/supplier_list_screen.h"
#include "pilote_de_fiches.h"
#include "screen_test.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/text_form_field.h"
#include "test_registry.h"
#include "valeurs_de.h"

#include <QLabel>
#include <QLineEdit>

namespace tst_supplier_list_screen {

using namespace supplier_fixture;

namespace {

const QString base = QStringLiteral("/api/shops/s1/suppliers");

// The harness takes its clock from the base class, which is built first, and the screen is pushed
// on that harness.
struct ListFixture : Fixture
{
    ListFixture() : harness(QSize(1280, 720), t.clock)
    {
        // The answer is in place before the screen is created, since the first load asks for it.
        t.server.on("GET", base,
            FakeResponse::json(QJsonArray { supplierJson("sup-1", "c-1", "CAMI Distribution"),
                supplierJson("sup-2", "c-2", "Brasseries", "655001122") }));
        // A plain label goes underneath, so the list is pushed on top of another page and not
        // shown as the first one.
        harness.show(new QLabel("Plus"));
        screen = new SupplierListScreen(t.container, shop());
        QSignalSpy loaded(screen.data(), &SupplierListScreen::chargementTermine);
        harness.pushKeepingResult(screen, std::make_shared<QVariant>(), &closed);
        QVERIFY(!loaded.isEmpty() || loaded.wait(quarnetWaitCeilingMs));
        harness.settle();
    }
    static Shop shop() { return boutiqueNommee("s1", "Akwa"); }
    PiloteDeFiches pilote() { return { harness, t.clock, t.server, screen }; }
    QStringList names() const { return valeursDe(screen->fichesAffichees(), &Supplier::name); }

    ScreenHarness harness;
    // A QPointer turns null if the screen is deleted, instead of dangling.
    QPointer<SupplierListScreen> screen;
    bool closed = false;
};

} // namespace

class TestSupplierListScreen : public QObject
{
    Q_OBJECT
private slots:
    void listsTheServersSuppliersAndKeepsThemWhenTheRefreshFails()
    {
        ListFixture f;
        // The server sent CAMI first; the list is in name order.
        QCOMPARE(f.names(), (QStringList { "Brasseries", "CAMI Distribution" }));
        QVERIFY(f.harness.shows("Fournisseurs"));
        QVERIFY(f.harness.find("menu-principal"));
        // This replaces the earlier answer, so the next refresh gets a 500. Both suppliers must
        // stay, and the search must still work on them.
        f.t.server.on("GET", base, FakeResponse::json(QJsonObject { { "message", "Panne" } }, 500));
        f.pilote().synchroniser();
        QVERIFY(f.harness.shows("Hors ligne — affichage des fournisseurs en cache."));
        QCOMPARE(f.names().size(), 2);
        f.pilote().chercher("brass");
        QCOMPARE(f.names(), QStringList { "Brasseries" });
    }

    void otherShopsAreAskedOnceTypingPausesAndACopyIsMadeOnce()
    {
        ListFixture f;
        f.pilote().chercherAilleurs(base, "abc", "supplierId", "ajouter-fournisseur-");
        QVERIFY(f.harness.find("fournisseurs-autres-boutiques"));
        f.pilote().ajouterDeuxFois("ajouter-fournisseur-o1");
        // Two additions of the same supplier must leave one row.
        QCOMPARE(f.rows("SELECT name FROM suppliers WHERE name = ?", { "Roger" }).size(), 1);
        QVERIFY(f.harness.shows("Roger est ajouté à cette boutique."));
        QVERIFY(!f.harness.find("ajouter-fournisseur-o1"));

        // One character, or the deactivated view, asks nothing and empties the box.
        f.pilote().chercher("a");
        QVERIFY(!f.harness.find("fournisseurs-autres-boutiques"));
    }

    void theFormSavesThePhoneAsDigitsAndTheListReloadsOnlyWithAResult()
    {
        ListFixture f;
        // Offline, the new supplier stays unsent, which the waiting mark at the end shows.
        f.setOnline(false);
        QVERIFY(f.harness.click("nouveau-fournisseur"));
        QTRY_VERIFY(f.harness.find("new-supplier-screen"));
        f.harness.find<TextFormField>("nom-fournisseur")->edit()->setText("  Sodeca  ");
        f.harness.find<TextFormField>("telephone-fournisseur")->edit()->setText("+237 6 77 45 67 89");
        f.harness.find<TextFormField>("adresse-fournisseur")->edit()->setText("   ");
        // The first load is already over here, so the first emission this spy records is the
        // reload that follows the form.
        QSignalSpy reloaded(f.screen.data(), &SupplierListScreen::chargementTermine);
        QVERIFY(f.harness.click("enregistrer-fournisseur"));
        QVERIFY(!reloaded.isEmpty() || reloaded.wait(quarnetWaitCeilingMs));
        const SqlRows rows = f.rows("SELECT phone, address FROM suppliers WHERE name = ?", { "Sodeca" });
        QCOMPARE(rows.size(), 1);
        // The spaces and the +237 prefix are gone: nine digits remain.
        QCOMPARE(rows.first().value("phone").toString(), QString("677456789"));
        // An address made of spaces is stored as NULL, not as blank text.
        QVERIFY(rows.first().value("address").isNull());
        QTRY_VERIFY(f.names().contains("Sodeca"));
        QTRY_VERIFY(f.harness.find("en-attente-de-synchronisation"));
    }
};

QUARNET_TEST(TestSupplierListScreen)

} // namespace tst_supplier_list_screen

#include "tst_supplier_list_screen.moc"
