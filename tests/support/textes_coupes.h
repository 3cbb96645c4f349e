#pragma once

#include <QStringList>

class QWidget;

// The labels, buttons, chips and drop-downs shown in `racine` that a user cannot read whole: a text wider than the room
// its widget gives it (on one line, or a word of a wrapped text), a wrapped text taller than its widget, or the widget
// cut by a parent that cannot scroll to the rest. One line per fault, naming the widget and its text. A text shortened
// on purpose ("…") is one that fits: the widget was given the shortened text.
QStringList textesCoupes(const QWidget* racine);

// The labels and buttons that a floating button (a button laid over the page, outside any layout) covers in
// `racine`. One line per covered widget.
QStringList couvertsParUnBoutonFlottant(const QWidget* racine);
// The floating buttons shown in `racine`.
QList<QWidget*> boutonsFlottants(const QWidget* racine);
