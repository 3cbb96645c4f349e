#pragma once

#include <QString>
#include <QStringView>
#include <initializer_list>

// One segment of a request path, percent-encoded: a value taken from data (an id, a code, a name) stays one
// segment of its own path, whatever it holds ("/", "?", "#", "%", spaces, accents). Throws a StateError for
// "." or "..", which a server would read as a move up the path, and for an empty one.
QString apiSegment(QStringView segment);

QString apiPathOf(std::initializer_list<QStringView> segments);

// "/api/" followed by the segments, each encoded by apiSegment. Every request path of the application is
// built from it (a fixed tail may follow: "/products/bulk").
template <typename... Segments> QString apiPath(const Segments&... segments)
{
    // Built here rather than at the call: GCC 12 cannot keep an initializer list inside a coroutine's frame.
    return apiPathOf({ QStringView(segments)... });
}
