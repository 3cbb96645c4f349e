#pragma once

#include <functional>

class QScrollBar;

// The mouse pressed on `bar`'s thumb, moved in `moves` steps as a hand moves it to `fraction` of the bar's course
// (1: the end, where the hand goes a little past it; 0.5: the middle), and released. Each of those events is sent
// through `send` (by default, at once): a benchmark times it, a test lets the list settle after it.
void dragThumb(QScrollBar* bar, double fraction, int moves = 16,
    const std::function<void(const std::function<void()>& event)>& send = {});
