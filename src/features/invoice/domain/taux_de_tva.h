#pragma once

#include <QString>
#include <optional>

// The VAT rate field of the invoice settings: the first broken rule's message, empty when the text is a
// rate above 0 and below 100 with at most two decimals (trailing zeros do not count); "," or ".".
QString validerTauxTva(const QString& texte);

// The rate the field holds, as sent to the server; none when it does not read as a number.
std::optional<double> tauxTvaSaisi(const QString& texte);

// The rate as the field shows it: "18", "19,25".
QString formatTaux(double taux);
