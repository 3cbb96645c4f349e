#pragma once

#include "design/app_typography.h"

#include <QLabel>

// A label that wraps its text and remembers its height at the widths a layout asks for, its text format as
// QLabel's own: a layout asks each of its labels again at every pass.
QLabel* wrappingLabel(const QString& text = QString(), QWidget* parent = nullptr);

// A wrapping label in one of the theme's text styles, in `color` when given, else in the style's own colour.
QLabel* styledLabel(const QString& text, TextRole role, const QColor& color = {}, QWidget* parent = nullptr);

// Draws `widget`'s text in `color`; a style sheet's own colour, where one sets it, still wins.
void setTextColor(QWidget* widget, const QColor& color);
