#include "core/sync/freed_elsewhere.h"

#include <QThread>
#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// Long enough for the frees of one change (a screen closed, the catalogue read again) to come together.
constexpr int kGatherMs = 200;

} // namespace

void giveBackFreedMemory()
{
#if defined(__GLIBC__)
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    // The timer lives on the interface thread; each call puts its moment off.
    QMetaObject::invokeMethod(
        app,
        [app] {
            static QTimer* gathering = nullptr;
            if (!gathering) {
                gathering = new QTimer(app);
                gathering->setSingleShot(true);
                gathering->setInterval(kGatherMs);
                QObject::connect(gathering, &QTimer::timeout, app,
                    [] { QThreadPool::globalInstance()->start([] { malloc_trim(0); }); });
            }
            gathering->start();
        },
        Qt::QueuedConnection);
#endif
}
