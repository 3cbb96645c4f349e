#include "fake_clock.h"
#include "screen_test.h"
#include "shared/widgets/colonne_de_formulaire.h"
#include "shared/widgets/colonnes_de_cartes.h"
#include "shared/widgets/grille_de_cartes.h"
#include "shared/widgets/liste_en_colonnes.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/responsive_app_shell.h"
#include "test_registry.h"

#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <limits>

namespace tst_adaptive_layout {

class TestAdaptiveLayout : public QObject
{
    Q_OBJECT
private slots:
    void columnRule_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("359") << 359.0 << 1;
        QTest::newRow("360") << 360.0 << 1;
        QTest::newRow("719") << 719.0 << 1;
        QTest::newRow("720") << 720.0 << 2;
        QTest::newRow("1080") << 1080.0 << 3;
        QTest::newRow("5000") << 5000.0 << 3;
        QTest::newRow("zero") << 0.0 << 1;
        QTest::newRow("negative") << -800.0 << 1;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 1;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 1;
    }
    void columnRule()
    {
        QFETCH(double, width);
        QFETCH(int, columns);
        QCOMPARE(colonnesDeCartes(width, 360), columns);
    }

    void maxContentWidth_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<double>("expected"); // 0: no limit
        QTest::newRow("folder") << "file:///opt/zelvora/" << 1200.0;
        QTest::newRow("zero") << "http://localhost/?maxw=0" << 0.0;
        QTest::newRow("negative") << "http://localhost/?maxw=-5" << 1200.0;
        QTest::newRow("letters") << "http://localhost/?maxw=abc" << 1200.0;
        QTest::newRow("900") << "http://localhost/?maxw=900" << 900.0;
    }
    void maxContentWidth()
    {
        QFETCH(QString, address);
        QFETCH(double, expected);
        const auto width = maxContentWidthDepuis(QUrl(address));
        QCOMPARE(width.value_or(0), expected);
        QCOMPARE(ResponsiveAppShell::maxContentWidth().value_or(0), 1200.0);
    }

    // As the application holds it, the navigator inside the update gate: a dialog's dimming reaches the window's
    // edges, beyond the width the screens keep to, and goes with the dialog.
    void theDimmingBehindADialogReachesTheWindowsEdges()
    {
        FakeClock clock;
        auto* navigator = new Navigator(nullptr, clock);
        auto* gate = new QWidget;
        auto* layout = new QVBoxLayout(gate);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(navigator);
        ResponsiveAppShell shell(gate);
        shell.resize(1600, 720);
        navigator->replaceAll(new QLabel(QStringLiteral("Accueil")));
        shell.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shell));
        const QColor margin = shell.grab().toImage().pixelColor(10, 360);
        (void)navigator->showDialog(new QLabel(QStringLiteral("Dialogue")));
        QCoreApplication::processEvents();
        QTRY_VERIFY(shell.grab().toImage().pixelColor(10, 360) != margin);
        navigator->pop();
        QTRY_COMPARE(shell.grab().toImage().pixelColor(10, 360), margin);
    }

    void shellCentresAColumnOnWideWindows_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("content");
        QTest::newRow("narrow") << 800 << 800;
        QTest::newRow("limit") << 1200 << 1200;
        QTest::newRow("wide") << 1600 << 1200;
    }
    void shellCentresAColumnOnWideWindows()
    {
        QFETCH(int, window);
        QFETCH(int, content);
        ScreenHarness harness(QSize(window, 720));
        QCOMPARE(harness.navigator()->width(), content);
        QCOMPARE(harness.navigator()->x(), (window - content) / 2);
        QCOMPARE(harness.navigator()->height(), 720);
        const QImage shot = harness.window()->grab().toImage();
        if (window > content)
            QCOMPARE(QColor(shot.pixel(5, 300)), QColor(0xFBFAF7));
    }

    void listInColumnsCutsItemsIntoRows()
    {
        ScreenHarness harness(QSize(1600, 720));
        ListeEnColonnes::Options options;
        options.header = new QLabel(QStringLiteral("En-tête"));
        options.footer = new QLabel(QStringLiteral("Pied"));
        options.spacing = 8;
        auto* list = new ListeEnColonnes(
            7, [](int i) { return new QLabel(QStringLiteral("Article %1").arg(i + 1)); }, options);
        harness.show(list);
        QCOMPARE(list->columnCount(), 3);
        QCOMPARE(list->lineCount(), 5);
        const QList<QWidget*> last = list->rowItems(2);
        QCOMPARE(last.size(), 3);
        QCOMPARE(qobject_cast<QLabel*>(last.at(0))->text(), QStringLiteral("Article 7"));
        QVERIFY(!last.at(1) && !last.at(2));
        const QList<QWidget*> first = list->rowItems(0);
        QCOMPARE(first.at(0)->width(), first.at(1)->width());
        QCOMPARE(first.at(1)->x() - first.at(0)->x() - first.at(0)->width(), 8);
        harness.resize(500);
        QCOMPARE(list->columnCount(), 1);
        QCOMPARE(list->lineCount(), 9);
    }

    void listBuildsOnlyTheRowsInView()
    {
        ScreenHarness harness(QSize(400, 600));
        int built = 0;
        auto* list = new ListeEnColonnes(1000, [&](int i) {
            ++built;
            auto* label = new QLabel(QString::number(i));
            label->setFixedHeight(50);
            return label;
        });
        harness.show(list);
        QVERIFY(built > 0);
        QVERIFY2(built < 40, qPrintable(QString::number(built)));
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        harness.settle();
        QVERIFY(built > 40);
    }

    // A refilled list keeps the items it built, gives them their new index, and builds or drops only the rest;
    // told where to park them, it keeps the rest hidden for a longer list instead of dropping them.
    void listRefillsTheItemsItBuilt_data()
    {
        QTest::addColumn<bool>("parking");
        QTest::addColumn<int>("builtWhenLonger");
        QTest::newRow("dropped") << false << 11;
        QTest::newRow("parked") << true << 8;
    }
    void listRefillsTheItemsItBuilt()
    {
        QFETCH(bool, parking);
        QFETCH(int, builtWhenLonger);
        ScreenHarness harness(QSize(1600, 720));
        QStringList names { "a", "b", "c", "d", "e", "f", "g" };
        ListeEnColonnes::Options options;
        options.refill = [&](QWidget* item, int i) { qobject_cast<QLabel*>(item)->setText(names.at(i)); };
        QList<QWidget*> parked;
        if (parking)
            options.park = [&](QWidget* item) {
                QVERIFY(!item->isVisible());
                parked << item;
            };
        int built = 0;
        auto* list = new ListeEnColonnes(
            int(names.size()),
            [&](int i) {
                ++built;
                return new QLabel(names.at(i));
            },
            options);
        harness.show(list);
        QCOMPARE(built, 7);
        auto texts = [&] {
            QStringList out;
            for (int row = 0; row < list->lineCount(); ++row) {
                for (QWidget* item : list->rowItems(row))
                    out << (item ? qobject_cast<QLabel*>(item)->text() : QStringLiteral("-"));
            }
            return out;
        };
        QWidget* first = list->rowItems(0).at(0);

        names = { "x", "y", "z", "w" };
        list->setItemCount(int(names.size()));
        harness.settle();
        QCOMPARE(built, 7);
        QCOMPARE(list->rowItems(0).at(0), first);
        QCOMPARE(texts(), (QStringList { "x", "y", "z", "w", "-", "-" }));
        QCOMPARE(list->builtItemCount(), 4);
        QCOMPARE(parked.size(), parking ? 3 : 0);

        names = { "1", "2", "3", "4", "5", "6", "7", "8" };
        list->setItemCount(int(names.size()));
        harness.settle();
        QCOMPARE(built, builtWhenLonger);
        QCOMPARE(texts(), (QStringList { "1", "2", "3", "4", "5", "6", "7", "8", "-" }));
        QVERIFY(list->rowItems(2).at(1)->isVisible());

        list->setItemCount(0);
        harness.settle();
        QCOMPARE(list->lineCount(), 0);
        QCOMPARE(list->builtItemCount(), 0);
    }

    void cardGridColumnsAndLastRow()
    {
        ScreenHarness harness(QSize(1000, 720));
        QList<QWidget*> cards;
        for (int i = 0; i < 3; ++i)
            cards.append(new QLabel(QStringLiteral("Carte %1").arg(i)));
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* grid = new GrilleDeCartes(cards);
        layout->addWidget(grid);
        layout->addStretch();
        harness.show(page);
        QCOMPARE(grid->columnCount(), 2);
        QCOMPARE(cards.at(2)->width(), cards.at(0)->width());
        QCOMPARE(cards.at(1)->x() - cards.at(0)->x() - cards.at(0)->width(), 16);
        QVERIFY(cards.at(2)->y() > cards.at(0)->y());
        QVERIFY(!GrilleDeCartes({}).isVisibleTo(nullptr));
    }

    void formColumn_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("width");
        QTest::newRow("500") << 500 << 500;
        QTest::newRow("900") << 900 << 560;
    }
    void formColumn()
    {
        QFETCH(int, window);
        QFETCH(int, width);
        ScreenHarness harness(QSize(window, 720));
        auto* form = new QLabel(QStringLiteral("Formulaire"));
        harness.show(new ColonneDeFormulaire(form));
        QCOMPARE(form->width(), width);
        QCOMPARE(form->x(), (window - width) / 2);
    }
};

QUARNET_TEST(TestAdaptiveLayout)

} // namespace tst_adaptive_layout

#include "tst_adaptive_layout.moc"
