#pragma once

#include "features/catalog/domain/custom_unit.h"

#include <QList>
#include <optional>

// The process-wide registry of the organisation's custom units, empty at start. Each registration
// replaces it whole (a later unit with the same identifier wins); the unit rules read it.
void registerCustomUnits(const QList<CustomUnit>& units);
std::optional<CustomUnit> lookupCustomUnit(const QString& code);
