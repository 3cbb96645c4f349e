/*
 * Adds a visibility button to a form's text field and switches the field between masked and plain
 * text. The button is a child of the line edit and belongs to no layout, so an event filter on the
 * edit moves it whenever the edit is resized. The echo mode, icon, tooltip and accessible name all
 * change together in setTextHidden.
 */
#include "shared/widgets/password_field.h"

#include "design/app_icons.h"
#include "design/app_theme.h"

#include <QEvent>
#include <QLineEdit>
#include <QToolButton>

namespace {

constexpr int buttonSize = 36;

} // namespace

PasswordField::PasswordField(const QString& label, std::function<QString(const QString&)> validator, QWidget* parent)
    : TextFormField(label, parent), m_toggle(new QToolButton(edit()))
{
    setValidator(std::move(validator));
    edit()->setInputMethodHints(
        Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    // The button sits inside the field's end; the text stops short of it.
    edit()->setTextMargins(0, 0, buttonSize, 0);
    edit()->installEventFilter(this);
    m_toggle->setObjectName(QStringLiteral("password-visibility"));
    m_toggle->setCursor(Qt::PointingHandCursor);
    // Without focus, a click on the button leaves the cursor in the password, and Tab passes over
    // the button.
    m_toggle->setFocusPolicy(Qt::NoFocus);
    m_toggle->setIconSize(QSize(20, 20));
    m_toggle->setStyleSheet(QStringLiteral("QToolButton { min-width: %1px; min-height: %1px; max-width: %1px;"
                                           " max-height: %1px; border-radius: %2px; }")
                                .arg(buttonSize)
                                .arg(buttonSize / 2));
    connect(m_toggle, &QToolButton::clicked, this, [this] { setTextHidden(!m_hidden); });
    // Needed although m_hidden is already true: a line edit starts with plain echo, and the button
    // has no icon yet.
    setTextHidden(true);
}

void PasswordField::setTextHidden(bool hidden)
{
    m_hidden = hidden;
    edit()->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
    m_toggle->setIcon(appIcon(hidden ? AppIcon::visibilityOff : AppIcon::visibility, AppColors::onSurfaceVariant));
    m_toggle->setToolTip(
        hidden ? QStringLiteral("Afficher le mot de passe") : QStringLiteral("Masquer le mot de passe"));
    m_toggle->setAccessibleName(m_toggle->toolTip());
}

bool PasswordField::eventFilter(QObject* watched, QEvent* event)
{
    // For an edit of 300 by 48, the button goes to x = 300 − 36 − 8 = 256 and y = (48 − 36) / 2 =
    // 6.
    if (watched == edit() && event->type() == QEvent::Resize)
        m_toggle->move(edit()->width() - buttonSize - 8, (edit()->height() - buttonSize) / 2);
    return TextFormField::eventFilter(watched, event);
}

#include "moc_password_field.cpp"
