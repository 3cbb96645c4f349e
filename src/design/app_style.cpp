#include "design/app_style.h"

#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

AppStyle::AppStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

void AppStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    // Lists, menus and tips open in windows of their own: painted whole, so that nothing behind has to show
    // through them.
    if (widget->isWindow() && (widget->windowType() == Qt::Popup || widget->windowType() == Qt::ToolTip)) {
        widget->setAttribute(Qt::WA_TranslucentBackground, false);
        widget->setAttribute(Qt::WA_NoSystemBackground, false);
    }
}

int AppStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    // A field's icon (a search glass, a clearing cross) sits inside the field's rounded border, not on it.
    if (metric == PM_LineEditIconMargin)
        return 12;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

#include "moc_app_style.cpp"
