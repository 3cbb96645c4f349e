#pragma once

#include <QByteArray>
#include <QString>

// Code page 858 (CP850 with the euro sign at 0xD5) for ASCII and the 65 characters receipts use.
// Anything else is written or read as "?"; the no-break space is written as an ordinary space.
class Cp858Codec
{
public:
    static QByteArray encode(const QString& text);
    static QString decode(const QByteArray& bytes);
};
