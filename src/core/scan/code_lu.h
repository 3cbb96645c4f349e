#pragma once

#include <QString>

// A scanned code without what scanners add: control and zero-width characters, surrounding spaces,
// and a leading AIM symbology identifier such as "]C1" or "]E0".
QString nettoyerCodeLu(const QString& texte);

// The cleaned code in upper case without whitespace, "-", ".", "_" and "/": "abc-123/4" and "ABC1234" meet.
QString cleSouple(const QString& texte);

// 8 to 14 ASCII digits: a code that may be a GTIN.
bool estCodeGtin(const QString& code);
// The code filled on the left with "0" to 14 characters.
QString versGtin14(const QString& code);
// Only digits, 8, 12, 13 or 14 of them, the last being the GS1 check digit of the others.
bool estGtinValide(const QString& code);
