#include "design/app_style.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QScrollBar>

#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

AppStyle::AppStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

namespace {

// A drop-down, a number field or a slider: what a turn of the wheel would change.
bool changesWithWheel(const QWidget* widget)
{
    return qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)
        || (qobject_cast<const QAbstractSlider*>(widget) && !qobject_cast<const QScrollBar*>(widget));
}

} // namespace

void AppStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    if (changesWithWheel(widget)) {
        // The wheel never gives the focus either: it is what lets the value change.
        if (widget->focusPolicy() == Qt::WheelFocus)
            widget->setFocusPolicy(Qt::StrongFocus);
        widget->installEventFilter(this);
    }
    // Lists, menus and tips open in windows of their own: painted whole, so that nothing behind has to show
    // through them.
    if (widget->isWindow() && (widget->windowType() == Qt::Popup || widget->windowType() == Qt::ToolTip)) {
        widget->setAttribute(Qt::WA_TranslucentBackground, false);
        widget->setAttribute(Qt::WA_NoSystemBackground, false);
    }
}

void AppStyle::unpolish(QWidget* widget)
{
    if (changesWithWheel(widget))
        widget->removeEventFilter(this);
    QProxyStyle::unpolish(widget);
}

bool AppStyle::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel && !static_cast<QWidget*>(watched)->hasFocus()) {
        // Left unaccepted, the wheel goes on to the widgets around, up to the scrolling page.
        event->ignore();
        return true;
    }
    return QProxyStyle::eventFilter(watched, event);
}

int AppStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    // A field's icon (a search glass, a clearing cross) sits inside the field's rounded border, not on it.
    if (metric == PM_LineEditIconMargin)
        return 12;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QString literalButtonText(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

#include "moc_app_style.cpp"
