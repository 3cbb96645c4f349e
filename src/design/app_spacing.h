#pragma once

#include <QMargins>

class QWidget;

// Bottom space under a scrolling list so its last item scrolls clear of a floating action button
// (56 + 16 + 16), plus the screen's bottom inset unless the list sits under a bar.
QMargins listPaddingUnderFab(const QWidget* screen, bool sousUneBarre = false);
