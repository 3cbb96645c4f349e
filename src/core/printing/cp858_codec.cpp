/*
 * Converts text to and from single-byte code page 858. Both directions use lookup tables built
 * from kTable on first call, so a character added there is both written and read. ASCII maps to
 * itself, and characters outside the subset become "?", so a round trip keeps only what the table
 * covers: "é" becomes 0x82 and comes back as "é".
 */
#include "core/printing/cp858_codec.h"

#include "core/printing/code_points.h"

#include <array>
#include <utility>

namespace {

// Each character of the subset with its byte in the published CP858 table.
constexpr std::array<std::pair<char16_t, quint8>, 64> kTable = { {
    { 0x00E7, 0x87 },
    { 0x00FC, 0x81 },
    { 0x00E9, 0x82 },
    { 0x00E2, 0x83 },
    { 0x00E4, 0x84 },
    { 0x00E0, 0x85 },
    { 0x00E5, 0x86 },
    { 0x00EA, 0x88 },
    { 0x00EB, 0x89 },
    { 0x00E8, 0x8A },
    { 0x00EF, 0x8B },
    { 0x00EE, 0x8C },
    { 0x00EC, 0x8D },
    { 0x00E6, 0x91 },
    { 0x00F4, 0x93 },
    { 0x00F6, 0x94 },
    { 0x00F2, 0x95 },
    { 0x00FB, 0x96 },
    { 0x00F9, 0x97 },
    { 0x00FF, 0x98 },
    { 0x00E1, 0xA0 },
    { 0x00ED, 0xA1 },
    { 0x00F3, 0xA2 },
    { 0x00FA, 0xA3 },
    { 0x00F1, 0xA4 },
    { 0x00DF, 0xE1 },
    { 0x00C7, 0x80 },
    { 0x00C4, 0x8E },
    { 0x00C5, 0x8F },
    { 0x00C9, 0x90 },
    { 0x00C6, 0x92 },
    { 0x00D6, 0x99 },
    { 0x00DC, 0x9A },
    { 0x00D1, 0xA5 },
    { 0x00C1, 0xB5 },
    { 0x00C2, 0xB6 },
    { 0x00C0, 0xB7 },
    { 0x00CA, 0xD2 },
    { 0x00CB, 0xD3 },
    { 0x00C8, 0xD4 },
    { 0x00CD, 0xD6 },
    { 0x00CE, 0xD7 },
    { 0x00CF, 0xD8 },
    { 0x00D3, 0xE0 },
    { 0x00D4, 0xE2 },
    { 0x00DA, 0xE9 },
    { 0x00DB, 0xEA },
    { 0x00D9, 0xEB },
    { 0x00A3, 0x9C },
    { 0x00D7, 0x9E },
    { 0x00AE, 0xA9 },
    { 0x00BD, 0xAB },
    { 0x00BC, 0xAC },
    { 0x00AB, 0xAE },
    { 0x00BB, 0xAF },
    { 0x00A9, 0xB8 },
    { 0x20AC, 0xD5 },
    { 0x00B1, 0xF1 },
    { 0x00BE, 0xF3 },
    { 0x00A7, 0xF5 },
    { 0x00F7, 0xF6 },
    { 0x00B0, 0xF8 },
    { 0x00B2, 0xFD },
    { 0x00B3, 0xFC },
} };

constexpr char16_t kNoBreakSpace = 0x00A0;
constexpr char16_t kEuro = 0x20AC;
// Must match the euro's pair in kTable, which decode() uses while encode() uses this constant.
constexpr quint8 kOctetEuro = 0xD5;

} // namespace

QByteArray Cp858Codec::encode(const QString& text)
{
    // Byte of each code point up to U+00FF; 0 where the subset has none.
    static const std::array<quint8, 256> encodage = [] {
        std::array<quint8, 256> table {};
        for (int c = 0; c <= 0x7F; ++c)
            table[c] = quint8(c);
        // One-way: the byte 0x20 is read back as an ordinary space.
        table[kNoBreakSpace] = ' ';
        for (const auto& [caractere, octet] : kTable) {
            // The euro lies beyond this 256-entry table and would index past its end; encode()
            // treats it apart.
            if (caractere <= 0xFF)
                table[caractere] = octet;
        }
        return table;
    }();
    QByteArray bytes;
    bytes.reserve(text.size());
    // Going by code point makes a surrogate pair one "?" instead of two.
    forEachCodePoint(text, [&](char32_t c) {
        // Zero marks "no byte" in the table, so a real U+0000 is tested first or it would become
        // "?".
        if (c == 0)
            bytes += char(0);
        else if (c <= 0xFF && encodage[c] != 0)
            bytes += char(encodage[c]);
        else if (c == kEuro)
            bytes += char(kOctetEuro);
        else
            bytes += '?';
    });
    return bytes;
}

QString Cp858Codec::decode(const QByteArray& bytes)
{
    static const std::array<char16_t, 256> decodage = [] {
        std::array<char16_t, 256> table {};
        for (int b = 0; b < 256; ++b)
            table[b] = b <= 0x7F ? char16_t(b) : char16_t(u'?');
        // Runs after the fill, replacing "?" for the upper bytes that have a character.
        for (const auto& [caractere, octet] : kTable)
            table[octet] = caractere;
        return table;
    }();
    QString text;
    text.reserve(bytes.size());
    // char may be signed: without the cast, 0x82 could index at -126 instead of 130.
    for (char b : bytes)
        text += QChar(decodage[quint8(b)]);
    return text;
}
