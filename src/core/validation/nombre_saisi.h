#pragma once

#include <QString>
#include <optional>

// The one reader of a number typed in a field or a dialog, of any sign. It accepts what people type and
// what the application's own French formatting writes, pasted back: trimmed; an optional sign; the whole
// part ungrouped or grouped by three with a space, a no-break space (U+00A0) or a narrow no-break space
// (U+202F, what French QLocale writes); a decimal comma or point. Exponents ("1e3"), "inf", "nan", a
// second decimal mark and anything else are refused. Callers add their own limits (above zero, at most
// what remains) on top.
std::optional<double> lireNombreSaisi(const QString& texte);
