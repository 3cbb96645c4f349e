/*
 * Lays out a back arrow, a title and a row of actions, and decides when the arrow is shown.
 * refresh() works that out each time the bar is shown or its back action changes, from the
 * screen's own action or from the bar's position in the Navigator. A click goes through goBack(),
 * which prefers the own action, while runOwnBackAction() lets a caller try that action alone.
 */
#include "shared/widgets/app_bar.h"

#include "design/app_icons.h"
#include "design/app_theme.h"
#include "design/app_typography.h"
#include "shared/widgets/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

AppBar::AppBar(const QString& title, QWidget* parent)
    : QWidget(parent), m_back(new QToolButton), m_title(new QLabel(title)), m_actions(new QHBoxLayout)
{
    setObjectName(QStringLiteral("app-bar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 12, 8);
    layout->setSpacing(8);
    m_back->setObjectName(QStringLiteral("app-bar-retour"));
    m_back->setIcon(appIcon(AppIcon::arrowBack, AppColors::onSurface));
    m_back->setIconSize(QSize(24, 24));
    m_back->setToolTip(QStringLiteral("Retour"));
    m_back->setAccessibleName(QStringLiteral("Retour"));
    // Hidden until showEvent(), since the bar's place in a navigator may not be settled during
    // construction.
    m_back->hide();
    connect(m_back, &QToolButton::clicked, this, &AppBar::goBack);
    layout->addWidget(m_back);
    m_title->setObjectName(QStringLiteral("app-bar-titre"));
    m_title->setFont(AppTypography::font(TextRole::titleLarge));
    m_title->setTextFormat(Qt::PlainText);
    layout->addWidget(m_title, 1);
    m_actions->setSpacing(4);
    layout->addLayout(m_actions);
    setMinimumHeight(64);
}

void AppBar::setTitle(const QString& title)
{
    m_title->setText(title);
}

QToolButton* AppBar::addAction(const QIcon& icon, const QString& tooltip)
{
    auto* button = new QToolButton;
    button->setIcon(icon);
    button->setToolTip(tooltip);
    button->setIconSize(QSize(24, 24));
    m_actions->addWidget(button);
    return button;
}

QToolButton* AppBar::addRefreshAction(const QString& objectName, std::function<void()> action)
{
    QToolButton* button = addAction(appIcon(AppIcon::refresh, AppColors::onSurface), QStringLiteral("Actualiser"));
    button->setObjectName(objectName);
    // An empty std::function would throw when clicked, so the button is then left for the caller
    // to connect.
    if (action)
        connect(button, &QToolButton::clicked, this, std::move(action));
    return button;
}

void AppBar::setLeading(QWidget* widget)
{
    // The cast relies on the QHBoxLayout installed by the constructor. Inserting at the title's
    // index pushes the title right: a first widget takes index 1, and a second takes index 2,
    // after the first.
    static_cast<QHBoxLayout*>(layout())->insertWidget(layout()->indexOf(m_title), widget);
}

void AppBar::setBackAction(std::function<void()> action)
{
    m_backAction = std::move(action);
    refresh();
}

void AppBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refresh();
}

void AppBar::refresh()
{
    bool canGoBack = static_cast<bool>(m_backAction);
    if (!canGoBack) {
        // The first route has nothing to go back to.
        const Navigator* navigator = Navigator::of(this);
        const QWidget* first = navigator ? navigator->entryAt(0) : nullptr;
        // False without a navigator, with an empty one, or when this bar is the first entry or
        // lies inside it.
        canGoBack = first && first != this && !first->isAncestorOf(this);
    }
    m_back->setVisible(canGoBack);
}

bool AppBar::runOwnBackAction()
{
    if (!m_backAction)
        return false;
    // A disabled arrow (busy) holds the key too.
    if (m_back->isEnabled())
        m_backAction();
    return true;
}

void AppBar::goBack()
{
    if (m_backAction) {
        m_backAction();
        return;
    }
    if (Navigator* navigator = Navigator::of(this))
        navigator->retourDepuis(this);
}

#include "moc_app_bar.cpp"
