#include "shared/widgets/carte.h"

#include <QMouseEvent>
#include <QVBoxLayout>

Carte::Carte(QWidget* parent) : QFrame(parent), m_body(new QVBoxLayout(this))
{
    setProperty("carte", true);
    m_body->setContentsMargins(16, 16, 16, 16);
    m_body->setSpacing(8);
}

CarteATaper::CarteATaper(std::function<void()> tap, QWidget* parent) : Carte(parent), m_tap(std::move(tap))
{
    setCursor(Qt::PointingHandCursor);
}

void CarteATaper::mouseReleaseEvent(QMouseEvent* event)
{
    Carte::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_tap)
        m_tap();
}

#include "moc_carte.cpp"
