#pragma once

#include "core/time/clock.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>

class SnackBarHost;

// A snack bar: a message, at most one action, and how long it stays.
struct SnackBar
{
    QString message;
    QString actionLabel;
    std::function<void()> action;
    int durationMs = 4000;
    bool error = false; // painted red, for a failure
};

// A route that may hold the back action (Escape, the bar's back arrow), for instance to ask first.
class RetientLeRetour
{
public:
    virtual ~RetientLeRetour() = default;
    // True when the route takes this back action over: it then closes itself, or stays.
    virtual bool retenirLeRetour() = 0;
};

// The stack of screens, with dialogs and bottom sheets drawn inside it above the routes and snack bars
// above everything. Every pushed entry completes, when it goes away, with the result it was closed with
// (an invalid QVariant when none).
class Navigator : public QWidget
{
    Q_OBJECT
public:
    explicit Navigator(QWidget* parent = nullptr, Clock& clock = Clock::system());
    ~Navigator() override;

    // The navigator that holds `widget`, or none.
    static Navigator* of(const QWidget* widget);

    // Routes. The navigator takes ownership of the screens.
    QCoro::Task<QVariant> push(QWidget* screen, QString name = {});
    // Swaps the top route for `screen`; the old route ends as if closed with no result.
    QCoro::Task<QVariant> replace(QWidget* screen, QString name = {});
    // Removes every entry and shows `screen` alone.
    QCoro::Task<QVariant> replaceAll(QWidget* screen, QString name = {});

    // Overlays above the routes. A dismissible overlay closes with no result on a tap outside it.
    QCoro::Task<QVariant> showDialog(QWidget* dialog, bool dismissible = true);
    QCoro::Task<QVariant> showBottomSheet(QWidget* content, bool dismissible = true);

    // Closes the top entry (route or overlay) with `result`; the first route is never closed.
    void pop(const QVariant& result = {});
    // Closes the entry that holds `widget` (and nothing else) with `result`; false when it holds none.
    bool close(const QWidget* widget, const QVariant& result = {});
    // Closes entries from the top until the top one is the route named `name` or the first route.
    void popUntil(const QString& name);
    // The back action: closes the top overlay when dismissible, else the top route when not the first and
    // when it does not hold the action (RetientLeRetour); a route whose bar has its own back action runs it.
    // Whatever closes asks first while its form holds typed changes.
    bool maybePop();
    // The back action of the route holding `widget` (its bar's back arrow): that route closes unless it
    // holds the action; without one, maybePop.
    bool retourDepuis(const QWidget* widget);
    // Closes the entry holding `widget` with no result; while its form holds typed changes, only once the
    // user confirms leaving them.
    void closeAsking(const QWidget* widget);
    bool canPop() const;

    int depth() const { return static_cast<int>(m_entries.size()); }
    // True while a dialog or a bottom sheet is open: what is around the navigator is dimmed too.
    bool showsOverlay() const;
    // The dimming behind dialogs and sheets.
    static QColor scrim() { return QColor(0, 0, 0, 82); }
    // The barriers of the overlays shown under this overlay's barrier, lowest first: none for the one that dims
    // the routes.
    QList<QWidget*> overlaysUnder(const QWidget* barrier) const;
    QWidget* top() const;
    QWidget* entryAt(int index) const;
    QString nameAt(int index) const;
    // True when `widget` belongs to the top entry.
    bool isOnTop(const QWidget* widget) const;
    // True when `widget` is shown and is on top of its navigator (or is in none).
    static bool estRegarde(const QWidget* widget);
    // True when `widget` is shown in the top route and only dialogs or sheets (its own questions) stand
    // above it.
    static bool isUnderItsOverlays(const QWidget* widget);

    // A screen's bar of buttons at its foot: snack bars show above it, never over its buttons.
    static void keepClearOfSnackBars(QWidget* bottomBar);

    void showSnackBar(const SnackBar& snackBar);
    void hideCurrentSnackBar();
    SnackBarHost* snackBars() const { return m_snackBars; }

signals:
    void stackChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Outcome;
    enum class Kind { route, dialog, sheet };
    struct Entry
    {
        QPointer<QWidget> content;
        QPointer<QWidget> frame;
        QString name;
        Kind kind = Kind::route;
        bool dismissible = true;
        std::shared_ptr<Outcome> outcome;
        // For a dialog or a sheet: the widget that had the focus when it opened, which gets it back when it
        // closes (a question answered « Rester » returns the keys to the field they left).
        QPointer<QWidget> focusBefore;
    };

    QCoro::Task<QVariant> add(QWidget* content, QString name, Kind kind, bool dismissible);
    bool holdsBack(const Entry& entry) const;
    QWidget* topRoute() const;
    static QCoro::Task<> askThenClose(QPointer<QWidget> content);
    static QCoro::Task<QVariant> resultOf(std::shared_ptr<Outcome> outcome);
    void removeAt(int index);
    int indexHolding(const QWidget* widget) const;
    void arrange();

    Clock& m_clock;
    QList<Entry> m_entries;
    // The Escape being typed was typed in an open list (a drop-down's, a menu's).
    bool m_echapDansUneListe = false;
    SnackBarHost* m_snackBars = nullptr;
};
