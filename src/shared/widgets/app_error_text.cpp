/*
 * Sets up a QLabel for error messages: long text wraps, and the font and colour come from the
 * shared design helpers.
 */
#include "shared/widgets/app_error_text.h"

#include "design/app_theme.h"
#include "design/app_typography.h"

AppErrorText::AppErrorText(const QString& message, QWidget* parent) : QLabel(message, parent)
{
    setObjectName(QStringLiteral("app-error-text"));
    setWordWrap(true);
    setFont(AppTypography::font(14, 500));
    setTextColor(this, AppColors::error);
}

#include "moc_app_error_text.cpp"
#include "shared/widgets/styled_label.h"
