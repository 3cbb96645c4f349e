#pragma once

#include <QColor>
#include <QFont>
#include <QString>

enum class TextRole {
    displayLarge,
    displayMedium,
    displaySmall,
    headlineLarge,
    headlineMedium,
    headlineSmall,
    titleLarge,
    titleMedium,
    titleSmall,
    bodyLarge,
    bodyMedium,
    bodySmall,
    labelLarge,
    labelMedium,
    labelSmall,
};

struct TextStyle
{
    qreal size = 14;
    int weight = 400;
    qreal letterSpacing = 0;
    QColor color;
    qreal lineHeight = 1.45;
};

// The type scale: every style is the bundled Inter, with tabular figures.
class AppTypography
{
public:
    static QString family();
    static TextStyle textTheme(TextRole role);
    static QFont font(TextRole role);
    // Inter at a pixel size and weight, for components with sizes of their own.
    static QFont font(qreal pixelSize, int weight);
    // Loads the Inter faces compiled into the application (the same as the documents'); true when loaded.
    static bool loadFonts();
};

// `font` larger or smaller by `factor`, in whichever unit it is set: the theme sets fonts in pixels, where a
// font's point size reads -1.
QFont scaledFont(QFont font, double factor);
