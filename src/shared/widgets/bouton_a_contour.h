#pragma once

#include "design/app_icons.h"

#include <QString>
#include <functional>

class QObject;
class QPushButton;

// An outlined button with its icon in the theme's primary colour, named `name`; a click runs `action` while
// `context` lives.
QPushButton* boutonAContour(
    const QString& text, const QString& name, AppIcon icon, QObject* context, std::function<void()> action);
