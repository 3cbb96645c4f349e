/*
 * Keeps the process-wide list of test entries, filled by static initialisers and searched by class
 * name.
 */
#include "test_registry.h"

#include <cstring>

namespace test_registry {
namespace {

QList<Entry>& entries()
{
    // Built on first use, so a registration made during another file's static initialisation finds
    // it ready.
    static QList<Entry> list;
    return list;
}

} // namespace

bool add(const Entry& entry)
{
    entries().append(entry);
    return true;
}

const Entry* find(const char* className)
{
    for (const Entry& e : entries()) {
        if (std::strcmp(e.className, className) == 0)
            return &e;
    }
    return nullptr;
}

QList<const Entry*> all()
{
    QList<const Entry*> out;
    for (const Entry& e : entries())
        out.append(&e);
    return out;
}

} // namespace test_registry
