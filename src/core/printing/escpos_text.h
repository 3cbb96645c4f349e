#pragma once

#include <QString>

// Turns a text into characters the receipt printer path can carry: typographic punctuation made ASCII,
// the euro sign kept (accents on) or written "EUR" (accents off), accented letters folded when accents
// are off, and anything else above U+00FF made "?". A surrogate pair counts as one character. Control
// characters (C0, DEL, C1) are dropped; a line break or tab becomes a space.
QString sanitizeForEscPos(const QString& text, bool accents);
