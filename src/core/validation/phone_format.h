#pragma once

#include <QRegularExpression>
#include <QString>

// The looser phone rule of the account forms (sign-up, invitation, contact change): any international number.

// "^\+?[0-9]{8,15}$", built once.
const QRegularExpression& phoneFormat();
// Trimmed, without spaces, ".", "-", "(" and ")", a leading "00" made "+": the form sent to the server.
QString phoneSansSeparateurs(const QString& phone);
// An optional "+" and 8 to 15 digits once the separators are gone.
bool isValidAccountPhone(const QString& phone);
