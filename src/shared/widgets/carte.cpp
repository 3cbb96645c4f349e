/*
 * Provides a frame with a ready padded column, a variant that runs an action, and the test that
 * decides what counts as a tap.
 */
#include "shared/widgets/carte.h"

#include <QMouseEvent>
#include <QVBoxLayout>

Carte::Carte(QWidget* parent) : QFrame(parent), m_body(new QVBoxLayout(this))
{
    setProperty("carte", true);
    m_body->setContentsMargins(16, 16, 16, 16);
    m_body->setSpacing(8);
}

bool estUnTape(const QWidget* widget, const QMouseEvent* event)
{
    // Qt sends the release to the widget that was pressed, even when the pointer has left it;
    // sliding off before releasing therefore cancels the tap.
    return event->button() == Qt::LeftButton && widget->rect().contains(event->position().toPoint());
}

CarteATaper::CarteATaper(std::function<void()> tap, QWidget* parent) : Carte(parent), m_tap(std::move(tap))
{
    setCursor(Qt::PointingHandCursor);
}

void CarteATaper::mouseReleaseEvent(QMouseEvent* event)
{
    Carte::mouseReleaseEvent(event);
    if (estUnTape(this, event) && m_tap)
        m_tap();
}

#include "moc_carte.cpp"
