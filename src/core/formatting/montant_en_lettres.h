#pragma once

#include <QString>
#include <QtGlobal>

// Numbers and amounts in French words, by the traditional rules (not those of the 1990 reform).

// The number in words; from 10^12 on (in absolute value) its plain digits.
QString nombreEnLettres(qint64 n);

// The amount in words and its currency unit; other currencies than the CFA franc add the cents in words.
// A non-finite amount gives "montant indéterminé".
QString montantEnLettres(const QString& currency, double amount);

// The amount as it will be spoken: whole for the CFA franc, to the cent otherwise (halves away from zero).
// A non-finite amount is spoken as 0, so nothing is announced.
double montantParle(const QString& currency, double amount);
