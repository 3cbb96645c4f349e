#pragma once

class QScrollArea;
class QWidget;

// `contenu` in a frameless area that scrolls when it is taller than the screen, at the area's width.
QScrollArea* zoneDefilante(QWidget* contenu);
