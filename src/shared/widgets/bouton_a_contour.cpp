/*
 * Builds a button without a parent, which the caller must place or own; `action` must not be
 * empty, since a click calls it without a test.
 */
#include "shared/widgets/bouton_a_contour.h"

#include "design/app_theme.h"

#include <QPushButton>

QPushButton* boutonAContour(
    const QString& text, const QString& name, AppIcon icon, QObject* context, std::function<void()> action)
{
    auto* button = new QPushButton(appIcon(icon, AppColors::primary), text);
    button->setObjectName(name);
    button->setProperty("variant", QStringLiteral("outlined"));
    QObject::connect(button, &QPushButton::clicked, context, std::move(action));
    return button;
}
