#include "../data/supplier_fixture.h"
#include "boutique_de_test.h"
#include "features/supplier/presentation/new_supplier_screen.h"
#include "features/supplier/presentation/supplier_detail_screen.h"
#include "features/supplier/presentation/supplier_list_screen.h"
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

QJsonObject autre(const QString& id, const QString& name)
{
    return { { "supplierId", id }, { "shopId", "s2" }, { "shopName", "Bonapriso" }, { "name", name },
        { "phone", QString(QString("67100000") + id.right(1)) } };
}

struct ListFixture : Fixture
{
    ListFixture() : harness(QSize(1280, 720), t.clock)
    {
        t.server.on("GET", base,
            FakeResponse::json(QJsonArray { supplierJson("sup-1", "c-1", "CAMI Distribution"),
                supplierJson("sup-2", "c-2", "Brasseries", "655001122") }));
        harness.show(new QLabel("Plus"));
        screen = new SupplierListScreen(t.container, shop());
        QSignalSpy loaded(screen.data(), &SupplierListScreen::chargementTermine);
        harness.pushKeepingResult(screen, std::make_shared<QVariant>(), &closed);
        QVERIFY(!loaded.isEmpty() || loaded.wait(quarnetWaitCeilingMs));
        harness.settle();
    }
    static Shop shop() { return boutiqueNommee("s1", "Akwa"); }
    void search(const QString& text)
    {
        QSignalSpy filtered(screen.data(), &SupplierListScreen::filtreApplique);
        screen->searchField()->setText(text);
        QVERIFY(!filtered.isEmpty() || filtered.wait(quarnetWaitCeilingMs));
        harness.settle();
    }
    QStringList names() const { return valeursDe(screen->shownSuppliers(), &Supplier::name); }

    ScreenHarness harness;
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
        QCOMPARE(f.names(), (QStringList { "Brasseries", "CAMI Distribution" }));
        QVERIFY(f.harness.shows("Fournisseurs"));
        QVERIFY(f.harness.find("menu-principal"));
        f.t.server.on("GET", base, FakeResponse::json(QJsonObject { { "message", "Panne" } }, 500));
        QSignalSpy loaded(f.screen.data(), &SupplierListScreen::chargementTermine);
        QVERIFY(f.harness.click("synchroniser"));
        QVERIFY(!loaded.isEmpty() || loaded.wait(quarnetWaitCeilingMs));
        f.harness.settle();
        QVERIFY(f.harness.shows("Hors ligne — affichage des fournisseurs en cache."));
        QCOMPARE(f.names().size(), 2);
        f.search("brass");
        QCOMPARE(f.names(), QStringList { "Brasseries" });
    }

    void otherShopsAreAskedOnceTypingPausesAndACopyIsMadeOnce()
    {
        ListFixture f;
        f.t.server.on("GET", base + "/other-shops",
            FakeResponse::json(QJsonArray { autre("o1", "Roger"), autre("o2", "Romain"), autre("o3", "Rosalie"),
                autre("o4", "Robert"), autre("o5", "Ronan") }));
        f.search("ab");
        f.t.clock.advance(200);
        f.search("abc");
        QSignalSpy found(f.screen.data(), &SupplierListScreen::rechercheAilleursTerminee);
        f.t.clock.advance(SupplierListScreen::delaiRechercheAilleursMs);
        QVERIFY(!found.isEmpty() || found.wait(quarnetWaitCeilingMs));
        f.harness.settle();
        QCOMPARE(f.t.server.count("GET", base + "/other-shops"), 1);
        QCOMPARE(f.t.server.requestsTo("GET", base + "/other-shops").first().query.queryItemValue("q"), QString("abc"));
        QVERIFY(f.harness.find("fournisseurs-autres-boutiques"));
        QVERIFY(f.harness.find("ajouter-fournisseur-o3"));
        QVERIFY(!f.harness.find("ajouter-fournisseur-o4"));
        QVERIFY(f.harness.shows("Et 2 autre(s) : précisez la recherche."));

        QSignalSpy copied(f.screen.data(), &SupplierListScreen::copieTerminee);
        QVERIFY(f.harness.click("ajouter-fournisseur-o1"));
        // The second tap: the button may already be gone if the first copy has ended.
        f.harness.click("ajouter-fournisseur-o1");
        QVERIFY(!copied.isEmpty() || copied.wait(quarnetWaitCeilingMs));
        f.harness.settle();
        QCOMPARE(f.rows("SELECT name FROM suppliers WHERE name = ?", { "Roger" }).size(), 1);
        QVERIFY(f.harness.shows("Roger est ajouté à cette boutique."));
        QVERIFY(!f.harness.find("ajouter-fournisseur-o1"));

        // One character, or the deactivated view, asks nothing and empties the box.
        f.search("a");
        QVERIFY(!f.harness.find("fournisseurs-autres-boutiques"));
    }

    void theFormSavesThePhoneAsDigitsAndTheListReloadsOnlyWithAResult()
    {
        ListFixture f;
        f.setOnline(false);
        QVERIFY(f.harness.click("nouveau-fournisseur"));
        QTRY_VERIFY(f.harness.find("new-supplier-screen"));
        f.harness.find<TextFormField>("nom-fournisseur")->edit()->setText("  Sodeca  ");
        f.harness.find<TextFormField>("telephone-fournisseur")->edit()->setText("+237 6 77 45 67 89");
        f.harness.find<TextFormField>("adresse-fournisseur")->edit()->setText("   ");
        QSignalSpy reloaded(f.screen.data(), &SupplierListScreen::chargementTermine);
        QVERIFY(f.harness.click("enregistrer-fournisseur"));
        QVERIFY(!reloaded.isEmpty() || reloaded.wait(quarnetWaitCeilingMs));
        const SqlRows rows = f.rows("SELECT phone, address FROM suppliers WHERE name = ?", { "Sodeca" });
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value("phone").toString(), QString("677456789"));
        QVERIFY(rows.first().value("address").isNull());
        QTRY_VERIFY(f.names().contains("Sodeca"));
        QTRY_VERIFY(f.harness.find("en-attente-de-synchronisation"));
    }
};

QUARNET_TEST(TestSupplierListScreen)

} // namespace tst_supplier_list_screen

#include "tst_supplier_list_screen.moc"
