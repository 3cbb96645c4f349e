/*
 * Checks which entries the main menu offers to a role and where a tap on it leads. Fixture
 * registers a plain screen under each label and two section screens; a test then sets the session,
 * shows the home and, where needed, opens the sheet, in that order. sheet() reads the groups and
 * tiles back from the widget tree by object name, and tap() clicks one tile. The home's callbacks
 * raise counters or record the shop, which tells a return, a second tap on the home and a changed
 * shop apart. One test fills the registry itself.
 */
#include "core/providers/core_providers.h"
#include "screen_test.h"
#include "shared/widgets/menu_principal.h"
#include "shared/widgets/navigator.h"
#include "signed_in_fixture.h"
#include "temporary_database.h"
#include "test_container.h"
#include "test_registry.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

namespace tst_menu_principal {

namespace {

using Groups = QList<QPair<QString, QStringList>>;

// These labels are the keys under which the screens are registered, and they are compared with the
// tile texts, so accents and apostrophes must match the menu's own spelling exactly.
const QStringList everyEntry {
    "Catalogue",
    "Mes rayons",
    "Sorties d'argent",
    "Fournisseurs",
    "Mes cotisations",
    "Avances sur salaire",
    "Présence",
    "Paie",
    "Congés",
    "Commissions",
    "Mes avances",
    "Ma présence",
    "Mes fiches de paie",
    "Mes congés",
    "Ma commission",
    "Caisse du jour",
    "Pointage Mobile Money",
    "Relances",
    "Argent dehors",
    "Épargnes clients",
    "Conseils",
    "Bilan du soir",
    "Mon argent dans 30 jours",
    "Bilans du mois",
    "Imprimante de ticket",
    "Ticket de caisse",
    "Paiement mobile",
    "Prix au poids",
    "Facture",
    "Délais d'annulation et de retour",
    "Changer mon mot de passe",
    "Déconnecter tous les appareils",
    "Confidentialité",
    "Conditions d'utilisation",
    "Administration",
};

// Shared by the plain employee row and by the four rows whose role is not recognised. The order of
// groups and labels counts, since whole lists are compared.
const Groups employeeView {
    { "Ma boutique",
        { "Catalogue", "Mes rayons", "Mes avances", "Ma présence", "Mes fiches de paie", "Mes congés", "Ma commission",
            "Caisse du jour" } },
    { "Clients et argent", { "Relances", "Argent dehors", "Épargnes clients" } },
    { "Pilotage", { "Conseils" } },
    { "Réglages", { "Imprimante de ticket" } },
    { "Compte", { "Confidentialité", "Conditions d'utilisation" } },
};

// A screen of one section, showing the menu with that section selected.
QWidget* sectionScreen(ProviderContainer& container, SectionMenu section, const QString& name)
{
    // Made without a parent, because the factory hands the screen over to whoever opens it.
    auto* screen = new QWidget;
    screen->setObjectName(name);
    auto* layout = new QVBoxLayout(screen);
    layout->addWidget(new QLabel(name), 1);
    // No callbacks are set on this menu, so only the home's own menu can move the counters of
    // Fixture.
    layout->addWidget(new MenuPrincipal(container, QStringLiteral("shop-1"), section));
    return screen;
}

// Holds the database, the container, the window and what the home was told. A test must set the
// session before showHome(), as the menu is built there.
struct Fixture
{
    // t is declared before harness, so its clock already exists when the harness receives it.
    Fixture() : harness(QSize(1280, 720), t.clock)
    {
        db.open();
        RegistreDuMenu& registre = t.container.read(registreDuMenuProvider);
        // The section factories run long after this constructor has returned. They copy this
        // pointer, which stays good as long as the Fixture itself stays in place.
        ProviderContainer* c = &t.container;
        for (const QString& label : everyEntry)
            registre.enregistrerEcran(label, [label](const ContexteDuMenu& context) {
                // The shop and the organisation are written into the text so that a test can look
                // for them on screen and know what context the menu passed.
                auto* screen = new QLabel(label + " " + context.shop.toString() + " " + context.organizationId);
                screen->setObjectName("ecran " + label);
                return screen;
            });
        // Two sections are enough to go from one to the other; the others have no screen here.
        registre.enregistrerSection(SectionMenu::ventes,
            [c](const ContexteDuMenu&) { return sectionScreen(*c, SectionMenu::ventes, "ventes"); });
        registre.enregistrerSection(
            SectionMenu::stock, [c](const ContexteDuMenu&) { return sectionScreen(*c, SectionMenu::stock, "stock"); });
    }
    void showHome()
    {
        auto* home = new QWidget;
        home->setObjectName("home");
        auto* layout = new QVBoxLayout(home);
        layout->addStretch();
        // The stretch above pushes the menu to the bottom of the home.
        menu = new MenuPrincipal(t.container, QStringLiteral("shop-1"), SectionMenu::accueil);
        menu->setOnReturn([this] { ++returns; });
        menu->setOnReselectHome([this] { ++reselects; });
        menu->setOnShopChanged([this](const QVariant& shop) { changedShops << shop.toString(); });
        layout->addWidget(menu);
        // The route name is what the section test reads back with nameAt(0) to know that the home
        // itself is still the first route.
        harness.show(home, "accueil-boutique");
    }
    void openSheet()
    {
        // The sheet must be up before sheet() or tap() is called, because both use the widget
        // found under its name directly.
        QVERIFY(harness.click("menu-plus"));
        QTRY_VERIFY(harness.find("menu-plus-feuille"));
        harness.settle();
    }
    Groups sheet() const
    {
        Groups groups;
        // Groups come out in the order of the widget tree, which is the order the expected lists
        // are compared in. Widgets that are not a section are passed over.
        for (QWidget* group : harness.find("menu-plus-feuille")->findChildren<QWidget*>()) {
            if (!group->objectName().startsWith("more-menu-section-"))
                continue;
            QStringList labels;
            for (QAbstractButton* tile : group->findChildren<QAbstractButton*>("menu-plus-entree"))
                labels << tile->text();
            // The title is what follows the prefix of 18 characters: "more-menu-section-Pilotage"
            // gives "Pilotage".
            groups.append({ group->objectName().mid(QStringLiteral("more-menu-section-").size()), labels });
        }
        return groups;
    }
    void tap(const QString& label)
    {
        for (QAbstractButton* tile :
            harness.find("menu-plus-feuille")->findChildren<QAbstractButton*>("menu-plus-entree"))
            if (tile->text() == label) {
                // The loop is left right after the click, since opening an entry may take the
                // sheet and its tiles away while the list still points to them.
                QTest::mouseClick(tile, Qt::LeftButton);
                harness.settle();
                return;
            }
        QFAIL(qPrintable("no tile " + label));
    }
    QString top() const { return harness.navigator()->top()->objectName(); }

    // Members are built in this order and destroyed in reverse, so the harness goes before the
    // container and its clock.
    TemporaryDatabase db;
    TestContainer t;
    ScreenHarness harness;
    QPointer<MenuPrincipal> menu;
    int returns = 0;
    int reselects = 0;
    QStringList changedShops;
};

} // namespace

// Each test builds its own fixture, so neither the session nor the registry carries over from one
// to the next.
class TestMenuPrincipal : public QObject
{
    Q_OBJECT
private slots:
    void theSheetListsTheEntriesOfTheRole_data()
    {
        // Holds a role name to sign in with, except for "{broken", which the test stores as the
        // raw session.
        QTest::addColumn<QString>("storedSession");
        QTest::addColumn<Groups>("expected");
        QTest::newRow("employee") << "EMPLOYEE" << employeeView;
        // The employee's 8 entries of the first group plus Sorties d'argent, Fournisseurs, Mes
        // cotisations and Présence make 12; the second group gains Pointage Mobile Money.
        QTest::newRow("shop manager")
            << "SHOP_MANAGER"
            << Groups {
                   { "Ma boutique",
                       { "Catalogue", "Mes rayons", "Sorties d'argent", "Fournisseurs", "Mes cotisations", "Présence",
                           "Mes avances", "Ma présence", "Mes fiches de paie", "Mes congés", "Ma commission",
                           "Caisse du jour" } },
                   { "Clients et argent",
                       { "Pointage Mobile Money", "Relances", "Argent dehors", "Épargnes clients" } },
                   { "Pilotage", { "Conseils" } },
                   { "Réglages", { "Imprimante de ticket" } },
                   { "Compte", { "Confidentialité", "Conditions d'utilisation" } },
               };
        // Not simply the manager's view with more in it: the five personal entries, from Mes
        // avances to Ma commission, are absent. The 35 registered labels less these 5 leave the 30
        // expected here.
        QTest::newRow("owner")
            << "OWNER"
            << Groups {
                   { "Ma boutique",
                       { "Catalogue", "Mes rayons", "Sorties d'argent", "Fournisseurs", "Mes cotisations",
                           "Avances sur salaire", "Présence", "Paie", "Congés", "Commissions", "Caisse du jour" } },
                   { "Clients et argent",
                       { "Pointage Mobile Money", "Relances", "Argent dehors", "Épargnes clients" } },
                   { "Pilotage", { "Conseils", "Bilan du soir", "Mon argent dans 30 jours", "Bilans du mois" } },
                   { "Réglages",
                       { "Imprimante de ticket", "Ticket de caisse", "Paiement mobile", "Prix au poids", "Facture",
                           "Délais d'annulation et de retour" } },
                   { "Compte",
                       { "Changer mon mot de passe", "Déconnecter tous les appareils", "Confidentialité",
                           "Conditions d'utilisation", "Administration" } },
               };
        // A role that cannot be read, or that the device does not know, never opens more than an employee's view.
        QTest::newRow("unreadable session") << "{broken" << employeeView;
        QTest::newRow("no role") << "" << employeeView;
        QTest::newRow("unknown role") << "ADMIN" << employeeView;
        // Roles are matched with their case: "owner" is as unknown as "ADMIN".
        QTest::newRow("owner in other case") << "owner" << employeeView;
    }
    void theSheetListsTheEntriesOfTheRole()
    {
        QFETCH(QString, storedSession);
        QFETCH(Groups, expected);
        Fixture f;
        if (storedSession == "{broken") {
            f.t.container.read(secureKeyValueStoreProvider); // the store exists, the session is not read yet
            // Written straight into the store, and before the home is shown, so the menu meets
            // this text when it reads the session.
            f.t.secureStore->values.insert("quarnet.session", storedSession);
        } else {
            f.t.signIn(storedSession);
        }
        f.showHome();
        f.openSheet();
        // Everything is registered, so an entry missing from the sheet was held back by the role
        // and not by the registry.
        QCOMPARE(f.sheet(), expected);
    }

    void onlyRegisteredEntriesAndSectionsAreOffered()
    {
        SignedInFixture f(true, "OWNER");
        RegistreDuMenu& registre = f.t.container.read(registreDuMenuProvider);
        registre.enregistrerEcran("Mes rayons", [](const ContexteDuMenu&) { return new QLabel; });
        registre.enregistrerEcran("Administration", [](const ContexteDuMenu&) { return new QLabel; });
        // Two registered entries fall into two groups. Groups left with no entry are dropped, so
        // Administration is at index 1 and not at its usual fifth place.
        QCOMPARE(groupesDuMenuPlus("OWNER", registre).size(), 2);
        QCOMPARE(groupesDuMenuPlus("OWNER", registre).at(1).libelles, QStringList { "Administration" });
        // Administration is registered but not offered to an employee, which leaves the group of
        // Mes rayons alone.
        QCOMPARE(groupesDuMenuPlus("EMPLOYEE", registre).size(), 1);
        MenuPrincipal menu(f.t.container, {}, SectionMenu::accueil);
        // Accueil and plus have a destination without any registration, while a section needs a
        // registered screen.
        QVERIFY(menu.destination(SectionMenu::accueil));
        QVERIFY(menu.destination(SectionMenu::plus));
        QVERIFY(!menu.destination(SectionMenu::ventes));
        QVERIFY(!menu.destination(SectionMenu::clients));
    }

    void sectionsReplaceEachOtherAndAccueilPopsBack()
    {
        Fixture f;
        f.t.signIn("OWNER");
        f.showHome();
        QVERIFY(f.harness.click("menu-ventes"));
        f.harness.settle();
        QCOMPARE(f.harness.navigator()->depth(), 2);
        QCOMPARE(f.top(), "ventes");
        // The section opened from the home is still there, so the home has nothing to hear yet.
        QCOMPARE(f.returns, 0);

        QVERIFY(f.harness.click("menu-stock"));
        f.harness.settle();
        // Ventes was replaced, not covered: home and stock make 2, where a push would have made 3.
        QCOMPARE(f.harness.navigator()->depth(), 2);
        QCOMPARE(f.top(), "stock");
        QCOMPARE(f.returns, 1); // the home's screen went away: the home hears of it at once

        QVERIFY(f.harness.click("menu-stock")); // the current section again: nothing
        f.harness.settle();
        QCOMPARE(f.top(), "stock");

        QVERIFY(f.harness.click("menu-accueil"));
        f.harness.settle();
        QCOMPARE(f.harness.navigator()->depth(), 1);
        QCOMPARE(f.harness.navigator()->nameAt(0), "accueil-boutique");
        // Still 1: stock was opened from the menu of ventes, and the home had already been told
        // when ventes went away.
        QCOMPARE(f.returns, 1);

        // Accueil tapped on the home itself opens and closes nothing; it calls the reselect
        // callback instead.
        QVERIFY(f.harness.click("menu-accueil"));
        QCOMPARE(f.reselects, 1);
    }

    void sheetEntriesOpenInTheirManner()
    {
        Fixture f;
        f.t.signIn("OWNER");
        f.showHome();

        // Stacked: closing it tells the home.
        f.openSheet();
        f.tap("Mes rayons");
        QTRY_COMPARE(f.top(), "ecran Mes rayons");
        QVERIFY(f.harness.shows("shop-1"));
        f.harness.navigator()->pop();
        f.harness.settle();
        // The callback runs once the result of the closed route has reached the menu, so the check
        // waits for it.
        QTRY_COMPARE(f.returns, 1);

        // Shop setting: only a returned shop changes the home's.
        f.openSheet();
        f.tap("Ticket de caisse");
        QTRY_COMPARE(f.top(), "ecran Ticket de caisse");
        // Closed with no value. The list compared further down holds one shop only, which shows
        // that this pop added none.
        f.harness.navigator()->pop();
        f.harness.settle();
        f.openSheet();
        f.tap("Délais d'annulation et de retour");
        QTRY_COMPARE(f.top(), "ecran Délais d'annulation et de retour");
        f.harness.navigator()->pop(QStringLiteral("shop-1 changed"));
        QTRY_COMPARE(f.changedShops, QStringList { "shop-1 changed" });

        // The administration gets the organisation of the session.
        f.openSheet();
        f.tap("Administration");
        QTRY_COMPARE(f.top(), "ecran Administration");
        QVERIFY(f.harness.shows("org-1"));
    }
};

QUARNET_TEST(TestMenuPrincipal)

} // namespace tst_menu_principal

#include "tst_menu_principal.moc"
