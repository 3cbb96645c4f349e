#pragma once

class QVBoxLayout;
class QWidget;

// The column a screen stands in: edge to edge, nothing between its parts (its bar, its body, the main
// menu's bar).
QVBoxLayout* colonneDEcran(QWidget* ecran);

// The column, without margin, that takes the room the screen's column leaves: where its body is drawn.
QVBoxLayout* colonneDuCorps(QVBoxLayout* colonneDEcran);

// The same in a widget of its own (the column's parent widget), for a screen that shows or hides its body whole.
QVBoxLayout* corpsDEcran(QVBoxLayout* colonneDEcran);
