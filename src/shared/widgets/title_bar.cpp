/*
 * Lays out a screen's top row (back button, title, then action buttons) and decides when the back
 * button shows. refresh() makes that decision each time the bar is shown and when a back action is
 * set. goBack() keeps the same order of preference: the screen's own action first, then the
 * enclosing navigator.
 */
#include "shared/widgets/title_bar.h"

#include "design/app_icons.h"
#include "design/app_theme.h"
#include "design/app_typography.h"
#include "shared/widgets/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

TitleBar::TitleBar(const QString& title, QWidget* parent)
    : QWidget(parent), m_back(new QToolButton(this)), m_title(new QLabel(title, this))
{
    setObjectName(QStringLiteral("title-bar"));
    setMinimumHeight(64);
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(8, 8, 16, 8);
    m_layout->setSpacing(8);
    m_back->setObjectName(QStringLiteral("title-bar-back"));
    m_back->setIcon(appIcon(AppIcon::chevronLeft, AppColors::onSurface));
    m_back->setIconSize(QSize(24, 24));
    m_back->setToolTip(QStringLiteral("Retour"));
    m_back->setAccessibleName(QStringLiteral("Retour"));
    m_back->hide();
    connect(m_back, &QToolButton::clicked, this, &TitleBar::goBack);
    m_title->setObjectName(QStringLiteral("title-bar-title"));
    m_title->setFont(AppTypography::font(TextRole::titleLarge));
    m_title->setTextFormat(Qt::PlainText);
    m_layout->addWidget(m_back);
    // The stretch of 1 gives the title all the spare width, which pushes the buttons added later
    // to the right end.
    m_layout->addWidget(m_title, 1);
}

QToolButton* TitleBar::addAction(const QIcon& icon, const QString& tooltip)
{
    auto* button = new QToolButton(this);
    button->setIcon(icon);
    button->setIconSize(QSize(24, 24));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    m_layout->addWidget(button);
    return button;
}

void TitleBar::setTitle(const QString& title)
{
    m_title->setText(title);
}

QString TitleBar::title() const
{
    return m_title->text();
}

void TitleBar::setBackAction(std::function<void()> action)
{
    m_backAction = std::move(action);
    refresh();
}

void TitleBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refresh();
}

void TitleBar::refresh()
{
    bool canGoBack = static_cast<bool>(m_backAction);
    if (!canGoBack) {
        // A screen goes back when it is not the navigator's first route.
        const Navigator* navigator = Navigator::of(this);
        // Without a navigator, `first` stays null and the button hides. The bar may be the first
        // route itself or sit anywhere inside it; isAncestorOf() is false for the widget itself,
        // hence the two tests.
        const QWidget* first = navigator ? navigator->entryAt(0) : nullptr;
        canGoBack = first && first != this && !first->isAncestorOf(this);
    }
    m_back->setVisible(canGoBack);
}

void TitleBar::goBack()
{
    if (m_backAction) {
        m_backAction();
        // The screen's own action replaces the closing, so it must close the screen itself if that
        // is wanted.
        return;
    }
    if (Navigator* navigator = Navigator::of(this))
        navigator->close(this);
}
