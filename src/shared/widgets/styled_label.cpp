#include "shared/widgets/styled_label.h"

QLabel* styledLabel(const QString& text, TextRole role, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setFont(AppTypography::font(role));
    const QColor shown = color.isValid() ? color : AppTypography::textTheme(role).color;
    label->setStyleSheet(QStringLiteral("color: %1;").arg(shown.name()));
    return label;
}
