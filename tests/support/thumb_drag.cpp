/*
 * Plays a thumb drag on a vertical scroll bar as press, moves and release, after asking the bar's
 * style where groove and thumb lie. Only y changes during the drag.
 */
#include "thumb_drag.h"

#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

namespace {

QRect part(const QScrollBar* bar, QStyle::SubControl control)
{
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.subControls = QStyle::SC_None;
    option.activeSubControls = QStyle::SC_None;
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = bar->invertedAppearance();
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, control, bar);
}

} // namespace

void dragThumb(
    QScrollBar* bar, double fraction, int moves, const std::function<void(const std::function<void()>& event)>& send)
{
    const auto sent = [&](const std::function<void()>& event) { send ? send(event) : event(); };
    // Both rectangles are read before the press, since the thumb moves afterwards.
    const QRect groove = part(bar, QStyle::SC_ScrollBarGroove);
    const QRect handle = part(bar, QStyle::SC_ScrollBarSlider);
    const QPoint pressed = handle.center();
    const int course = groove.height() - handle.height();
    // Aims at the thumb's centre: with a groove of 200 from 0 and a thumb of 40, 0.5 gives 20 + 80
    // = 100, and 1 gives 180 + 40 = 220.
    const int target = groove.top() + handle.height() / 2 + int(course * fraction) + (fraction >= 1 ? 40 : 0);
    sent([&] { QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, pressed); });
    QPoint at = pressed;
    for (int i = 1; i <= moves; ++i) {
        // Computed from the press point each time, so rounding does not add up and the last move
        // lands exactly on the target.
        at = QPoint(pressed.x(), pressed.y() + (target - pressed.y()) * i / moves);
        sent([&] { QTest::mouseMove(bar, at); });
    }
    sent([&] { QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, at); });
}
