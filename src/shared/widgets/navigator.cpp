#include "shared/widgets/navigator.h"

#include "design/app_theme.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/question_avant_de_quitter.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/snack_bar_host.h"
#include "shared/widgets/typed_changes.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>
#include <coroutine>

struct Navigator::Outcome
{
    bool done = false;
    QVariant value;
    std::coroutine_handle<> waiter;

    void complete(const QVariant& result)
    {
        if (done)
            return;
        done = true;
        value = result;
        if (auto handle = std::exchange(waiter, {}))
            handle.resume();
    }
};

namespace {

constexpr int dialogMargin = 24;
constexpr int dialogMinWidth = 280;
constexpr int dialogMaxWidth = 560;
constexpr int sheetMaxWidth = 640;
constexpr int sheetHandleArea = 22;
// A dialog's shadow: how far it spreads and how dark each of its rings is.
constexpr int shadowSpread = 10;
constexpr int shadowAlpha = 5;
const char* const bottomBarProperty = "bottomBarOfButtons";

// The scrim over the routes, and the white frame of a dialog or a bottom sheet on it.
class ModalBarrier : public QWidget
{
public:
    ModalBarrier(QWidget* content, bool sheet, bool dismissible, Navigator* navigator)
        : QWidget(navigator), m_navigator(navigator), m_content(content), m_sheet(sheet), m_dismissible(dismissible)
    {
        setObjectName(sheet ? QStringLiteral("bottom-sheet-barrier") : QStringLiteral("dialog-barrier"));
        m_frame = new QWidget(this);
        m_frame->setObjectName(sheet ? QStringLiteral("bottom-sheet") : QStringLiteral("dialog"));
        m_frame->installEventFilter(this);
        auto* layout = new QVBoxLayout(m_frame);
        layout->setContentsMargins(0, sheet ? sheetHandleArea : 0, 0, 0);
        if (sheet) {
            // A sheet takes the height it needs and scrolls when the window is too short.
            m_scroll = new QScrollArea(m_frame);
            m_scroll->setFrameShape(QFrame::NoFrame);
            m_scroll->setWidgetResizable(true);
            m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            m_scroll->setWidget(content);
            layout->addWidget(m_scroll);
        } else {
            layout->addWidget(content);
        }
        content->installEventFilter(this);
    }

    // The frame as drawn, where it stands in the barrier.
    QPainterPath shape() const { return outline(QRectF(m_frame->geometry())); }

    void place()
    {
        if (!m_content)
            return;
        if (m_sheet) {
            const int width = qMin(this->width(), sheetMaxWidth);
            const int needed = sheetHandleArea + preferredHeight(m_content, width) + 2;
            const int height = qMin(needed, this->height() * 9 / 10);
            m_frame->setGeometry((this->width() - width) / 2, this->height() - height, width, height);
        } else {
            const int room = qMax(0, this->width() - 2 * dialogMargin);
            const int width = qMin(room, qBound(dialogMinWidth, m_frame->sizeHint().width(), dialogMaxWidth));
            const int height = qMin(preferredHeight(m_frame, width), qMax(0, this->height() - 2 * dialogMargin));
            m_frame->setGeometry((this->width() - width) / 2, (this->height() - height) / 2, width, height);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest && (watched == m_content || watched == m_frame))
            place();
        if (watched == m_frame && event->type() == QEvent::Paint)
            paintFrame();
        return QWidget::eventFilter(watched, event);
    }

    void resizeEvent(QResizeEvent*) override { place(); }

    void paintEvent(QPaintEvent* event) override
    {
        // Inside the frame, clear of its rounded corners, the frame paints over all of it (a field's caret).
        if (m_frame->geometry().adjusted(24, 24, -24, -24).contains(event->rect()))
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // One dimming whatever the depth: the lowest overlay dims the routes; one over a dialog dims that dialog,
        // so that a question stands above it rather than reading as a hole in it.
        const QList<QWidget*> under = m_navigator->overlaysUnder(this);
        if (under.isEmpty())
            painter.fillRect(rect(), Navigator::scrim());
        for (QWidget* barrier : under)
            painter.fillPath(static_cast<ModalBarrier*>(barrier)->shape(), Navigator::scrim());
        // The frame's shadow, darkest at its edge and a little lower, as a raised card's: rings laid one over the
        // other, the frame covering their middle.
        const QRectF box = QRectF(m_frame->geometry()).translated(0, 2);
        for (int spread = shadowSpread; spread >= 1; --spread)
            painter.fillPath(outline(box.adjusted(-spread, -spread, spread, spread)), QColor(0, 0, 0, shadowAlpha));
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (m_dismissible && !m_frame->geometry().contains(event->position().toPoint()) && m_content)
            m_navigator->closeAsking(m_content);
        event->accept();
    }

private:
    static int preferredHeight(QWidget* widget, int width)
    {
        if (widget->hasHeightForWidth())
            return widget->heightForWidth(width);
        if (widget->layout() && widget->layout()->hasHeightForWidth())
            return widget->layout()->totalHeightForWidth(width);
        return widget->sizeHint().height();
    }

    // The frame's outline around `box`: a sheet rounds its top corners only.
    QPainterPath outline(const QRectF& box) const
    {
        QPainterPath path;
        if (m_sheet)
            path.addRoundedRect(box.adjusted(0, 0, 0, 24), 22, 22);
        else
            path.addRoundedRect(box, 20, 20);
        return path;
    }

    void paintFrame()
    {
        QPainter painter(m_frame);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(m_frame->rect());
        painter.fillPath(outline(box), AppColors::surface);
        // A thin edge: white on white, a question still reads as a card of its own.
        painter.setPen(QPen(AppColors::outlineVariant, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(outline(box.adjusted(0.5, 0.5, -0.5, -0.5)));
        if (m_sheet) {
            // The drag handle.
            painter.setPen(Qt::NoPen);
            painter.setBrush(AppColors::outline);
            painter.drawRoundedRect(QRectF(box.center().x() - 16, 9, 32, 4), 2, 2);
        }
    }

    Navigator* m_navigator;
    QPointer<QWidget> m_content;
    QWidget* m_frame = nullptr;
    QScrollArea* m_scroll = nullptr;
    bool m_sheet;
    bool m_dismissible;
};

} // namespace

Navigator::Navigator(QWidget* parent, Clock& clock) : QWidget(parent), m_clock(clock)
{
    setObjectName(QStringLiteral("navigator"));
    m_snackBars = new SnackBarHost(m_clock, this);
    connect(m_snackBars, &SnackBarHost::changed, this, &Navigator::arrange);
    for (const auto key : { Qt::Key_Escape, Qt::Key_Back }) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] {
            // That key closes the list, and only the list.
            if (std::exchange(m_echapDansUneListe, false) || QApplication::activePopupWidget())
                return;
            maybePop();
        });
    }
    // A list may close itself while the key is offered to it, before the shortcuts are looked up: whether a
    // list was open is noted when the key is first seen.
    qApp->installEventFilter(this);
    TypedChanges::install();
}

bool Navigator::eventFilter(QObject* watched, QEvent* event)
{
    // Seen first by the window that has the keyboard, before any list acts on it.
    if (event->type() == QEvent::ShortcutOverride && watched->isWindowType()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape || key == Qt::Key_Back)
            m_echapDansUneListe = QApplication::activePopupWidget() != nullptr;
    }
    return QWidget::eventFilter(watched, event);
}

Navigator::~Navigator()
{
    // Screens go first, so that callers resumed below find them gone.
    QList<std::shared_ptr<Outcome>> outcomes;
    for (auto& entry : m_entries) {
        outcomes.append(entry.outcome);
        delete entry.frame.data();
    }
    m_entries.clear();
    for (auto& outcome : outcomes)
        outcome->complete({});
}

Navigator* Navigator::of(const QWidget* widget)
{
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* navigator = qobject_cast<Navigator*>(w))
            return navigator;
    }
    return nullptr;
}

QCoro::Task<QVariant> Navigator::resultOf(std::shared_ptr<Outcome> outcome)
{
    struct Awaiter
    {
        Outcome* outcome;
        bool await_ready() const noexcept { return outcome->done; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { outcome->waiter = handle; }
        QVariant await_resume() const { return outcome->value; }
    };
    co_return co_await Awaiter { outcome.get() };
}

QCoro::Task<QVariant> Navigator::add(QWidget* content, QString name, Kind kind, bool dismissible)
{
    Entry entry;
    entry.content = content;
    entry.name = name;
    entry.kind = kind;
    entry.dismissible = dismissible;
    entry.outcome = std::make_shared<Outcome>();
    if (kind != Kind::route)
        entry.focusBefore = window()->focusWidget();
    if (kind == Kind::route) {
        content->setParent(this);
        entry.frame = content;
    } else {
        entry.frame = new ModalBarrier(content, kind == Kind::sheet, dismissible, this);
    }
    m_entries.append(entry);
    arrange();
    entry.frame->show();
    // Keys go to the new entry unless it already put the focus in one of its fields.
    QWidget* focused = window()->focusWidget();
    if (!focused || !(focused == entry.frame || entry.frame->isAncestorOf(focused)))
        content->setFocus(Qt::OtherFocusReason);
    emit stackChanged();
    return resultOf(entry.outcome);
}

QCoro::Task<QVariant> Navigator::push(QWidget* screen, QString name)
{
    return add(screen, name, Kind::route, true);
}

QCoro::Task<QVariant> Navigator::replace(QWidget* screen, QString name)
{
    std::shared_ptr<Outcome> old;
    if (!m_entries.isEmpty()) {
        old = m_entries.last().outcome;
        removeAt(depth() - 1);
    }
    auto result = add(screen, name, Kind::route, true);
    if (old)
        old->complete({});
    return result;
}

QCoro::Task<QVariant> Navigator::replaceAll(QWidget* screen, QString name)
{
    QList<std::shared_ptr<Outcome>> old;
    while (!m_entries.isEmpty()) {
        old.append(m_entries.last().outcome);
        removeAt(depth() - 1);
    }
    hideCurrentSnackBar();
    auto result = add(screen, name, Kind::route, true);
    for (auto& outcome : old)
        outcome->complete({});
    return result;
}

QCoro::Task<QVariant> Navigator::showDialog(QWidget* dialog, bool dismissible)
{
    return add(dialog, {}, Kind::dialog, dismissible);
}

QCoro::Task<QVariant> Navigator::showBottomSheet(QWidget* content, bool dismissible)
{
    return add(content, {}, Kind::sheet, dismissible);
}

void Navigator::removeAt(int index)
{
    Entry entry = m_entries.takeAt(index);
    if (entry.frame) {
        entry.frame->hide();
        entry.frame->deleteLater();
    }
    arrange();
    if (QWidget* before = entry.focusBefore; before && !m_entries.isEmpty() && index == m_entries.size()) {
        QWidget* top = m_entries.last().frame;
        if (top && (before == top || top->isAncestorOf(before)) && before->isVisible())
            before->setFocus(Qt::OtherFocusReason);
    }
    emit stackChanged();
}

void Navigator::pop(const QVariant& result)
{
    if (!canPop())
        return;
    auto outcome = m_entries.last().outcome;
    removeAt(depth() - 1);
    outcome->complete(result);
}

bool Navigator::close(const QWidget* widget, const QVariant& result)
{
    const int index = indexHolding(widget);
    if (index < 0 || (index == 0 && m_entries.size() == 1 && m_entries.first().kind == Kind::route))
        return false;
    auto outcome = m_entries.at(index).outcome;
    removeAt(index);
    outcome->complete(result);
    return true;
}

void Navigator::popUntil(const QString& name)
{
    QList<std::shared_ptr<Outcome>> closed;
    while (m_entries.size() > 1) {
        const Entry& top = m_entries.last();
        if (top.kind == Kind::route && top.name == name)
            break;
        closed.append(top.outcome);
        removeAt(depth() - 1);
    }
    for (auto& outcome : closed)
        outcome->complete({});
}

bool Navigator::maybePop()
{
    if (m_entries.isEmpty())
        return false;
    const Entry& top = m_entries.last();
    if (top.kind != Kind::route && !top.dismissible)
        return false;
    if (!canPop())
        return false;
    if (top.kind == Kind::route && holdsBack(top))
        return true;
    // The key goes back the way the screen's own back arrow does.
    if (top.kind == Kind::route)
        for (AppBar* bar : top.content->findChildren<AppBar*>())
            if (bar->runOwnBackAction())
                return true;
    closeAsking(top.content);
    return true;
}

bool Navigator::retourDepuis(const QWidget* widget)
{
    const int index = indexHolding(widget);
    if (index < 0)
        return maybePop();
    const Entry& entry = m_entries.at(index);
    if (entry.kind == Kind::route && holdsBack(entry))
        return true;
    if (index == 0 && m_entries.size() == 1 && entry.kind == Kind::route)
        return maybePop();
    closeAsking(entry.content);
    return true;
}

bool Navigator::holdsBack(const Entry& entry) const
{
    auto* retenue = dynamic_cast<RetientLeRetour*>(entry.content.data());
    return retenue && retenue->retenirLeRetour();
}

void Navigator::closeAsking(const QWidget* widget)
{
    const int index = indexHolding(widget);
    if (index < 0)
        return;
    QWidget* content = m_entries.at(index).content;
    // A dialog or a sheet is a form whatever builds it: any input typed in it is asked about. A route asks
    // when it holds a form (typing in a list's search leaves nothing to lose).
    const bool typed
        = m_entries.at(index).kind == Kind::route ? TypedChanges::held(content) : TypedChanges::typedIn(content);
    // A screen that holds the back action itself knows its changes better.
    if (!typed || dynamic_cast<RetientLeRetour*>(content)) {
        close(content);
        return;
    }
    // A second back action while the question is open leaves it to the question.
    if (content->property("askingBeforeLeaving").toBool())
        return;
    askThenClose(content);
}

QCoro::Task<> Navigator::askThenClose(QPointer<QWidget> content)
{
    const ScreenGuard guard(content);
    content->setProperty("askingBeforeLeaving", true);
    auto asking = askBeforeLeaving(content);
    const bool leave = co_await guard(asking);
    content->setProperty("askingBeforeLeaving", QVariant());
    if (leave)
        if (Navigator* navigator = of(content))
            navigator->close(content);
}

bool Navigator::showsOverlay() const
{
    return std::any_of(m_entries.cbegin(), m_entries.cend(), [](const Entry& e) { return e.kind != Kind::route; });
}

QList<QWidget*> Navigator::overlaysUnder(const QWidget* barrier) const
{
    QList<QWidget*> under;
    for (const Entry& entry : m_entries) {
        if (entry.frame == barrier)
            break;
        if (entry.kind != Kind::route && entry.frame && entry.frame->isVisible())
            under.append(entry.frame);
    }
    return under;
}

bool Navigator::canPop() const
{
    return m_entries.size() > 1 || (m_entries.size() == 1 && m_entries.first().kind != Kind::route);
}

QWidget* Navigator::top() const
{
    return m_entries.isEmpty() ? nullptr : m_entries.last().content.data();
}

QWidget* Navigator::entryAt(int index) const
{
    return (index >= 0 && index < m_entries.size()) ? m_entries.at(index).content.data() : nullptr;
}

QString Navigator::nameAt(int index) const
{
    return (index >= 0 && index < m_entries.size()) ? m_entries.at(index).name : QString();
}

int Navigator::indexHolding(const QWidget* widget) const
{
    for (int i = static_cast<int>(m_entries.size()) - 1; i >= 0; --i) {
        const QWidget* content = m_entries.at(i).content.data();
        if (content && widget && (content == widget || content->isAncestorOf(widget)))
            return i;
    }
    return -1;
}

bool Navigator::isOnTop(const QWidget* widget) const
{
    return !m_entries.isEmpty() && indexHolding(widget) == depth() - 1;
}

bool Navigator::estRegarde(const QWidget* widget)
{
    if (!widget || !widget->isVisible())
        return false;
    const Navigator* navigator = of(widget);
    return !navigator || navigator->isOnTop(widget);
}

bool Navigator::isUnderItsOverlays(const QWidget* widget)
{
    if (!widget || !widget->isVisible())
        return false;
    const Navigator* navigator = of(widget);
    if (!navigator || navigator->isOnTop(widget))
        return false;
    const int index = navigator->indexHolding(widget);
    return index >= 0 && navigator->m_entries.at(index).kind == Kind::route
        && navigator->entryAt(index) == navigator->topRoute();
}

void Navigator::keepClearOfSnackBars(QWidget* bottomBar)
{
    bottomBar->setProperty(bottomBarProperty, true);
}

QWidget* Navigator::topRoute() const
{
    for (int i = static_cast<int>(m_entries.size()) - 1; i >= 0; --i)
        if (m_entries.at(i).kind == Kind::route)
            return m_entries.at(i).content;
    return nullptr;
}

void Navigator::showSnackBar(const SnackBar& snackBar)
{
    m_snackBars->show(snackBar);
}

void Navigator::hideCurrentSnackBar()
{
    m_snackBars->hideCurrent();
}

void Navigator::resizeEvent(QResizeEvent*)
{
    arrange();
}

void Navigator::arrange()
{
    // Routes under the top route are hidden; overlays leave what is under them in view.
    int firstShown = 0;
    for (int i = static_cast<int>(m_entries.size()) - 1; i >= 0; --i) {
        if (m_entries.at(i).kind == Kind::route) {
            firstShown = i;
            break;
        }
    }
    for (int i = 0; i < m_entries.size(); ++i) {
        QWidget* frame = m_entries.at(i).frame;
        if (!frame)
            continue;
        frame->setGeometry(rect());
        frame->setVisible(i >= firstShown);
        frame->raise();
    }
    if (!m_snackBars->currentMessage().isEmpty()) {
        const int width = qMin(this->width() - 32, 600);
        const int height = m_snackBars->heightForWidth(width) > 0 ? m_snackBars->heightForWidth(width)
                                                                  : m_snackBars->sizeHint().height();
        int bottom = this->height() - 16;
        if (QWidget* route = topRoute())
            for (QWidget* bar : route->findChildren<QWidget*>())
                if (bar->property(bottomBarProperty).toBool() && bar->isVisible())
                    bottom = qMin(bottom, bar->mapTo(this, QPoint(0, 0)).y() - 8);
        m_snackBars->setGeometry((this->width() - width) / 2, bottom - height, width, qMax(48, height));
        m_snackBars->raise();
    }
}

#include "moc_navigator.cpp"
