/*
 * Turns text roles into sizes, weights, colours and ready QFont objects, and loads the bundled
 * faces behind them. A role goes through textTheme for its numbers, then through the
 * size-and-weight overload of font, which makes sure the faces are loaded before naming the
 * family.
 */
#include "design/app_typography.h"

#include "core/pdf/polices_facture.h"
#include "design/app_theme.h"
#include "platform/errors/app_errors.h"

static void initialiserRessources()
{
    // Q_INIT_RESOURCE declares a function, so it cannot be used inside a namespace; this free
    // function keeps it at file scope.
    Q_INIT_RESOURCE(assets);
}

QString AppTypography::family()
{
    return familleDesPolices();
}

bool AppTypography::loadFonts()
{
    // Runs once per process and remembers a StateError as false, so later calls do not try again.
    static const bool loaded = [] {
        initialiserRessources();
        try {
            policesFacture();
            return true;
        } catch (const StateError&) {
            return false;
        }
    }();
    return loaded;
}

TextStyle AppTypography::textTheme(TextRole role)
{
    const QColor main = AppColors::onSurface;
    const QColor second = AppColors::onSurfaceVariant;
    auto heading = [&](qreal size, int weight, qreal spacing) {
        // Large headings get tighter lines: 22 px gives 1.2, 20 px gives 1.3.
        return TextStyle { size, weight, spacing, main, size >= 22 ? 1.2 : 1.3 };
    };
    auto body = [&](qreal size, const QColor& color) { return TextStyle { size, 400, 0, color, 1.45 }; };
    switch (role) {
    case TextRole::displayLarge:
        return heading(34, 700, -0.4);
    case TextRole::displayMedium:
        return heading(30, 700, -0.4);
    case TextRole::displaySmall:
    case TextRole::headlineLarge:
        return heading(26, 700, -0.4);
    case TextRole::headlineMedium:
        return heading(22, 700, -0.4);
    case TextRole::headlineSmall:
        return heading(20, 600, -0.2);
    case TextRole::titleLarge:
        return heading(18, 600, -0.2);
    case TextRole::titleMedium:
        return heading(16, 600, -0.2);
    case TextRole::titleSmall:
        return heading(14, 600, 0);
    case TextRole::bodyLarge:
        return body(16, main);
    case TextRole::bodyMedium:
        return body(14, main);
    case TextRole::bodySmall:
        return body(12, second);
    case TextRole::labelLarge:
        return heading(14, 600, 0);
    case TextRole::labelMedium:
        return TextStyle { 12, 500, 0, second, 1.3 };
    case TextRole::labelSmall:
        return TextStyle { 11, 500, 0.4, second, 1.3 };
    }
    return body(14, main);
}

QFont AppTypography::font(qreal pixelSize, int weight)
{
    loadFonts();
    QFont font(family());
    // Qt takes whole pixels only, so 13.5 becomes 14.
    font.setPixelSize(qRound(pixelSize));
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QFont AppTypography::font(TextRole role)
{
    const TextStyle style = textTheme(role);
    QFont result = font(style.size, style.weight);
    // Spacing is in pixels, negative to tighten. A QFont carries neither colour nor line height;
    // those come from textTheme.
    result.setLetterSpacing(QFont::AbsoluteSpacing, style.letterSpacing);
    return result;
}

QFont scaledFont(QFont font, double factor)
{
    // A font sized in points reads -1 here. In pixels, 14 scaled by 1.15 is 16.1, set as 16.
    if (font.pixelSize() > 0)
        font.setPixelSize(qRound(font.pixelSize() * factor));
    else
        font.setPointSizeF(font.pointSizeF() * factor);
    return font;
}
