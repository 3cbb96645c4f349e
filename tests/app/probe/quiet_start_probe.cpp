// Loaded into the application's own process by the run command's test (tests/app/run_command_is_quiet.sh): once
// the sign-in screen is on screen, it closes the window as a user would, so that the application goes through
// its whole start and its end. It prints nothing unless a step never comes, and reads the screens only through
// what Qt gives by name.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <cstdio>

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
