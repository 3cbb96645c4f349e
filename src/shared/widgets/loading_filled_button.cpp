/*
 * A push button whose setters store one piece of state each and then call refresh, which derives
 * enabled state, text and indicator from all of them. The indicator is a child widget that turns
 * its arc with a timer running between its show and hide events.
 */
#include "shared/widgets/loading_filled_button.h"

#include "design/app_theme.h"

#include <QPainter>

LoadingFilledButton::LoadingFilledButton(
    const QString& label, std::function<void()> action, int indicatorSize, QWidget* parent)
    : QPushButton(label, parent),
      m_label(label),
      m_action(std::move(action)),
      m_indicator(new BusyIndicator(indicatorSize, AppColors::neutralGrey, this))
{
    m_indicator->hide();
    connect(this, &QPushButton::clicked, this, [this] {
        if (m_action && !m_loading && !m_disabled)
            m_action();
    });
    refresh();
}

void LoadingFilledButton::setLoading(bool loading)
{
    m_loading = loading;
    refresh();
}

void LoadingFilledButton::setAction(std::function<void()> action)
{
    m_action = std::move(action);
    refresh();
}

void LoadingFilledButton::setDisabledFlag(bool disabled)
{
    m_disabled = disabled;
    refresh();
}

void LoadingFilledButton::setLabel(const QString& label)
{
    m_label = label;
    refresh();
}

bool LoadingFilledButton::busyIndicatorShown() const
{
    // isVisible also depends on the ancestors, so this is false while the button's window is
    // hidden, even when loading.
    return m_indicator->isVisible();
}

void LoadingFilledButton::refresh()
{
    setEnabled(m_action && !m_loading && !m_disabled);
    setText(m_loading ? QString() : m_label);
    m_indicator->setVisible(m_loading);
    // Null means "only centre the indicator": a 20 px one in a 200 by 48 button goes to (90, 14).
    resizeEvent(nullptr);
}

void LoadingFilledButton::resizeEvent(QResizeEvent* event)
{
    if (event)
        QPushButton::resizeEvent(event);
    const QSize size = m_indicator->size();
    m_indicator->move((width() - size.width()) / 2, (height() - size.height()) / 2);
}

BusyIndicator::BusyIndicator(int size, const QColor& color, QWidget* parent) : QWidget(parent), m_color(color)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BusyIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_color, 2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, negative being clockwise; the inset of 1 is half
    // the pen, which would otherwise be clipped.
    painter.drawArc(QRectF(rect()).adjusted(1, 1, -1, -1), -m_angle * 16, 270 * 16);
}

void BusyIndicator::showEvent(QShowEvent*)
{
    if (!m_timer)
        m_timer = startTimer(30);
}

void BusyIndicator::hideEvent(QHideEvent*)
{
    if (m_timer)
        killTimer(m_timer);
    m_timer = 0;
}

void BusyIndicator::timerEvent(QTimerEvent*)
{
    m_angle = (m_angle + 12) % 360;
    update();
}

#include "moc_loading_filled_button.cpp"
