#pragma once

#include <QStringList>
#include <functional>

// What `field` (a member, a member function or a function) gives for each element of `list`, in order: the ids or
// names a check compares.
template <typename List, typename Field> QStringList valeursDe(const List& list, Field field)
{
    QStringList out;
    for (const auto& element : list)
        out << std::invoke(field, element);
    return out;
}
