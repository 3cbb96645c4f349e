#include "screen_test.h"
#include "test_registry.h"

#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

namespace tst_wheel_over_values {

namespace {

// A turn of the wheel over `widget`, delivered as the application delivers the window system's: to the widget,
// then to each widget around it while the event is left unaccepted.
void turnWheel(QWidget* widget)
{
    QPointF local(widget->width() / 2.0, widget->height() / 2.0);
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        QWheelEvent wheel(local, w->mapToGlobal(local), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        if (QApplication::sendEvent(w, &wheel) && wheel.isAccepted())
            return;
        if (w->isWindow())
            return;
        local += w->pos();
    }
}

// What the value widget shows.
int valueOf(QWidget* widget)
{
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return combo->currentIndex();
    if (auto* spin = qobject_cast<QSpinBox*>(widget))
        return spin->value();
    return qobject_cast<QSlider*>(widget)->value();
}

} // namespace

class TestWheelOverValues : public QObject
{
    Q_OBJECT
private slots:
    void wheelScrollsThePageAndKeepsTheValue_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("drop-down") << "combo";
        QTest::newRow("number field") << "spin";
        QTest::newRow("slider") << "slider";
    }
    void wheelScrollsThePageAndKeepsTheValue()
    {
        QFETCH(QString, kind);
        ScreenHarness harness(QSize(400, 300));
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        layout->addSpacing(150);
        QWidget* value = nullptr;
        if (kind == "combo") {
            auto* combo = new QComboBox;
            combo->addItems({ "Hygiène & Santé", "Produits laitiers", "Boissons" });
            value = combo;
        } else if (kind == "spin") {
            auto* spin = new QSpinBox;
            spin->setRange(0, 100);
            spin->setValue(5);
            value = spin;
        } else {
            auto* slider = new QSlider(Qt::Horizontal);
            slider->setRange(0, 100);
            slider->setValue(5);
            value = slider;
        }
        auto* other = new QSpinBox; // takes the focus, so the value has none
        layout->addWidget(other);
        layout->addWidget(value);
        layout->addSpacing(1200);
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setWidget(page);
        harness.show(scroll);
        other->setFocus();
        harness.settle();
        QVERIFY(!value->hasFocus());
        // Nor does the wheel give it the focus.
        QVERIFY((value->focusPolicy() & Qt::WheelFocus) != Qt::WheelFocus);
        const int before = valueOf(value);

        turnWheel(value);
        harness.settle();
        QCOMPARE(valueOf(value), before);
        QVERIFY(!value->hasFocus());
        QVERIFY2(scroll->verticalScrollBar()->value() > 0,
            qPrintable(QString::number(scroll->verticalScrollBar()->maximum())));

        // Once the user has chosen to work on it, the wheel changes it as usual.
        value->setFocus();
        turnWheel(value);
        harness.settle();
        QVERIFY(valueOf(value) != before);
    }
};

QUARNET_TEST(TestWheelOverValues)

} // namespace tst_wheel_over_values

#include "tst_wheel_over_values.moc"
