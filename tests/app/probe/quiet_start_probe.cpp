// Loaded into the application's own process by the run command's test (tests/app/run_command_is_quiet.sh): once
// the sign-in screen is on screen, it checks that the process runs on the application's allocator, then closes the
// window as a user would, so that the application goes through its whole start and its end. Every allocation so
// far, Qt's, SQLite's and the application's, must have gone to that allocator (the C library's own holds nothing),
// and the allocator must give freed memory back by threads of its own; in a build without jemalloc (a sanitizer's),
// the sanitizer's runtime must own malloc. It prints nothing unless a step never comes or the allocator is not the
// application's, and reads the screens only through what Qt gives by name.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <malloc.h>

namespace {

// Past it the run fails rather than waits for ever.
constexpr qint64 kCeilingMs = 120'000;

QWidget* shown(const QString& name)
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        for (QWidget* w : window->findChildren<QWidget*>(name))
            if (w->isVisible())
                return w;
    }
    return nullptr;
}

// Why the process does not run on the application's allocator; null when it does.
#if QUARNET_JEMALLOC
const char* allocatorProblem()
{
    const struct mallinfo2 held = mallinfo2();
    if (held.arena + held.hblkhd > 0)
        return "allocations went to the C library's own allocator";
    using Mallctl = int (*)(const char*, void*, size_t*, void*, size_t);
    const auto mallctl = reinterpret_cast<Mallctl>(dlsym(RTLD_DEFAULT, "mallctl"));
    bool background = false;
    size_t size = sizeof(background);
    if (!mallctl || mallctl("background_thread", &background, &size, nullptr, 0) != 0)
        return "the allocator is not jemalloc";
    if (!background)
        return "the allocator has no thread of its own giving memory back";
    return nullptr;
}
#else
// A build without jemalloc (a sanitizer's): jemalloc is not in the process, and a sanitizer's runtime, when there,
// owns what malloc gives.
const char* allocatorProblem()
{
    if (dlsym(RTLD_DEFAULT, "mallctl"))
        return "jemalloc runs in a build made without it";
    using Ownership = int (*)(const volatile void*);
    const auto owns = reinterpret_cast<Ownership>(dlsym(RTLD_DEFAULT, "__sanitizer_get_ownership"));
    if (!owns)
        return nullptr;
    void* block = std::malloc(64);
    const bool owned = owns(block) != 0;
    std::free(block);
    return owned ? nullptr : "allocations do not go to the sanitizer's allocator";
}
#endif

void startProbe()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    auto* since = new QElapsedTimer;
    since->start();
    auto* look = new QTimer(QCoreApplication::instance());
    look->setInterval(20);
    QObject::connect(look, &QTimer::timeout, look, [look, since] {
        if (QWidget* login = shown(QStringLiteral("loginScreen"))) {
            look->stop();
            delete since;
            // The screen is drawn, then the window closed: the application ends as when its user closes it.
            login->repaint();
            if (const char* problem = allocatorProblem()) {
                std::fprintf(stderr, "quiet_start_probe: %s\n", problem);
                QCoreApplication::exit(1);
                return;
            }
            login->window()->close();
            return;
        }
        if (since->elapsed() > kCeilingMs) {
            std::fputs("quiet_start_probe: the sign-in screen never came\n", stderr);
            QCoreApplication::exit(1);
        }
    });
    look->start();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startProbe)
