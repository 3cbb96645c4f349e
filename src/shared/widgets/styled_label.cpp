#include "shared/widgets/styled_label.h"

#include <QPalette>

void setTextColor(QWidget* widget, const QColor& color)
{
    // Through the palette rather than a style sheet of its own: a sheet per label is parsed and matched for each
    // one built, and a list of thousands of lines builds many.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

QLabel* styledLabel(const QString& text, TextRole role, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setFont(AppTypography::font(role));
    setTextColor(label, color.isValid() ? color : AppTypography::textTheme(role).color);
    return label;
}
