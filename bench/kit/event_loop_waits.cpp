#include "event_loop_waits.h"

#include <QKeyEvent>

void typeKey(QWidget* target, QChar key)
{
    if (key.unicode() < 0x80) {
        QTest::keyClick(target, char(key.unicode()));
    } else {
        // QTest knows no key code for accented letters: the key event carries the letter as its text, as a
        // French keyboard gives it.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(key));
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(key));
        QCoreApplication::sendEvent(target, &release);
    }
}
