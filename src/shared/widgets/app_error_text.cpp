#include "shared/widgets/app_error_text.h"

#include "design/app_theme.h"
#include "design/app_typography.h"

AppErrorText::AppErrorText(const QString& message, QWidget* parent) : QLabel(message, parent)
{
    setObjectName(QStringLiteral("app-error-text"));
    setWordWrap(true);
    setFont(AppTypography::font(14, 500));
    setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::error.name()));
}

#include "moc_app_error_text.cpp"
