#pragma once

#include <QString>
#include <optional>

// Cameroonian phone numbers: nine national digits, possibly written with the country code 237.

// Only the ASCII digits; a leading "237" dropped when exactly 12 digits remain.
QString normalizePhoneDigits(const QString& phone);
// "6 99 12 34 56" for nine national digits, else the text as typed.
QString formatPhoneForDisplay(const QString& phone);
// Exactly nine national digits (the customer and supplier fields' rule).
bool isValidPhone(const QString& phone);
// "237" and the nine national digits, for messaging links.
std::optional<QString> internationalPhoneDigits(const QString& phone);
// The error of a phone form field, or nothing when it is valid.
std::optional<QString> validatePhone(const QString& text, bool required = true);
