#pragma once

#include <QString>

// French agreement in number, written once: 0 and 1 take the singular, two and more the plural.

// "s" from two on, nothing below.
QString marqueDuPluriel(qint64 n);
// "0 produit", "1 produit", "3 produits": the count, a space, and the word with its "s" from two on.
QString nombreEtMot(qint64 n, const QString& mot);
// The count and the form given, for a plural that is not the word and an "s" ("1 est arrivée", "2 sont arrivées").
QString nombreEtMot(qint64 n, const QString& singulier, const QString& pluriel);
