#include "test_waits.h"

#include "core/sync/travail_en_cours.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

bool waitUntilQuiet()
{
    // Counted in turns, not in time: a loaded machine takes longer over each turn, never fewer of them.
    constexpr int quietTurns = 50;
    const QDeadlineTimer deadline(quarnetWaitCeilingMs);
    int quiet = 0;
    while (quiet < quietTurns) {
        if (deadline.hasExpired())
            return false;
        // As QTest::qWait: what was closed is deleted, so that work it started sees it gone.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Leaves the database worker and the sockets a moment to move.
        QThread::usleep(200);
        quiet = TravailEnCours::nombre() == 0 ? quiet + 1 : 0;
    }
    return true;
}
