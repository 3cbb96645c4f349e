#include "shared/widgets/responsive_app_shell.h"

#include "design/app_theme.h"
#include "shared/widgets/navigator.h"

#include <QPainter>
#include <QUrlQuery>
#include <cmath>

namespace {
constexpr double defaultMaxWidth = 1200;

int asBoxWidth(const std::optional<double>& width)
{
    return width ? qMax(1, static_cast<int>(std::floor(*width))) : 0;
}

// The navigator the shell holds, itself or inside what it holds (the update gate).
Navigator* navigatorIn(QWidget* content)
{
    if (auto* navigator = qobject_cast<Navigator*>(content))
        return navigator;
    return content ? content->findChild<Navigator*>() : nullptr;
}
} // namespace

std::optional<double> maxContentWidthDepuis(const QUrl& baseAddress)
{
    const QUrlQuery query(baseAddress);
    if (!query.hasQueryItem(QStringLiteral("maxw")))
        return defaultMaxWidth;
    bool ok = false;
    const double value = query.queryItemValue(QStringLiteral("maxw")).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0)
        return defaultMaxWidth;
    if (value == 0)
        return std::nullopt;
    return value;
}

std::optional<double> ResponsiveAppShell::maxContentWidth()
{
    return maxContentWidthDepuis(QUrl());
}

ResponsiveAppShell::ResponsiveAppShell(QWidget* content, QWidget* parent)
    : BoiteBornee(content, asBoxWidth(maxContentWidth()), Qt::AlignHCenter, parent)
{
    setObjectName(QStringLiteral("app-shell"));
    // The dimming behind a dialog reaches the window's edges, beyond the width the screens keep to.
    if (Navigator* navigator = navigatorIn(content))
        connect(navigator, &Navigator::stackChanged, this, qOverload<>(&QWidget::update));
}

void ResponsiveAppShell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppColors::pageBackground);
    // Only beside the screens: over them the dialog's own barrier dims, and two layers would dim twice
    // wherever a screen lets the page show through.
    if (Navigator* navigator = navigatorIn(content()); navigator && navigator->showsOverlay()) {
        const QRect screens(navigator->mapTo(this, QPoint(0, 0)), navigator->size());
        painter.setClipRegion(QRegion(rect()).subtracted(screens));
        painter.fillRect(rect(), Navigator::scrim());
    }
}

#include "moc_responsive_app_shell.cpp"
