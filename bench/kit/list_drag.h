#pragma once

#include <QString>

class ListeEnColonnes;
namespace benchmark {
class State;
}
class QWidget;

namespace thumb {

// The mouse pressed on the thumb of `list`'s vertical scroll bar, moved in `moves` steps as a hand moves it to
// `fraction` of the bar's course (1: the end, 0.5: the middle), and released. Each event is timed on the real
// clock from its sending to `window` drawn again; answers the longest, in milliseconds.
double drag(ListeEnColonnes* list, double fraction, QWidget* window, int moves = 16);

// Whether the list draws, inside its view, an item of one of its rows from `from` to `to` (fractions of its
// rows: 1 is its last row).
bool showsRows(const ListeEnColonnes* list, double from, double to);

// The memory resident in the process, in megabytes, once what the list let go of is deleted.
double residentAfterDeletions();

// What the thumb dragged to the end, then to the middle, cost at the most: its longest event to the window
// drawn, and the memory resident after the drags above what it was before.
struct Costs
{
    double longestMs = 0;
    double growthMb = 0;
};

// The thumb of `list` dragged to the end, then to the middle, each place checked (the last rows drawn, then the
// middle ones); `costs` holds the most each cost so far. What was wrong, or an empty text.
QString dragToTheEndThenTheMiddle(ListeEnColonnes* list, QWidget* window, Costs& costs);

// The drags' budgets: no event held longer than 50 ms, and at most 20 MB left resident.
void judge(benchmark::State& state, const Costs& costs);

} // namespace thumb
