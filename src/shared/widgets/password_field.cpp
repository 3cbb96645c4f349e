#include "shared/widgets/password_field.h"

#include "design/app_icons.h"
#include "design/app_theme.h"

#include <QAction>
#include <QLineEdit>

PasswordField::PasswordField(const QString& label, std::function<QString(const QString&)> validator, QWidget* parent)
    : TextFormField(label, parent), m_toggle(new QAction(this))
{
    setValidator(std::move(validator));
    edit()->setInputMethodHints(
        Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    m_toggle->setObjectName(QStringLiteral("password-visibility"));
    edit()->addAction(m_toggle, QLineEdit::TrailingPosition);
    connect(m_toggle, &QAction::triggered, this, [this] { setTextHidden(!m_hidden); });
    setTextHidden(true);
}

void PasswordField::setTextHidden(bool hidden)
{
    m_hidden = hidden;
    edit()->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
    m_toggle->setIcon(appIcon(hidden ? AppIcon::visibilityOff : AppIcon::visibility, AppColors::onSurfaceVariant));
    m_toggle->setToolTip(
        hidden ? QStringLiteral("Afficher le mot de passe") : QStringLiteral("Masquer le mot de passe"));
    m_toggle->setText(m_toggle->toolTip());
}
