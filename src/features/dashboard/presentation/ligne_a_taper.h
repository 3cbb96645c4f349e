#pragma once

#include <QMouseEvent>
#include <QWidget>
#include <functional>

// A line of a card that runs its action when tapped.
class LigneATaper : public QWidget
{
public:
    explicit LigneATaper(std::function<void()> tap) : m_tap(std::move(tap)) { setCursor(Qt::PointingHandCursor); }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_tap();
    }

private:
    std::function<void()> m_tap;
};
