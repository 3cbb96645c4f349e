#pragma once

#include <QByteArray>
#include <QtGlobal>

// Taking in an answer's body: undoing its compression within a bound, and measuring its texts.

enum class Decompression {
    Complete,
    Cut, // the compressed stream stops before its end: the body did not arrive whole
    Unreadable,
    TooLarge, // more than the bound once decompressed
};

// Undoes a gzip (or zlib) compression into `out`, never producing more than `maxBytes`.
Decompression decompress(const QByteArray& compressed, qint64 maxBytes, QByteArray& out);

// Whether some string of a JSON text (a key or a value) holds more than `maxBytes` bytes as written.
bool hasJsonTextLongerThan(const QByteArray& json, qsizetype maxBytes);
