#include "design/app_style.h"

#include "design/app_icons.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

AppStyle::AppStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) { }

void AppStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    // Lists, menus and tips open in windows of their own: painted whole, so that nothing behind has to show
    // through them.
    if (widget->isWindow() && (widget->windowType() == Qt::Popup || widget->windowType() == Qt::ToolTip)) {
        widget->setAttribute(Qt::WA_TranslucentBackground, false);
        widget->setAttribute(Qt::WA_NoSystemBackground, false);
        widget->setAutoFillBackground(true);
    }
}

int AppStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    // A field's icon (a search glass, a clearing cross) sits inside the field's rounded border, not on it.
    if (metric == PM_LineEditIconMargin)
        return 12;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

void AppStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    // The drop-down's arrow: the theme's chevron, so that a drop-down never looks like a text field.
    if (element == PE_IndicatorArrowDown) {
        const int side = qMin(20, qMin(option->rect.width(), option->rect.height()));
        if (side > 0) {
            const QColor color = option->state & State_Enabled ? option->palette.color(QPalette::ButtonText)
                                                               : option->palette.color(QPalette::Disabled, QPalette::ButtonText);
            const QRect box(option->rect.center().x() - side / 2 + 1, option->rect.center().y() - side / 2 + 1, side, side);
            appIcon(AppIcon::expandMore, color, side).paint(painter, box);
        }
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

#include "moc_app_style.cpp"
