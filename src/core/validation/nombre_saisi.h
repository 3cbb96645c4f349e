#pragma once

#include <QString>
#include <optional>

// Plain decimal digits only ("0123456789.+-"): "inf", "nan" and exponents never make a number.
std::optional<double> lireDecimal(const QString& texte);

// A number typed in a field or a dialog: trimmed, commas read as points; only a finite decimal number, of
// any sign.
std::optional<double> lireNombreSaisi(const QString& texte);
