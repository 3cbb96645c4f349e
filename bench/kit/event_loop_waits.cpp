#include "event_loop_waits.h"

#include "fake_clock.h"

void typeKey(QWidget* target, QChar key, FakeClock& clock, int gapMs)
{
    // Latin-1 covers French letters but "œ"; QTest makes the key code and the text from it.
    QTest::keyClick(target, char(key.toLatin1()));
    clock.advance(gapMs);
}
