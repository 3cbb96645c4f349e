#pragma once

class QVBoxLayout;
class QWidget;

// Puts `next` in the place of the screen's current body, which goes once the current event is over.
void replaceScreenBody(QVBoxLayout* holder, QWidget*& current, QWidget* next);

// Puts a new empty body in the place of the current one and gives its column: no margin, 8 between blocks.
QVBoxLayout* nouveauCorps(QVBoxLayout* holder, QWidget*& current);
