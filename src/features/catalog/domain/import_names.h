#pragma once

#include <QString>

// The two rules by which names are compared and kept: shared by the product import and by the savings
// institutions, so that both always agree.

// The key under which two names count as the same: white space trimmed, every run of it (tabs, line breaks and
// no-break spaces included) made one space, then lower-cased (full Unicode, accents kept).
QString importNameKey(const QString& name);

// The stored form of a typed name: as importNameKey, letter case kept.
QString normaliser(const QString& name);
