#pragma once

// A payment is weighed to the centime: amounts that differ by less than one are the same amount.
inline constexpr double kCentime = 0.01;

// The amounts entered pay the total, to the centime.
bool paysExactly(double entered, double total);

// What the cash received leaves once what is due in cash is taken: change to give back, the exact amount (to the
// centime), or money still missing.
enum class CashBalance { changeToGive, exact, missing };
CashBalance cashBalanceOf(double receivedLessDue);
