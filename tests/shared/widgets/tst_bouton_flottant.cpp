#include "design/app_spacing.h"
#include "screen_test.h"
#include "shared/widgets/bouton_flottant.h"
#include "shared/widgets/menu_principal.h"
#include "temporary_database.h"
#include "test_container.h"
#include "textes_coupes.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

namespace tst_bouton_flottant {

namespace {

// A screen as the lists draw theirs: a scrolling list of cards with a link at their right end, the main
// menu's bar under it (when asked), and the floating button over both.
struct EcranDeListe
{
    QWidget* ecran = new QWidget;
    QScrollArea* defilement = new QScrollArea;
    MenuPrincipal* menu = nullptr;
    BoutonFlottant* bouton = nullptr;

    EcranDeListe(ProviderContainer& container, bool avecMenu, QMargins finDeListe)
    {
        auto* layout = new QVBoxLayout(ecran);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(defilement, 1);
        if (avecMenu) {
            menu = new MenuPrincipal(container, QStringLiteral("shop-1"), SectionMenu::plus);
            layout->addWidget(menu);
        }
        bouton = new BoutonFlottant(QIcon(), QStringLiteral("Ajouter une présence"), ecran);
        bouton->setObjectName(QStringLiteral("flottant"));
        remplir(finDeListe);
    }
    // The list drawn again, as a screen does after a load: its new widgets come after the button.
    void remplir(QMargins finDeListe)
    {
        auto* interieur = new QWidget;
        auto* liste = new QVBoxLayout(interieur);
        liste->setContentsMargins(QMargins(16, 12, 16, 16) + finDeListe);
        for (int i = 0; i < 30; ++i) {
            auto* carte = new QWidget;
            auto* ligne = new QHBoxLayout(carte);
            ligne->addWidget(new QLabel(QStringLiteral("Jour %1").arg(i + 1)), 1);
            ligne->addWidget(new QPushButton(QStringLiteral("Corriger")));
            liste->addWidget(carte);
        }
        defilement->setWidgetResizable(true);
        defilement->setWidget(interieur);
    }
};

struct Fixture
{
    Fixture() { db.open(); }
    TemporaryDatabase db;
    TestContainer t;
    ScreenHarness harness { QSize(1280, 720), t.clock };
};

} // namespace

class TestBoutonFlottant : public QObject
{
    Q_OBJECT

private slots:
    // At the bottom right, 16 from the edges and above the menu's bar, at both window sizes; drawn over what
    // the screen builds after it; and at the list's end, it covers none of the list's links.
    void liesAboveTheMenuAndCoversNothingAtTheListsEnd_data()
    {
        QTest::addColumn<bool>("avecMenu");
        QTest::newRow("au-dessus du menu") << true;
        QTest::newRow("sans menu") << false;
    }
    void liesAboveTheMenuAndCoversNothingAtTheListsEnd()
    {
        QFETCH(bool, avecMenu);
        Fixture f;
        ScreenHarness& harness = f.harness;
        EcranDeListe e(f.t.container, avecMenu, listPaddingUnderFab(nullptr, avecMenu));
        harness.show(e.ecran, QStringLiteral("ecran"));
        for (const QSize taille : { QSize(1280, 720), QSize(1024, 600) }) {
            harness.resize(taille.width(), taille.height());
            e.remplir(listPaddingUnderFab(nullptr, avecMenu));
            harness.settle();
            const QRect place = e.bouton->geometry();
            QCOMPARE(place.right(), e.ecran->width() - 1 - 16);
            const int bas = avecMenu ? e.menu->mapTo(e.ecran, QPoint()).y() : e.ecran->height();
            QVERIFY(bas > 0);
            QCOMPARE(place.bottom(), bas - 1 - 16);
            QCOMPARE(e.ecran->childAt(place.center()), e.bouton);

            e.defilement->verticalScrollBar()->setValue(e.defilement->verticalScrollBar()->maximum());
            harness.settle();
            QCOMPARE(couvertsParUnBoutonFlottant(harness.window()), QStringList());
        }
    }

    // The check sees a list that leaves no room at its end.
    void aListWithoutRoomAtItsEndIsCovered()
    {
        Fixture f;
        ScreenHarness& harness = f.harness;
        EcranDeListe e(f.t.container, true, QMargins());
        harness.show(e.ecran, QStringLiteral("ecran"));
        harness.settle();
        e.defilement->verticalScrollBar()->setValue(e.defilement->verticalScrollBar()->maximum());
        harness.settle();
        const QStringList couverts = couvertsParUnBoutonFlottant(harness.window());
        QVERIFY(!couverts.isEmpty());
        QVERIFY2(
            couverts.join(QLatin1Char('\n')).contains(QStringLiteral("Corriger")), qPrintable(couverts.join('\n')));
    }
};

QUARNET_TEST(TestBoutonFlottant)

} // namespace tst_bouton_flottant

#include "tst_bouton_flottant.moc"
