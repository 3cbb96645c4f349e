#pragma once

#include <QString>
#include <optional>

// An amount typed on the expense, recurring-expense and salary-advance forms: a typed number above zero.
std::optional<double> lireMontantDeDepense(const QString& texte);
