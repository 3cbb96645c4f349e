#pragma once

#include "core/formatting/app_colors.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

class QApplication;
class QWidget;

// The application's one light theme: palette, style sheet and font.
class AppTheme
{
public:
    QPalette palette;
    QString styleSheet;
    QFont font;

    static AppTheme light();

    // Loads Inter and gives the application the light theme.
    static void install(QApplication& application);

    // Re-applies the style sheet after a style property of `widget` changed.
    static void repolish(QWidget* widget);

private:
    static QString buildStyleSheet();
};
