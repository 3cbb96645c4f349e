/*
 * Runs a real window without a user: screens go into the navigator, gestures are sent as mouse
 * events, and results are read back from the widget tree. Nearly every step ends in settle(),
 * because layouts, route changes and deletions are only posted and would not show yet. Lookups
 * prefer visible widgets, since hidden ones can share an object name with the one on screen.
 */
#include "screen_test.h"

#include "design/app_theme.h"
#include "fake_api_server.h"
#include "shared/widgets/app_error_text.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/responsive_app_shell.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

ScreenHarness::ScreenHarness(QSize size, Clock& clock) : m_window(std::make_unique<QWidget>())
{
    // A static initialiser runs once per process, so later harnesses reuse the theme already
    // installed on the application.
    static const bool themed = [] {
        AppTheme::install(*qApp);
        return true;
    }();
    Q_UNUSED(themed);
    m_navigator = new Navigator(nullptr, clock);
    m_shell = new ResponsiveAppShell(m_navigator);
    auto* layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_shell);
    m_window->resize(size);
    m_window->show();
    settle();
}

ScreenHarness::~ScreenHarness()
{
    // The window goes first; settling afterwards runs the deletions its end may have posted.
    // settle() does not touch the window, so this order holds.
    m_window.reset();
    settle();
}

void ScreenHarness::show(QWidget* screen, const QString& name)
{
    m_navigator->replaceAll(screen, name);
    settle();
}

void ScreenHarness::pushOverFirstRoute(QWidget* screen, const QString& firstRoute)
{
    show(new QLabel(firstRoute));
    m_navigator->push(screen);
}

void ScreenHarness::resize(int width, int height)
{
    m_window->resize(width, height);
    settle();
}

void ScreenHarness::settle() const
{
    // processEvents() leaves deferred deletions alone when no event loop is running, hence the
    // explicit sendPostedEvents(). Handling one event can post others, so the pass is made three
    // times.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

QWidget* ScreenHarness::find(const QString& objectName) const
{
    QWidget* any = nullptr;
    for (QWidget* widget : m_window->findChildren<QWidget*>(objectName)) {
        if (widget->isVisible())
            return widget;
        // Keeps the first hidden match as a fallback, so a caller that needs a shown widget must
        // still test isVisible().
        any = any ? any : widget;
    }
    return any;
}

namespace {

// A button's text as it is drawn: "&&" is an "&", a lone "&" marks a shortcut and is not drawn.
QString asDrawn(const QString& text)
{
    QString drawn;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The increment skips the "&" and the next character is taken as it is: "A && B" gives "A
        // & B", "&Oui" gives "Oui", and a trailing "&" ends the loop before reading past the text.
        if (text.at(i) == QLatin1Char('&') && ++i == text.size())
            break;
        drawn += text.at(i);
    }
    return drawn;
}

} // namespace

QStringList ScreenHarness::visibleTexts() const
{
    QStringList texts;
    for (QWidget* widget : m_window->findChildren<QWidget*>()) {
        if (!widget->isVisible())
            continue;
        QString text;
        if (auto* label = qobject_cast<QLabel*>(widget))
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            text = asDrawn(button->text());
        else if (auto* edit = qobject_cast<QLineEdit*>(widget))
            text = edit->text();
        else if (auto* combo = qobject_cast<QComboBox*>(widget))
            text = combo->currentText();
        else if (const QVariant drawn = widget->property("drawnText"); drawn.isValid())
            text = drawn.toString(); // a widget that draws its texts rather than holding labels
        if (!text.isEmpty())
            texts.append(text);
    }
    return texts;
}

// Each text is searched alone: a fragment spread over two labels is not found.
bool ScreenHarness::shows(const QString& fragment) const
{
    const QStringList texts = visibleTexts();
    return std::any_of(texts.begin(), texts.end(), [&](const QString& t) { return t.contains(fragment); });
}

// True means that the click was sent to the widget's centre, not that the widget reacted to it.
bool ScreenHarness::click(const QString& objectName) const
{
    QWidget* widget = find(objectName);
    if (!widget || !widget->isVisible())
        return false;
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    settle();
    return true;
}

bool ScreenHarness::leaveWhileItsRequestRuns(FakeApiServer& server, const QString& method, const QString& path,
    QWidget* screen, const std::function<void()>& gesture)
{
    QPointer<QWidget> guarded(screen);
    // Held before the gesture, otherwise the answer could arrive while the screen is still there.
    server.holdAnswersTo(method, path);
    gesture();
    const bool asked = waitFor([&server] { return server.heldAnswerCount() > 0; });
    if (guarded)
        m_navigator->close(guarded);
    // Closing may delete the screen only later, so each check settles before looking at the
    // guarded pointer.
    const bool gone = waitFor([this, &guarded] {
        settle();
        return guarded.isNull();
    });
    // Released even when an earlier wait failed, or the held request would keep work in flight.
    server.releaseHeldAnswers();
    const bool quiet = waitUntilQuiet();
    settle();
    if (!asked || !gone || !quiet)
        qWarning() << "leaveWhileItsRequestRuns: asked" << asked << "gone" << gone << "quiet" << quiet;
    return asked && gone && quiet;
}

void ScreenHarness::pushKeepingResult(QWidget* screen, std::shared_ptr<QVariant> result, bool* closed) const
{
    auto pushed = m_navigator->push(screen);
    // The lambda captures nothing: parameters are kept in the coroutine's frame, while captures
    // would die with the temporary lambda at the end of this statement. `closed` is a bare pointer
    // and must stay valid until the route closes. The result is written before the flag, so a true
    // flag means it can be read.
    [](QCoro::Task<QVariant> task, std::shared_ptr<QVariant> out, bool* done) -> QCoro::Task<> {
        *out = co_await std::move(task);
        *done = true;
    }(std::move(pushed), std::move(result), closed);
    settle();
}

// Gives a button's raw text, shortcut mark included: "&Oui" stays "&Oui" here, while
// visibleTexts() gives "Oui".
QString ScreenHarness::textOf(const QString& objectName) const
{
    QWidget* widget = find(objectName);
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text();
    return {};
}

QString ScreenHarness::errorText() const
{
    for (AppErrorText* e : m_window->findChildren<AppErrorText*>())
        if (e->isVisible() && !e->text().isEmpty())
            return e->text();
    return {};
}
