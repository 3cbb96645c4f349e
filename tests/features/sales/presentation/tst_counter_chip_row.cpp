#include "features/sales/presentation/counter_chip_row.h"
#include "test_registry.h"

#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

namespace tst_counter_chip_row {

namespace {

QList<QPushButton*> rayons()
{
    QList<QPushButton*> chips;
    for (const char* name : { "Alimentation", "Boissons", "Hygiène & Santé", "Pharmacie", "Quincaillerie",
             "Fournitures (scolaire & bureau)", "Électronique", "Vins & Liqueurs" })
        chips.append(CounterChipRow::chip(QString::fromUtf8(name)));
    return chips;
}

} // namespace

// The strip of rayons at the counter: rebuilt after a scan, it shows its first chip whole, never a chip cut at
// the edge, and no scroll bar takes room in it; the wheel still moves it sideways.
class TestCounterChipRow : public QObject
{
    Q_OBJECT
private slots:
    void aRebuiltStripStartsAtItsFirstChipWithoutAScrollBar()
    {
        CounterChipRow row(QStringLiteral("rayon-chips"));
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
};

QUARNET_TEST(TestCounterChipRow)

} // namespace tst_counter_chip_row

#include "tst_counter_chip_row.moc"
