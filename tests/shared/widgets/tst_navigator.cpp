/*
 * Checks the stack of routes, dialogs and sheets that Navigator keeps, and how a result gets back
 * to the caller. A push or a dialog returns a task that ends when its entry leaves the stack, with
 * the popped value or an invalid QVariant; tests keep the task, act on the window, then await it.
 * The harness must settle between an action and a check of what is on screen. Other tests cover
 * Escape, taps outside, snack bars timed by a fake clock, and pixels grabbed from the window to
 * check the dimming and backgrounds.
 */
#include "design/app_theme.h"
#include "fake_clock.h"
#include "screen_test.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/ecran_lie.h"
#include "shared/widgets/menu_principal.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/snack_bar_host.h"
#include "test_container.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

namespace tst_navigator {

namespace {

// The label gets a name of its own, with a suffix, so that a search for the screen's name finds
// the screen and not its title.
QWidget* screenNamed(const QString& name)
{
    auto* screen = new QWidget;
    screen->setObjectName(name);
    auto* layout = new QVBoxLayout(screen);
    auto* label = new QLabel(name, screen);
    label->setObjectName(name + QStringLiteral("-titre"));
    layout->addWidget(label);
    return screen;
}

// A dialog whose button closes it with a value.
QWidget* dialogAnswering(const QVariant& value)
{
    auto* dialog = new QWidget;
    auto* layout = new QVBoxLayout(dialog);
    auto* button = new QPushButton(QStringLiteral("Valider"), dialog);
    button->setObjectName(QStringLiteral("dialog-ok"));
    layout->addWidget(button);
    // The navigator is looked up at the click, because the dialog belongs to none while it is
    // being built. With the dialog as context, the connection ends when the dialog is destroyed.
    QObject::connect(
        button, &QPushButton::clicked, dialog, [dialog, value] { Navigator::of(dialog)->close(dialog, value); });
    return dialog;
}

// A screen that asks a question in a dialog, or waits, and writes the answer on itself.
class AskingScreen : public QWidget
{
public:
    // The label is a child of the screen and dies with it, which is why both coroutines check the
    // screen before they write.
    explicit AskingScreen(Clock& clock) : m_clock(clock), m_answer(new QLabel(this)) { }

    QCoro::Task<> ask()
    {
        // The coroutine can outlive the screen. This guard is kept in its frame and turns null
        // when the screen is destroyed, so after the wait it is tested before any member is
        // touched.
        QPointer<AskingScreen> self(this);
        const QVariant answer = co_await Navigator::of(this)->showDialog(dialogAnswering(QStringLiteral("oui")));
        if (!self)
            co_return;
        m_answer->setText(answer.toString());
    }

    // The counter belongs to the caller and must live until the task ends.
    QCoro::Task<> waitThenWrite(int* dropped)
    {
        QPointer<AskingScreen> self(this);
        co_await m_clock.sleep(5000);
        if (!self) {
            // Counting here proves that the coroutine was resumed and gave up, and was not just
            // left hanging.
            ++*dropped;
            co_return;
        }
        m_answer->setText(QStringLiteral("chargé"));
    }

    QString answer() const { return m_answer->text(); }

private:
    // Held by reference, so the clock must outlive the screen.
    Clock& m_clock;
    QLabel* m_answer;
};

} // namespace

// Mostly works through a ScreenHarness and its navigator; the last test makes a bare Navigator so
// that it can delete it halfway.
class TestNavigator : public QObject
{
    Q_OBJECT
private slots:
    void pushedRouteReturnsItsResultToTheCaller()
    {
        ScreenHarness harness;
        Navigator* nav = harness.navigator();
        harness.show(screenNamed(QStringLiteral("accueil")));
        // The task is kept and awaited only after the pop; awaiting it here would block, as
        // nothing has closed the route yet.
        auto pending = nav->push(screenNamed(QStringLiteral("detail")), QStringLiteral("detail"));
        harness.settle();
        QCOMPARE(nav->depth(), 2);
        QVERIFY(harness.find(QStringLiteral("detail"))->isVisible());
        // A covered route is hidden but kept, so it can be shown again after the pop.
        QVERIFY(!harness.find(QStringLiteral("accueil"))->isVisible());
        nav->pop(42);
        harness.settle();
        // The task can be moved but not copied, hence the std::move into await.
        QCOMPARE(await(std::move(pending)).toInt(), 42);
        QVERIFY(harness.find(QStringLiteral("accueil"))->isVisible());
        QVERIFY(!harness.find(QStringLiteral("detail")));
    }

    // A screen another feature registered opens only when it is registered and made; one that makes nothing
    // pushes nothing (an empty route once).
    void linkedScreenOpensOnlyWhenRegisteredAndMade()
    {
        ScreenHarness harness;
        TestContainer t(false);
        Navigator* nav = harness.navigator();
        QWidget* accueil = screenNamed(QStringLiteral("accueil"));
        harness.show(accueil);
        RegistreDuMenu& registre = t.container.read(registreDuMenuProvider);
        // Registered, yet its factory makes no widget: the case where the name is known and there
        // is still nothing to push.
        registre.enregistrerEcranLie(QStringLiteral("vide"),
            [](ProviderContainer&, const QVariantMap&) { return static_cast<QWidget*>(nullptr); });
        // The name comes from the argument, so finding "detail-lie" later proves that the argument
        // reached the factory.
        registre.enregistrerEcranLie(QStringLiteral("detail"), [](ProviderContainer&, const QVariantMap& argument) {
            return screenNamed(argument.value(QStringLiteral("nom")).toString());
        });
        const QVariantMap argument { { QStringLiteral("nom"), QStringLiteral("detail-lie") } };
        for (const QString& nom : { QStringLiteral("inconnu"), QStringLiteral("vide") }) {
            // Both ways of opening are tried, one answering at once and the other through a task.
            // For a screen that cannot open, the task gives an empty optional.
            QVERIFY(!ouvrirLEcranLie(t.container, accueil, nom, argument));
            QVERIFY(!await(empilerLEcranLie(t.container, accueil, nom, argument)));
        }
        // Four attempts have been made and only the home is on the stack.
        QCOMPARE(nav->depth(), 1);
        auto pending = empilerLEcranLie(t.container, accueil, QStringLiteral("detail"), argument);
        harness.settle();
        QCOMPARE(nav->depth(), 2);
        QVERIFY(harness.find(QStringLiteral("detail-lie"))->isVisible());
        nav->pop(7);
        harness.settle();
        // The optional tells a screen that opened and returned a value, here 7, from one that did
        // not open.
        QCOMPARE(await(std::move(pending)), std::optional<QVariant>(7));
    }

    void dialogAnswerReachesTheAwaitingScreen()
    {
        FakeClock clock;
        ScreenHarness harness(QSize(1280, 720), clock);
        auto* screen = new AskingScreen(clock);
        harness.show(screen);
        auto asking = screen->ask();
        harness.settle();
        // A dialog leaves the screen under it visible, unlike a pushed route, but the screen no
        // longer counts as looked at until the dialog closes.
        QVERIFY(!Navigator::estRegarde(screen));
        QVERIFY(screen->isVisible());
        QVERIFY(harness.click(QStringLiteral("dialog-ok")));
        // The label is written after the dialog has answered, so the coroutine must finish before
        // the text is read.
        await(std::move(asking));
        QCOMPARE(screen->answer(), QStringLiteral("oui"));
        QVERIFY(Navigator::estRegarde(screen));
    }

    void lateResultOfAPoppedRouteIsDropped()
    {
        FakeClock clock;
        ScreenHarness harness(QSize(1280, 720), clock);
        harness.show(screenNamed(QStringLiteral("accueil")));
        auto* screen = new AskingScreen(clock);
        harness.navigator()->push(screen);
        harness.settle();
        int dropped = 0;
        // Runs as far as the sleep and then waits on the fake clock, which stands still until it
        // is advanced.
        auto waiting = screen->waitThenWrite(&dropped);
        harness.navigator()->pop();
        // The screen has to be destroyed before the clock moves, or the coroutine would wake to a
        // living screen and write its text.
        harness.settle();
        clock.advance(5000);
        await(std::move(waiting));
        QCOMPARE(dropped, 1);
    }

    void dialogOverAPoppedRouteIsClosedWithIt()
    {
        FakeClock clock;
        ScreenHarness harness(QSize(1280, 720), clock);
        harness.show(screenNamed(QStringLiteral("accueil")), QStringLiteral("accueil-boutique"));
        auto* screen = new AskingScreen(clock);
        harness.navigator()->push(screen);
        // The dialog is on the stack as soon as ask() reaches its first wait, so the next line has
        // both the dialog and its screen to remove.
        auto asking = screen->ask();
        harness.navigator()->popUntil(QStringLiteral("accueil-boutique"));
        harness.settle();
        // The dialog's caller is released although its screen is gone. If the task were left
        // pending, this await would not end.
        await(std::move(asking));
        QCOMPARE(harness.navigator()->depth(), 1);
        QCOMPARE(harness.navigator()->nameAt(0), QStringLiteral("accueil-boutique"));
        QVERIFY(!harness.find(QStringLiteral("dialog-ok")));
    }

    void popUntil_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("depthAfter");
        // The target is at index 1 of four routes, so ventes and stock go and 2 remain.
        QTest::newRow("named route kept")
            << QStringList { "login", "accueil-boutique", "ventes", "stock" } << "accueil-boutique" << 2;
        // Without a match the first route is kept all the same, so the stack does not become
        // empty.
        QTest::newRow("no such route: first kept")
            << QStringList { "login", "ventes", "stock" } << "accueil-boutique" << 1;
        QTest::newRow("already on top") << QStringList { "login", "accueil-boutique" } << "accueil-boutique" << 2;
    }
    void popUntil()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, target);
        QFETCH(int, depthAfter);
        ScreenHarness harness;
        Navigator* nav = harness.navigator();
        // The tasks stand at the same index as their names, so results[i] belongs to the route
        // names[i].
        std::vector<QCoro::Task<QVariant>> results;
        for (const QString& name : names)
            results.push_back(nav->push(screenNamed(name), name));
        nav->popUntil(target);
        harness.settle();
        QCOMPARE(nav->depth(), depthAfter);
        QVERIFY(nav->top()->isVisible());
        // Routes from depthAfter on were removed. With 4 names and a depth of 2, tasks 2 and 3
        // must end with an invalid value; when the target is already on top, the loop has nothing
        // to check.
        for (int i = depthAfter; i < names.size(); ++i)
            QVERIFY(!await(std::move(results[i])).isValid());
    }

    void replaceEndsTheOldRouteWithNoResult()
    {
        ScreenHarness harness;
        Navigator* nav = harness.navigator();
        harness.show(screenNamed(QStringLiteral("accueil")), QStringLiteral("accueil-boutique"));
        auto ventes = nav->push(screenNamed(QStringLiteral("ventes")), QStringLiteral("ventes"));
        // The new route takes the place of ventes, so the depth stays 2, and the caller of ventes
        // is released with no value.
        auto stock = nav->replace(screenNamed(QStringLiteral("stock")), QStringLiteral("stock"));
        harness.settle();
        QVERIFY(!await(std::move(ventes)).isValid());
        QCOMPARE(nav->depth(), 2);
        QCOMPARE(nav->nameAt(1), QStringLiteral("stock"));
        QVERIFY(harness.find(QStringLiteral("stock"))->isVisible());
        nav->replaceAll(screenNamed(QStringLiteral("login")), QStringLiteral("login"));
        harness.settle();
        QVERIFY(!await(std::move(stock)).isValid());
        QCOMPARE(nav->depth(), 1);
        // A single route is left, and the first one cannot be popped.
        QVERIFY(!nav->canPop());
    }

    void escapeClosesTheTopOverlayThenTheRoute()
    {
        ScreenHarness harness;
        Navigator* nav = harness.navigator();
        harness.show(screenNamed(QStringLiteral("accueil")));
        // The keys below are meant for the active window, so the test waits until this one is.
        QVERIFY(QTest::qWaitForWindowActive(harness.window()));
        nav->push(screenNamed(QStringLiteral("detail")));
        // The second argument makes the dialog refuse Escape. It counts in the depth: accueil,
        // detail and dialog make 3.
        auto locked = nav->showDialog(dialogAnswering(1), false);
        harness.settle();
        QTest::keyClick(harness.window(), Qt::Key_Escape);
        QCOMPARE(nav->depth(), 3); // not dismissible
        // Only dismissal by the user is refused; the code can still close the dialog. The 7 comes
        // from this pop, not from the dialog's button, which would give 1.
        nav->pop(7);
        QCOMPARE(await(std::move(locked)).toInt(), 7);
        auto open = nav->showBottomSheet(dialogAnswering(1));
        harness.settle();
        QTest::keyClick(harness.window(), Qt::Key_Escape);
        // Dismissing the sheet ends its task with no value and leaves detail in place for the next
        // Escape.
        QVERIFY(!await(std::move(open)).isValid());
        QTest::keyClick(harness.window(), Qt::Key_Escape);
        QCOMPARE(nav->depth(), 1);
        QTest::keyClick(harness.window(), Qt::Key_Escape);
        QCOMPARE(nav->depth(), 1); // the first route stays
    }

    // Escape typed in an open list (a drop-down's, a menu's) closes the list and nothing under it; the next one
    // is the back action. Keys come through the window system, to the window that has the keyboard: the list's.
    void escapeInAnOpenListClosesOnlyTheList_data()
    {
        // Chooses which of the two lists is opened; the form holds both in either case.
        QTest::addColumn<bool>("menu");
        QTest::newRow("drop-down") << false;
        QTest::newRow("menu") << true;
    }
    void escapeInAnOpenListClosesOnlyTheList()
    {
        QFETCH(bool, menu);
        ScreenHarness harness;
        Navigator* nav = harness.navigator();
        harness.show(screenNamed(QStringLiteral("accueil")));
        QVERIFY(QTest::qWaitForWindowActive(harness.window()));
        QWidget* form = screenNamed(QStringLiteral("formulaire"));
        auto* combo = new QComboBox(form);
        combo->addItems({ QStringLiteral("Espèces"), QStringLiteral("Mobile Money") });
        // The layout is the one screenNamed() gave the form, so the new widgets come under its
        // title.
        form->layout()->addWidget(combo);
        auto* button = new QPushButton(QStringLiteral("Plus"), form);
        form->layout()->addWidget(button);
        auto* entries = new QMenu(button);
        entries->addAction(QStringLiteral("Renommer"));
        nav->push(form);
        harness.settle();
        if (menu)
            entries->popup(button->mapToGlobal(QPoint(0, button->height())));
        else
            combo->showPopup();
        QTRY_VERIFY(QApplication::activePopupWidget());
        QWidget* list = QApplication::activePopupWidget();
        // Sent to the popup's native window handle, so the key takes the path of a real key press
        // and is not handed directly to a widget.
        QTest::keyClick(list->windowHandle(), Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        harness.settle();
        // Accueil and the form: the key was used up by the list and did not go on to the
        // navigator.
        QCOMPARE(nav->depth(), 2);
        QCOMPARE(nav->top(), form);
        // The offscreen platform leaves the closed list the active window: the window takes the keys back.
        harness.window()->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), harness.window());
        // The same key with no list open now reaches the navigator, which pops the form.
        QTest::keyClick(harness.window()->windowHandle(), Qt::Key_Escape);
        harness.settle();
        QCOMPARE(nav->depth(), 1);
    }

    void tapOutsideADismissibleDialogClosesItWithNothing()
    {
        ScreenHarness harness;
        Navigator* nav = harness.navigator();
        harness.show(screenNamed(QStringLiteral("accueil")));
        auto dialog = nav->showDialog(dialogAnswering(1));
        harness.settle();
        QWidget* barrier = harness.find(QStringLiteral("dialog-barrier"));
        QVERIFY(barrier && barrier->isVisible());
        QVERIFY(harness.find(QStringLiteral("dialog"))->width() <= 560);
        // A point in the corner of the barrier, away from the dialog, so the click does not land
        // on the dialog.
        QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!await(std::move(dialog)).isValid());
        QCOMPARE(nav->depth(), 1);
    }

    void snackBarsShowOneAtATimeForTheirDuration()
    {
        FakeClock clock;
        ScreenHarness harness(QSize(1280, 720), clock);
        Navigator* nav = harness.navigator();
        harness.show(screenNamed(QStringLiteral("accueil")));
        int undone = 0;
        // In order: the message, the label of the action, what it runs, and the duration in
        // milliseconds.
        nav->showSnackBar({ QStringLiteral("Ligne retirée"), QStringLiteral("Annuler"), [&] { ++undone; }, 6000 });
        // Has to wait its turn, because the first one is still showing.
        nav->showSnackBar({ QStringLiteral("Enregistré"), {}, {}, 4000 });
        harness.settle();
        QCOMPARE(nav->snackBars()->currentMessage(), QStringLiteral("Ligne retirée"));
        QVERIFY(harness.shows(QStringLiteral("Ligne retirée")));
        // One millisecond before the end of the first one's 6000, so it must still be there.
        clock.advance(5999);
        QCOMPARE(nav->snackBars()->currentMessage(), QStringLiteral("Ligne retirée"));
        QVERIFY(harness.click(QStringLiteral("snack-bar-action")));
        QCOMPARE(undone, 1);
        // The action also ends its snack bar early, and the next one takes its place without the
        // clock moving.
        QCOMPARE(nav->snackBars()->currentMessage(), QStringLiteral("Enregistré"));
        // The second message has no action, so the button left by the first must be hidden.
        QVERIFY(!harness.find(QStringLiteral("snack-bar-action"))->isVisible());
        // The duration runs from when the message is shown, not from when it was queued. Queued at
        // 0 and shown at 5999, it lasts until 9999; counted from the queueing it would have been
        // over at 4000.
        clock.advance(4000);
        QVERIFY(nav->snackBars()->currentMessage().isEmpty());
        QVERIFY(!harness.find(QStringLiteral("snack-bar"))->isVisible());
    }

    // Behind a dialog one even layer dims the whole window: the app bar, a card, an empty area of the screen and
    // the margins beside the screens each show their own colour dimmed once by the scrim; a question over the
    // dialog dims nothing a second time.
    void theDimmingBehindADialogIsOneEvenLayer_data()
    {
        // The number of dialogs stacked before the second picture is taken; the expected colours
        // are the same for 1 and 2.
        QTest::addColumn<int>("depth");
        QTest::newRow("a dialog") << 1;
        QTest::newRow("a question over a dialog") << 2;
    }
    void theDimmingBehindADialogIsOneEvenLayer()
    {
        QFETCH(int, depth);
        TestContainer t;
        // Wider than the screens are laid out, so that a margin exists beside them; the check on
        // the margin below depends on it.
        ScreenHarness harness(QSize(1600, 720), t.clock);
        auto* screen = new QWidget;
        auto* layout = new QVBoxLayout(screen);
        // Without margins the app bar touches the top edge, so a point 20 pixels down falls on it.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new AppBar(QStringLiteral("Fiche")));
        auto* card = new Carte;
        card->setObjectName(QStringLiteral("carte"));
        card->setFixedSize(300, 200);
        layout->addWidget(card, 0, Qt::AlignLeft);
        layout->addStretch();
        harness.show(screen);
        harness.settle();
        QWidget* window = harness.window();
        // The points are converted to window coordinates, because the pictures are taken of the
        // whole window. All four must stay clear of the dialogs, or they would show a dialog and
        // not the dimming.
        const QPoint bar = window->mapFromGlobal(screen->mapToGlobal(QPoint(screen->width() - 40, 20)));
        const QPoint inCard = window->mapFromGlobal(card->mapToGlobal(QPoint(150, 100)));
        const QPoint empty = window->mapFromGlobal(screen->mapToGlobal(QPoint(screen->width() - 40, 650)));
        const QPoint margin(5, 650);
        QVERIFY2(screen->mapTo(window, QPoint()).x() > margin.x(), "the window is wider than the screens");
        // Taken before any dialog is shown: these are the colours the dimmed ones are worked out
        // from.
        const QImage before = window->grab().toImage();

        for (int i = 0; i < depth; ++i)
            (void)harness.navigator()->showDialog(dialogAnswering(i + 1));
        harness.settle();
        const QImage after = window->grab().toImage();
        const QColor scrim = Navigator::scrim();
        const double alpha = scrim.alphaF();
        for (const QPoint& at : { bar, inCard, empty, margin }) {
            const QColor was = before.pixelColor(at);
            const QColor is = after.pixelColor(at);
            // The usual blend of one layer over a colour. With an alpha of 0.5 and a black scrim,
            // 200 becomes 100 when dimmed once and 50 when dimmed twice, so a second layer shows
            // at once. The tolerance of 2 absorbs rounding.
            const auto once = [&](int base, int over) { return base * (1 - alpha) + over * alpha; };
            const QString where
                = QStringLiteral("(%1, %2): %3 then %4").arg(at.x()).arg(at.y()).arg(was.name(), is.name());
            QVERIFY2(std::abs(is.red() - once(was.red(), scrim.red())) <= 2, qPrintable(where));
            QVERIFY2(std::abs(is.green() - once(was.green(), scrim.green())) <= 2, qPrintable(where));
            QVERIFY2(std::abs(is.blue() - once(was.blue(), scrim.blue())) <= 2, qPrintable(where));
        }
    }

    // A question over a dialog stands above it: the dialog under it is dimmed as the window is, the question
    // keeps its white inside an edge, and a shadow darkens the dialog just beside it. Once answered, the dialog
    // is as it was.
    void aQuestionOverADialogStandsAboveIt()
    {
        TestContainer t;
        ScreenHarness harness(QSize(1280, 720), t.clock);
        harness.show(screenNamed(QStringLiteral("Fiche")));
        auto* dialog = new QWidget;
        // Larger than the question on both sides, so that part of the dialog stays in view around
        // it. If both are centred alike, (480 - 160) / 2 = 160 pixels of it remain below the
        // question.
        dialog->setFixedSize(520, 480);
        (void)harness.navigator()->showDialog(dialog);
        harness.settle();
        QWidget* window = harness.window();
        const QImage alone = window->grab().toImage();
        // Near the corner of the dialog, where the question will not cover it: (520 - 300) / 2 =
        // 110 pixels are left on each side, and this point is 40 in.
        const QPoint inDialog = dialog->mapTo(window, QPoint(40, 40));
        QCOMPARE(alone.pixelColor(inDialog).name(), AppColors::surface.name());

        QWidget* question = dialogAnswering(1);
        question->setFixedSize(300, 160);
        (void)harness.navigator()->showDialog(question);
        harness.settle();
        const QImage asked = window->grab().toImage();
        const QColor scrim = Navigator::scrim();
        // The colour expected after one layer of the scrim, worked out channel by channel.
        const auto dimmed = [&scrim](const QColor& was) {
            const double a = scrim.alphaF();
            return QColor(qRound(was.red() * (1 - a) + scrim.red() * a),
                qRound(was.green() * (1 - a) + scrim.green() * a), qRound(was.blue() * (1 - a) + scrim.blue() * a));
        };
        // Allows 2 levels of difference per channel, as blending rounds its results.
        const auto near = [](const QColor& a, const QColor& b) {
            return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2
                && std::abs(a.blue() - b.blue()) <= 2;
        };
        QVERIFY2(near(asked.pixelColor(inDialog), dimmed(AppColors::surface)),
            qPrintable(asked.pixelColor(inDialog).name()));
        const QRect box(question->mapTo(window, QPoint()), question->size());
        // Five pixels below the top, past the edge line and on the question's own surface, which
        // must not be dimmed.
        QCOMPARE(asked.pixelColor(box.center().x(), box.top() + 5).name(), AppColors::surface.name());
        const int x = box.center().x();
        // Its edge, then its shadow on the dialog under it, fading away from it.
        QVERIFY(qGray(asked.pixel(x, box.bottom())) < qGray(AppColors::surface.rgb()) - 8);
        // QRect::bottom() is the last row inside the question, so 3 more is already on the dialog,
        // in the shadow.
        const int nearShadow = qGray(asked.pixel(x, box.bottom() + 3));
        const int farAway = qGray(asked.pixel(x, box.bottom() + 30));
        QVERIFY2(nearShadow < farAway - 8, qPrintable(QStringLiteral("%1, %2").arg(nearShadow).arg(farAway)));
        // Thirty pixels down the shadow has faded out and only the scrim's dimming is left.
        QVERIFY(near(asked.pixelColor(x, box.bottom() + 30), dimmed(AppColors::surface)));

        QVERIFY(harness.click(QStringLiteral("dialog-ok")));
        harness.settle();
        // With the question gone, both its dimming and its shadow must have left the dialog.
        QCOMPARE(window->grab().toImage().pixelColor(inDialog).name(), AppColors::surface.name());
    }

    // A form that scrolls inside a white dialog is drawn on the dialog's own white, with no panel of the window's
    // colour around its fields.
    void aScrollingFormInADialogHasTheDialogsBackground()
    {
        TestContainer t;
        ScreenHarness harness(QSize(1280, 720), t.clock);
        harness.show(new QLabel(QStringLiteral("Stock")));
        auto* dialog = new AppDialog(QStringLiteral("Entrée de stock"));
        auto* form = new QWidget;
        auto* fields = new QVBoxLayout(form);
        // The gap of 24 pixels leaves bare form between the two fields, and the sample below is
        // taken 12 pixels into it.
        fields->setSpacing(24);
        fields->addWidget(new QLineEdit);
        fields->addWidget(new QLineEdit);
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        // QScrollArea turns on the automatic background fill of the widget it is given, so the
        // form would paint the palette's window colour unless the dialog sees to it.
        scroll->setWidget(form);
        dialog->content()->addWidget(scroll);
        (void)harness.navigator()->showDialog(dialog);
        harness.settle();
        QWidget* window = harness.window();
        const QImage drawn = window->grab().toImage();
        // Half way across and 10 pixels from the top, where the dialog's own background shows; the
        // form is compared with this and not with a fixed colour.
        const QPoint dialogOwn = dialog->mapTo(window, QPoint(dialog->width() / 2, 10));
        const QWidget* first = fields->itemAt(0)->widget();
        const QPoint betweenFields = form->mapTo(window, QPoint(first->x() + 20, first->geometry().bottom() + 12));
        QCOMPARE(drawn.pixelColor(betweenFields).name(), drawn.pixelColor(dialogOwn).name());
    }

    void destroyedNavigatorReleasesItsCallers()
    {
        // Made without a parent or a harness, so that the test alone decides when it is destroyed.
        auto* nav = new Navigator;
        nav->push(screenNamed(QStringLiteral("accueil")));
        QPointer<QWidget> detail = screenNamed(QStringLiteral("detail"));
        auto pending = nav->push(detail);
        delete nav;
        // The navigator owns the screens pushed on it and destroys them with itself.
        QVERIFY(detail.isNull());
        // The task outlives the navigator and must still end, with no value, or a caller waiting
        // on it would stay suspended.
        QVERIFY(!await(std::move(pending)).isValid());
    }
};

QUARNET_TEST(TestNavigator)

} // namespace tst_navigator

#include "tst_navigator.moc"
