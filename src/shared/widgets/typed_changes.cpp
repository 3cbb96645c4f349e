/*
 * Keeps track of the user's edits in a dynamic property set on the widgets themselves. install()
 * puts one event filter on the application, which connects each input as it is polished. An edit
 * then reaches mark(), which flags the input and its ancestors, so held() and typedIn() need only
 * read the flag of the widget they are given. forget() clears it from a screen downwards.
 */
#include "shared/widgets/typed_changes.h"

#include "shared/widgets/colonne_de_formulaire.h"
#include "shared/widgets/form.h"
#include "shared/widgets/form_action_bar.h"
#include "shared/widgets/form_field.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QTextEdit>
#include <QToolButton>

namespace {

const char* const typedProperty = "typedChanges";
const char* const savedAtOnceProperty = "savedAtOnce";

void markTyped(QWidget* input)
{
    TypedChanges::mark(input);
}

// Connects the signals that only the user's edits raise; a signal that a loaded value raises too counts only
// while the widget has the keyboard.
void listen(QWidget* widget)
{
    // The widget is also the context of the connections, so they end with it and the captured
    // pointer is not used afterwards.
    const auto typed = [widget] { markTyped(widget); };
    const auto typedWhileFocused = [widget] {
        if (widget->hasFocus())
            markTyped(widget);
    };
    // The first matching class wins. Scroll bars are sliders and tool buttons are buttons for Qt,
    // but neither counts as a form input here, so both are left out.
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        QObject::connect(edit, &QLineEdit::textEdited, edit, typed);
    else if (auto* text = qobject_cast<QTextEdit*>(widget))
        QObject::connect(text, &QTextEdit::textChanged, text, typedWhileFocused);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget))
        QObject::connect(plain, &QPlainTextEdit::textChanged, plain, typedWhileFocused);
    else if (auto* combo = qobject_cast<QComboBox*>(widget))
        QObject::connect(combo, &QComboBox::activated, combo, typed);
    else if (auto* spin = qobject_cast<QSpinBox*>(widget))
        QObject::connect(spin, &QSpinBox::valueChanged, spin, typedWhileFocused);
    else if (auto* decimal = qobject_cast<QDoubleSpinBox*>(widget))
        QObject::connect(decimal, &QDoubleSpinBox::valueChanged, decimal, typedWhileFocused);
    else if (auto* date = qobject_cast<QDateTimeEdit*>(widget))
        QObject::connect(date, &QDateTimeEdit::dateTimeChanged, date, typedWhileFocused);
    else if (auto* slider = qobject_cast<QAbstractSlider*>(widget); slider && !qobject_cast<QScrollBar*>(widget))
        QObject::connect(slider, &QAbstractSlider::actionTriggered, slider, typed);
    else if (auto* button = qobject_cast<QAbstractButton*>(widget); button && !qobject_cast<QToolButton*>(widget))
        QObject::connect(button, &QAbstractButton::clicked, button, [button] {
            // A plain button acts; only a box, a radio or a chip holds a value.
            if (button->isCheckable())
                markTyped(button);
        });
}

// Every widget is polished once, before it first shows: the moment to listen to it.
class InputListener : public QObject
{
public:
    // Returns false so that the event still reaches its widget: the filter only watches.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish && watched->isWidgetType())
            listen(static_cast<QWidget*>(watched));
        return false;
    }
};

// findChild() searches the descendants at any depth, not the screen itself; one of the four kinds
// is enough.
bool holdsForm(const QWidget* screen)
{
    return screen->findChild<Form*>() || screen->findChild<FormField*>() || screen->findChild<FormActionBar*>()
        || screen->findChild<ColonneDeFormulaire*>();
}

} // namespace

namespace TypedChanges {

void mark(QWidget* input)
{
    // The exemption is read at the time of the edit, so savedAtOnce() must come before the first
    // one; it does not undo a flag already set.
    if (!input || input->property(savedAtOnceProperty).toBool())
        return;
    // The widget and every widget around it, so that whichever holds it as a screen knows.
    for (QWidget* w = input; w; w = w->parentWidget())
        w->setProperty(typedProperty, true);
}

void savedAtOnce(QWidget* input)
{
    input->setProperty(savedAtOnceProperty, true);
}

void install()
{
    static InputListener* listener = nullptr;
    // A second call does nothing. A call made before the application object exists leaves
    // `listener` null, so a later one can still install it.
    if (listener || !qApp)
        return;
    listener = new InputListener;
    listener->setParent(qApp);
    qApp->installEventFilter(listener);
}

bool held(const QWidget* screen)
{
    return typedIn(screen) && holdsForm(screen);
}

bool typedIn(const QWidget* widget)
{
    // A property that was not set reads as an invalid QVariant, which gives false.
    return widget && widget->property(typedProperty).toBool();
}

void forget(QWidget* screen)
{
    if (!screen)
        return;
    // An invalid QVariant removes a dynamic property. The widgets around the screen keep their
    // flag.
    screen->setProperty(typedProperty, QVariant());
    for (QWidget* child : screen->findChildren<QWidget*>())
        child->setProperty(typedProperty, QVariant());
}

} // namespace TypedChanges
