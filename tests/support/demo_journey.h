#pragma once

#include "app/quarnet_app.h"
#include "demo_api.h"
#include "temporary_database.h"
#include "test_container.h"

#include <QStringList>
#include <QWidget>
#include <memory>

// The application as it starts, against the demo API, on a database and keychain that outlive a restart;
// the steps a walk through it repeats (sign in, open the shop, tap the sheet's entries, take pictures).
struct DemoJourney
{
    TemporaryDatabase database;
    TestContainer t;
    DemoApi demo { t.server };
    std::unique_ptr<ProviderContainer> restarted;
    std::unique_ptr<QuarnetApp> app;
    // The texts cut on the pages drawn so far.
    QStringList cuts;

    // The application lives the demo's own day, whose past is dated from today.
    DemoJourney();
    // The home starts the shop's warm-up, which runs on after the screens: it ends while the demo API answers.
    ~DemoJourney();

    void start(ProviderContainer& container);
    // A new process: a new container over the same keychain contents, database and server.
    void restart();
    QWidget* find(const QString& name) const;
    // A visible widget whose name begins and ends so.
    QWidget* findLike(const QString& prefix, const QString& suffix) const;
    bool shows(const QString& text) const;
    // Each step waits for the widget it needs: a page may still be loading, or drawn again.
    void type(const QString& field, const QString& text) const;
    void click(const QString& name) const;
    void signIn();
    QWidget* top() const;
    // Taps a product of the counter: its name in the search brings its tile into view, then the search is
    // emptied again.
    void tapCounterProduct(const QString& id, const QString& name) const;
    // Opens the shop's home from "Mes boutiques".
    void openShop();
    void openSheet();
    QStringList sheetEntries() const;
    void tap(const QString& label);
    // Nothing on screen says that a call failed.
    bool showsAFailure() const;
    // A small cart of the demo shop paid at the payment screen, recorded as the counter does, and its receipt.
    // Pictures are taken when `snap` is set.
    void sellSmallCart(bool snap);
    // Draws the window once what the page started has ended and its animations are over, and saves the picture
    // in the folder asked for, if any. The page is read at 1280×720 and at 1024×600: a text it cuts is noted.
    void snapshot(const QString& name);
    void settle(const QString& name) const;

private:
    void noteCuts(const QString& name, const QString& size);
    // An animation of a page (a scroll, a bar) or of a chart's items (a line drawn) is running.
    bool animating() const;
};
