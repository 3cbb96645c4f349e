/*
 * Shows queued snack bars one after the other in a single frame. show() queues an entry and
 * displays it at once if the frame is free; the timer and the action button both end in
 * hideCurrent(), which moves on to the next entry or leaves the frame hidden. The entry on screen
 * lives in m_current and is no longer in m_queue.
 */
#include "shared/widgets/snack_bar_host.h"

#include "design/app_theme.h"
#include "design/app_typography.h"
#include "shared/widgets/fond_arrondi.h"
#include "shared/widgets/styled_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

SnackBarHost::SnackBarHost(Clock& clock, QWidget* parent)
    : QFrame(parent), m_timer(clock.createTimer(this)), m_message(new QLabel(this)), m_action(new QPushButton(this))
{
    setObjectName(QStringLiteral("snack-bar"));
    m_message->setObjectName(QStringLiteral("snack-bar-message"));
    m_message->setWordWrap(true);
    m_message->setFont(AppTypography::font(14, 400));
    setTextColor(m_message, AppColors::onInverseSurface);
    m_action->setObjectName(QStringLiteral("snack-bar-action"));
    m_action->setProperty("variant", QStringLiteral("text"));
    m_action->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(AppColors::inversePrimary.name()));
    m_action->setCursor(Qt::PointingHandCursor);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 6, 8, 6);
    layout->setSpacing(8);
    layout->addWidget(m_message, 1);
    layout->addWidget(m_action);
    m_timer->setSingleShot(true);
    connect(m_timer, &ClockTimer::timeout, this, &SnackBarHost::hideCurrent);
    connect(m_action, &QPushButton::clicked, this, [this] {
        // Copied first, because hideCurrent() resets m_current and may load the next entry. The
        // action runs last, so a snack bar it shows meets an up-to-date queue.
        const auto action = m_current ? m_current->action : std::function<void()>();
        hideCurrent();
        if (action)
            action();
    });
    setVisible(false);
}

void SnackBarHost::show(const SnackBar& snackBar)
{
    m_queue.append(snackBar);
    if (!m_current)
        showNext();
}

void SnackBarHost::hideCurrent()
{
    // Stopped so that the time left for this entry cannot cut the next one short.
    m_timer->stop();
    m_current.reset();
    setVisible(false);
    if (!m_queue.isEmpty())
        showNext();
    else
        emit changed();
}

QString SnackBarHost::currentMessage() const
{
    return m_current ? m_current->message : QString();
}

void SnackBarHost::showNext()
{
    // Needs a non-empty queue: show() has just appended, and hideCurrent() checks.
    m_current = m_queue.takeFirst();
    m_message->setText(m_current->message);
    m_action->setText(m_current->actionLabel);
    m_action->setVisible(!m_current->actionLabel.isEmpty());
    setVisible(true);
    raise();
    // A zero or negative duration becomes 1 ms.
    m_timer->start(qMax(1, m_current->durationMs));
    emit changed();
}

void SnackBarHost::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    remplirArrondi(painter, QRectF(rect()), 12, currentIsError() ? AppColors::error : AppColors::inverseSurface);
}

#include "moc_snack_bar_host.cpp"
