#pragma once

class QWidget;

// What the user typed, chose or ticked in a form since its screen opened: every input widget reports its own
// edits (only the user's, never a value the screen loads into it), so a screen holds typed changes without
// keeping a flag of its own. Screens that stay open after saving start again from what they saved.
namespace TypedChanges {

// Starts listening to the input widgets of the application; done once, by the first navigator.
void install();
// An edit the user made in an input of the screen's own making (a stepper's "+1").
void mark(QWidget* input);
// An input whose every change is stored at once (a setting switched on): its edits leave nothing to lose.
void savedAtOnce(QWidget* input);
// True when `screen` holds a form and the user changed one of its inputs.
bool held(const QWidget* screen);
// True when the user changed an input of `widget`, whatever builds it (a dialog of plain fields).
bool typedIn(const QWidget* widget);
// What is on `screen` now counts as saved.
void forget(QWidget* screen);

} // namespace TypedChanges
