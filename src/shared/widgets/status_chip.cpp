/*
 * A label whose text and translucent background derive from one colour through a style sheet.
 */
#include "shared/widgets/status_chip.h"

#include "design/app_typography.h"

StatusChip::StatusChip(const QString& label, const QColor& color, QWidget* parent) : QLabel(label, parent)
{
    setFont(AppTypography::font(11, 600));
    setColor(color);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
}

void StatusChip::setColor(const QColor& color)
{
    // The style sheet test lets the constructor's first call through even when the given colour
    // equals the default m_color.
    if (color == m_color && !styleSheet().isEmpty())
        return;
    m_color = color;
    // An alpha of 38 out of 255 is about 15 %.
    setStyleSheet(QStringLiteral("color: %1; background: rgba(%2, %3, %4, 38); border-radius: 8px; padding: 2px 8px;")
                      .arg(color.name())
                      .arg(color.red())
                      .arg(color.green())
                      .arg(color.blue()));
}

#include "moc_status_chip.cpp"
