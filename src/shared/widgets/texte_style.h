#pragma once

#include "design/app_typography.h"

#include <QColor>
#include <QLabel>

// A label in a style of the type scale, in `color` (the style's own when invalid), wrapping its words.
QLabel* texteStyle(const QString& text, TextRole role, const QColor& color = QColor(), QWidget* parent = nullptr);
