#pragma once

#include "core/time/clock.h"
#include "test_waits.h"

#include <QPointer>
#include <QSignalSpy>
#include <QSize>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>

class FakeApiServer;
class Navigator;
class ResponsiveAppShell;

// A window as the application builds it (the shell around a navigator, the theme installed) for screen
// tests on the offscreen platform: show a screen, drive it with QTest, read what it shows.
class ScreenHarness
{
public:
    explicit ScreenHarness(QSize size = QSize(1280, 720), Clock& clock = Clock::system());
    ~ScreenHarness();

    QWidget* window() const { return m_window.get(); }
    Navigator* navigator() const { return m_navigator; }
    ResponsiveAppShell* shell() const { return m_shell; }

    // Makes `screen` the only route and lays the window out.
    void show(QWidget* screen, const QString& name = {});
    void resize(int width, int height = 720);
    // Runs pending events, deferred deletions and layouts.
    void settle() const;

    // The first shown widget with this object name (or any, when none is shown).
    QWidget* find(const QString& objectName) const;
    template <typename T> T* find(const QString& objectName) const { return qobject_cast<T*>(find(objectName)); }
    // The text of the label or button `find(objectName)` gives; empty when it is neither.
    QString textOf(const QString& objectName) const;
    // The texts of the labels, buttons, fields and drop-downs shown, in tree order.
    QStringList visibleTexts() const;
    // True when one shown text contains `fragment`.
    bool shows(const QString& fragment) const;
    // Clicks the shown widget with this object name; false when there is none.
    bool click(const QString& objectName) const;
    // Clicks the shown widget `objectName`, then waits (at most `quarnetWaitCeilingMs`) for `signal` of `emitter`
    // (unless it came during the click or the emitter went away); false when there was nothing to click or no signal.
    template <typename Object, typename Signal>
    bool clickAndWait(const QString& objectName, Object* emitter, Signal signal) const
    {
        QPointer<Object> guarded(emitter);
        QSignalSpy ended(emitter, signal);
        if (!click(objectName))
            return false;
        const bool came = !ended.isEmpty() || !guarded || ended.wait(quarnetWaitCeilingMs);
        settle();
        return came;
    }
    // Shows `screen` as the only route, then waits (at most `quarnetWaitCeilingMs`) for its `signal` unless it came
    // already; false when it never came.
    template <typename Screen, typename Signal> bool showAndWait(Screen* screen, Signal signal)
    {
        QSignalSpy came(screen, signal);
        show(screen);
        const bool ok = !came.isEmpty() || came.wait(quarnetWaitCeilingMs);
        settle();
        return ok;
    }
    // Shows a label `firstRoute` as the only route and pushes `screen` over it, as when opened from elsewhere.
    void pushOverFirstRoute(QWidget* screen, const QString& firstRoute = QStringLiteral("Accueil"));
    // The same, then waits (at most `quarnetWaitCeilingMs`) for its `signal` unless it came already; false when it
    // never came.
    template <typename Screen, typename Signal>
    bool pushAndWait(Screen* screen, Signal signal, const QString& firstRoute = QStringLiteral("Accueil"))
    {
        QSignalSpy came(screen, signal);
        pushOverFirstRoute(screen, firstRoute);
        const bool ok = !came.isEmpty() || came.wait(quarnetWaitCeilingMs);
        settle();
        return ok;
    }
    // Pushes `screen` over the top route; when it closes, `*result` holds what it closed with and `*closed`
    // turns true.
    void pushKeepingResult(QWidget* screen, std::shared_ptr<QVariant> result, bool* closed) const;
    // Leaves `screen` while its request runs: makes the gesture with the answers to `method` `path` held, closes
    // the route holding the screen once the request came (as the back arrow does while the user waits), lets the
    // screen be deleted, then lets the answer come and waits until no work is in flight. False when the request
    // never came, the screen outlived its route or work was still in flight.
    bool leaveWhileItsRequestRuns(FakeApiServer& server, const QString& method, const QString& path, QWidget* screen,
        const std::function<void()>& gesture);
    // The text of the first shown error text (AppErrorText) that holds one.
    QString errorText() const;

private:
    std::unique_ptr<QWidget> m_window;
    ResponsiveAppShell* m_shell = nullptr;
    Navigator* m_navigator = nullptr;
};
