/*
 * Checks how shared widgets share out a window's width: the number of card columns, the widest the
 * content may grow, and the centring of shell and form. The two rules that are plain functions are
 * fed numbers and addresses directly. The widgets are shown in a real window and measured, by
 * geometry or by the colour of pixels in the margins.
 */
#include "fake_clock.h"
#include "screen_test.h"
#include "shared/widgets/colonne_de_formulaire.h"
#include "shared/widgets/colonnes_de_cartes.h"
#include "shared/widgets/grille_de_cartes.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/responsive_app_shell.h"
#include "test_registry.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <limits>

namespace tst_adaptive_layout {

class TestAdaptiveLayout : public QObject
{
    Q_OBJECT
private slots:
    // With cards at least 360 wide, the count is the whole number of times 360 fits, kept between
    // 1 and 3: 719 gives 1, 720 gives 2, and 5000, where 13 would fit, gives 3.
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
        // Infinity gives one column, not the cap of three. Neither it nor NaN can be converted to
        // an int with a defined result, so both must be settled before any conversion.
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 1;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 1;
    }
    void columnRule()
    {
        QFETCH(double, width);
        QFETCH(int, columns);
        QCOMPARE(colonnesDeCartes(width, 360), columns);
    }

    // The limit is 1200 unless the address carries a usable maxw. Zero is usable and lifts the
    // limit, while a negative or unreadable value falls back to 1200.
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
        // An absent width is folded into 0, which is how the rows write "no limit".
        QCOMPARE(width.value_or(0), expected);
        QCOMPARE(ResponsiveAppShell::maxContentWidth().value_or(0), 1200.0);
    }

    // As the application holds it, the navigator inside the update gate: a dialog's dimming reaches the window's
    // edges, beyond the width the screens keep to, and goes with the dialog.
    void theDimmingBehindADialogReachesTheWindowsEdges()
    {
        // Declared before the shell so that it is destroyed after it: the navigator was given this
        // clock.
        FakeClock clock;
        auto* navigator = new Navigator(nullptr, clock);
        auto* gate = new QWidget;
        auto* layout = new QVBoxLayout(gate);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(navigator);
        ResponsiveAppShell shell(gate);
        // At 1600 wide, the 1200 of content leaves 200 on each side, so a pixel at x = 10 lies in
        // the margin, outside the navigator.
        shell.resize(1600, 720);
        navigator->replaceAll(new QLabel(QStringLiteral("Accueil")));
        shell.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shell));
        // Taken before the dialog opens, as the reference for both later comparisons.
        const QColor margin = shell.grab().toImage().pixelColor(10, 360);
        (void)navigator->showDialog(new QLabel(QStringLiteral("Dialogue")));
        QCoreApplication::processEvents();
        // Tried again until it holds, since the dimming need not be painted at the first grab.
        QTRY_VERIFY(shell.grab().toImage().pixelColor(10, 360) != margin);
        navigator->pop();
        QTRY_COMPARE(shell.grab().toImage().pixelColor(10, 360), margin);
    }

    // Up to 1200 the content fills the window. At 1600 it stays at 1200 and starts at x = 200.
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
        // The margin is sampled only when there is one; in the narrower windows that pixel belongs
        // to the content.
        const QImage shot = harness.window()->grab().toImage();
        if (window > content)
            QCOMPARE(QColor(shot.pixel(5, 300)), QColor(0xFBFAF7));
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
        // Three cards in two columns leave the last alone on its row. It keeps a column's width
        // instead of stretching across.
        QCOMPARE(cards.at(2)->width(), cards.at(0)->width());
        // Gap between neighbours: the second card's left edge less the first one's right edge.
        QCOMPARE(cards.at(1)->x() - cards.at(0)->x() - cards.at(0)->width(), 16);
        QVERIFY(cards.at(2)->y() > cards.at(0)->y());
        QVERIFY(!GrilleDeCartes({}).isVisibleTo(nullptr));
    }

    // The form takes the whole window up to 560, then stays centred: in 900 it starts at (900 -
    // 560) / 2 = 170.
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
