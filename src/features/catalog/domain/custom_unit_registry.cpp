/*
 * Holds the units in a function-local static hash keyed by id, created on first use. Lookup hands
 * back a copy, so a later registration does not alter a unit already obtained.
 */
#include "features/catalog/domain/custom_unit_registry.h"

#include <QHash>

namespace {

QHash<QString, CustomUnit>& registre()
{
    static QHash<QString, CustomUnit> unites;
    return unites;
}

} // namespace

void registerCustomUnits(const QList<CustomUnit>& units)
{
    QHash<QString, CustomUnit> nouveau;
    for (const CustomUnit& unit : units)
        nouveau.insert(unit.id, unit);
    registre() = std::move(nouveau);
}

std::optional<CustomUnit> lookupCustomUnit(const QString& code)
{
    const auto& unites = registre();
    const auto it = unites.constFind(code);
    if (it == unites.cend())
        return std::nullopt;
    return *it;
}
