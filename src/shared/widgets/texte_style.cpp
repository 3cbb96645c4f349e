/*
 * Builds a wrapping label in a theme text style, coloured through its palette.
 */
#include "shared/widgets/texte_style.h"

QLabel* texteStyle(const QString& text, TextRole role, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(AppTypography::font(role));
    label->setWordWrap(true);
    const QColor shown = color.isValid() ? color : AppTypography::textTheme(role).color;
    // With no valid colour from the caller or the style, the label keeps its palette.
    if (shown.isValid()) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, shown);
        label->setPalette(palette);
    }
    return label;
}
