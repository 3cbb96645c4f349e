/*
 * Drags a list's scroll thumb and measures two costs: the longest time one mouse event holds the
 * screen, and the memory left resident afterwards. Each drag is followed by a check that the right
 * rows are drawn, so a fast but blank list fails. Costs accumulates maxima over repeated calls,
 * and judge sets them against their budgets.
 */
#include "list_drag.h"

#include "budget.h"

#include "event_loop_waits.h"
#include "process_memory.h"
#include "shared/widgets/liste_en_colonnes.h"
#include "thumb_drag.h"

#include <QElapsedTimer>
#include <QScrollBar>
#include <algorithm>

namespace thumb {

double drag(ListeEnColonnes* list, double fraction, QWidget* window, int moves)
{
    double longest = 0;
    dragThumb(list->verticalScrollBar(), fraction, moves, [&](const std::function<void()>& event) {
        QElapsedTimer clock;
        clock.start();
        event();
        drawNow(window);
        longest = std::max(longest, double(clock.nsecsElapsed()) / 1e6);
    });
    return longest;
}

bool showsRows(const ListeEnColonnes* list, double from, double to)
{
    const int columns = std::max(1, list->columnCount());
    // Rounded up so a partly filled last row counts: 10 items in 3 columns make (10 + 2) / 3 = 4
    // rows.
    const int rows = (list->itemCount() + columns - 1) / columns;
    const QRect view = list->viewport()->rect();
    const int first = std::clamp(int((rows - 1) * from), 0, rows - 1);
    const int last = std::clamp(int((rows - 1) * to), 0, rows - 1);
    for (int row = first; row <= last; ++row) {
        for (const QWidget* item : list->rowItems(row)) {
            // Item coordinates are moved into the viewport's before comparing; one partly visible
            // item is enough.
            if (item && item->isVisible()
                && view.intersects(QRect(item->mapTo(list->viewport(), QPoint(0, 0)), item->size())))
                return true;
        }
    }
    return false;
}

double residentAfterDeletions()
{
    // Turning the loop can leave deleteLater() objects pending, so their deletion is forced
    // between two waits, before memory is read.
    runFor(100);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    runFor(100);
    return statusMegabytes("VmRSS:");
}

QString dragToTheEndThenTheMiddle(ListeEnColonnes* list, QWidget* window, Costs& costs)
{
    const double before = residentAfterDeletions();
    costs.longestMs = std::max(costs.longestMs, drag(list, 1, window));
    if (!showsRows(list, 1, 1))
        return QStringLiteral("the thumb dragged to the end does not show the last rows");
    costs.longestMs = std::max(costs.longestMs, drag(list, 0.5, window));
    if (!showsRows(list, 0.4, 0.6))
        return QStringLiteral("the thumb dragged to the middle does not show the middle of the list");
    costs.growthMb = std::max(costs.growthMb, residentAfterDeletions() - before);
    return {};
}

void judge(benchmark::State& state, const Costs& costs)
{
    budget::atMost(state, "thumb_drag_blocked_max_ms", costs.longestMs, 50);
    budget::atMost(state, "resident_growth_mb", costs.growthMb, 20);
}

} // namespace thumb
