#pragma once

#include "core/validation/nombre_saisi.h"

#include <QString>
#include <optional>

// An amount typed on the expense forms: every comma read as a point; only a finite number above zero.
std::optional<double> lireMontantDeDepense(const QString& texte);

// An amount typed on the recurring-expense form: trimmed, commas read as points, spaces removed; only a
// finite number above zero.
std::optional<double> lireMontantRecurrent(const QString& texte);
