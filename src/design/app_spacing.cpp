#include "design/app_spacing.h"

QMargins listPaddingUnderFab(const QWidget* screen, bool sousUneBarre)
{
    // A desktop window has no bottom safe-area inset to add, under a bar or not.
    Q_UNUSED(screen);
    Q_UNUSED(sousUneBarre);
    constexpr int fabSize = 56;
    constexpr int fabMargin = 16;
    constexpr int gap = 16;
    return QMargins(0, 0, 0, fabSize + fabMargin + gap);
}
