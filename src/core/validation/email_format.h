#pragma once

#include <QRegularExpression>
#include <QString>

// "^[^@\s]+@[^@\s]+\.[^@\s]+$", built once.
const QRegularExpression& emailFormat();
// One "@", no whitespace, and a dot with text on both sides after the "@".
bool isValidEmail(const QString& email);
