#pragma once

#include <QtGlobal>

// Which of a run of requests of one kind (a search typed, a filter, a list read again) is the latest: its answer
// is applied only when no later request was made meanwhile, so that an answer arriving late never overwrites a
// newer one. Used on one thread.
class LatestRequest
{
public:
    // A new request: every earlier one is outdated from now on. Its number, to check when its answer comes.
    quint64 begin() { return ++m_latest; }
    // No later request was made, nor was the run set aside, since this one began.
    bool isLatest(quint64 request) const { return request == m_latest; }
    // The latest request's number: a reader that begins none checks with it that none began meanwhile.
    quint64 current() const { return m_latest; }
    // Outdates every request under way (the screen cleared, the session ended) without starting one.
    void outdateAll() { ++m_latest; }

private:
    quint64 m_latest = 0;
};
