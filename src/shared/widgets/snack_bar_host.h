#pragma once

#include "shared/widgets/navigator.h"

#include <QFrame>
#include <QList>

class ClockTimer;
class QLabel;
class QPushButton;

// Shows the navigator's snack bars one at a time, each for its duration.
class SnackBarHost : public QFrame
{
    Q_OBJECT
public:
    SnackBarHost(Clock& clock, QWidget* parent);

    void show(const SnackBar& snackBar);
    void hideCurrent();
    // The message on screen, empty when none.
    QString currentMessage() const;
    bool currentIsError() const { return m_current && m_current->error; }
    int queued() const { return static_cast<int>(m_queue.size()); }

signals:
    void changed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showNext();

    ClockTimer* m_timer;
    QLabel* m_message;
    QPushButton* m_action;
    QList<SnackBar> m_queue;
    std::optional<SnackBar> m_current;
};
