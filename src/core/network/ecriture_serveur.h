#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

// How numbers and JSON leave the device: the one writer of every decimal text sent to the server.

// A decimal number as the server reads it: plain digits, a point and at least one fractional digit, the
// shortest digits that read back as the same number, never an exponent (1500 gives "1500.0", 100000
// gives "100000.0", 0.1 gives "0.1"). A number that is not finite throws an ArgumentError.
QString texteDecimal(double valeur);

// Compact JSON, keys in Qt's order. Numbers Qt holds as integers (inside an object or an array, every
// whole number) are written as digits, every other by texteDecimal: no body and no queued payload ever
// carries an exponent.
QByteArray jsonCompact(const QJsonValue& valeur);
