#pragma once

#include "screen_test.h"
#include "signed_in_fixture.h"

#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QSize>
#include <QVariant>
#include <memory>

// A signed-in device and the window a screen test shows its screens in, on the container's fake clock.
struct SignedInScreenFixture : SignedInFixture
{
    explicit SignedInScreenFixture(
        bool online = true, const QString& role = QStringLiteral("OWNER"), QSize size = QSize(1280, 720))
        : SignedInFixture(online, role), harness(size, t.clock)
    {
    }

    // Pushes `pushed` over the top route: what it closes with lands in `result`, and `closed` turns true.
    void pushKeepingResult(QWidget* pushed)
    {
        harness.pushKeepingResult(pushed, result, &closed);
        harness.settle();
    }
    // The same, then waits (at most `quarnetWaitCeilingMs`) for its `loaded` signal unless it came already;
    // false when it never came.
    template <typename Screen, typename Signal> bool pushKeepingResult(Screen* pushed, Signal loaded)
    {
        QSignalSpy spy(pushed, loaded);
        harness.pushKeepingResult(pushed, result, &closed);
        const bool came = !spy.isEmpty() || spy.wait(quarnetWaitCeilingMs);
        harness.settle();
        return came;
    }

    ScreenHarness harness;
    std::shared_ptr<QVariant> result = std::make_shared<QVariant>();
    bool closed = false;
};

// The same, with one `Screen` pushed over a first route.
template <typename Screen> struct PushedScreenFixture : SignedInScreenFixture
{
    using SignedInScreenFixture::SignedInScreenFixture;

    // Shows a label `firstRoute` as the only route, then pushes `pushed` over it.
    void push(Screen* pushed, const QString& firstRoute = QStringLiteral("Accueil"))
    {
        harness.show(new QLabel(firstRoute));
        screen = pushed;
        harness.pushKeepingResult(screen, result, &closed);
    }
    // The same, then waits (at most `quarnetWaitCeilingMs`) for its `loaded` signal unless it came already; false
    // when it never came.
    template <typename Signal>
    bool pushAndWait(Screen* pushed, Signal loaded, const QString& firstRoute = QStringLiteral("Accueil"))
    {
        QSignalSpy spy(pushed, loaded);
        push(pushed, firstRoute);
        const bool came = !spy.isEmpty() || spy.wait(quarnetWaitCeilingMs);
        harness.settle();
        return came;
    }

    QPointer<Screen> screen;
};
