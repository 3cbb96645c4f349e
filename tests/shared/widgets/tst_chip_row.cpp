#include "shared/widgets/chip_row.h"
#include "test_registry.h"

#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

namespace tst_chip_row {

namespace {

QList<QPushButton*> rayons()
{
    QList<QPushButton*> chips;
    for (const char* name : { "Alimentation", "Boissons", "Hygiène & Santé", "Pharmacie", "Quincaillerie",
             "Fournitures (scolaire & bureau)", "Électronique", "Vins & Liqueurs" })
        chips.append(ChipRow::chip(QString::fromUtf8(name)));
    return chips;
}

} // namespace

// The strip of rayons at the counter: rebuilt after a scan, it shows its first chip whole, never a chip cut at
// the edge, and no scroll bar takes room in it; the wheel still moves it sideways.
class TestChipRow : public QObject
{
    Q_OBJECT
private slots:
    void aRebuiltStripStartsAtItsFirstChipWithoutAScrollBar()
    {
        ChipRow row(QStringLiteral("rayon-chips"));
        row.resize(400, 56);
        row.setChips(rayons());
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        QVERIFY(row.horizontalScrollBar()->maximum() > 0);
        QVERIFY(!row.horizontalScrollBar()->isVisible());

        QWheelEvent turn(QPointF(200, 28), QPointF(200, 28), QPoint(), QPoint(0, -240), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(row.viewport(), &turn);
        QVERIFY(row.horizontalScrollBar()->value() > 0);

        row.setChips(rayons()); // after a scan
        QCOMPARE(row.horizontalScrollBar()->value(), 0);
        for (QPushButton* chip : row.widget()->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
            QCOMPARE(chip->focusPolicy(), Qt::NoFocus);
    }

    // The catalogue's row: a chip tapped keeps its place and the row stays where it was scrolled, even when the
    // chip's text grows.
    void chipsGivenAgainStayAndArrangingKeepsThePosition()
    {
        ChipRow row(QStringLiteral("filtresRayons"));
        row.resize(400, 56);
        const QList<QPushButton*> chips = rayons();
        row.setChips(chips);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        row.horizontalScrollBar()->setValue(150);
        ChipRow::setChipText(chips.at(1), QStringLiteral("Boissons"), QStringLiteral(" (12)"));
        row.arrange();
        QCOMPARE(row.horizontalScrollBar()->value(), 150);
        QCOMPARE(chips.at(1)->text(), QStringLiteral("Boissons (12)"));
        QVERIFY(chips.at(1)->geometry().right() < chips.at(2)->x());

        QPointer<QPushButton> kept(chips.first());
        QPointer<QPushButton> dropped(chips.last());
        row.setChips({ chips.first() });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(kept && kept->isVisible());
        QVERIFY(!dropped);
    }
};

QUARNET_TEST(TestChipRow)

} // namespace tst_chip_row

#include "tst_chip_row.moc"
