#pragma once

#include <QDateTime>

// A value read through the snapshot cache: when its data dates from, and whether it came from the cache.
template <typename T> struct CachedResult
{
    T data;
    QDateTime syncedAt; // now for a fresh server answer, the snapshot's time for a cached one
    bool fromCache = false;
};
