#pragma once

#include <QString>

// The one way the application writes amounts and quantities: French conventions fixed in the code,
// digits grouped by three with an ordinary space (U+0020), never QLocale.
// A non-finite amount or quantity is written as an em dash, so a corrupt value never crashes a caller.

// "XAF" or "XOF", exactly (case-sensitive).
bool estFrancCfa(const QString& currency);
// "FCFA" for the CFA franc codes, any other code unchanged.
QString deviseEcrite(const QString& currency);

// Amount and currency word: two decimals when the amount has cents, none when whole.
QString formatMoneyForDocument(double amount, const QString& currency);
// Amount rounded to a whole number and currency word.
QString formatMoneyWhole(double amount, const QString& currency);

QString formatAmountExact(double amount);
QString formatAmount(double amount);
QString formatAmountWhole(double amount);
// Pre-fills an editable amount field as the screens write amounts ("8 604,50"), decimals only when there
// are cents; empty for a value that is no number.
QString formatAmountForInput(double amount);

// At most three decimals, trailing zeros removed, a decimal comma, never grouped.
QString formatQuantity(double quantity);

// Rounds to the nearest integer, halves away from zero, exactly on decimal halves whatever the binary noise
// of the computation that gave them (kept as a double, so that no size overflows). Every figure written
// for people is rounded here.
double arrondiEntier(double value);
// The amount in cents, halves away from zero.
double enCentimes(double amount);
// A fraction as a whole percentage: 0.145 gives 15, -0.125 gives -13.
double arrondiPourCent(double fraction);

// Whether an amount typed is more than what is left, both as the amounts are written: in cents, halves away
// from zero, the smallest unit formatMoneyForDocument writes whatever the currency. What is shown as left
// (1,005 shows 1,01), typed as shown, is never refused. Every "no more than what is left" check asks here.
// A screen that writes what is left in whole units ("3 FCFA" for 2,675) also accepts that whole amount.
enum class AmountShown { toTheCent, whole };
bool exceedsAmountLeft(double typed, double left, AmountShown shown = AmountShown::toTheCent);
// What is recorded of an amount typed that exceedsAmountLeft accepted: what is left when the amount typed, as
// shown, is a rounding of it (1,01 on 1,005 left records 1,005), never more.
double amountRecordedAgainst(double typed, double left);
