#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

enum class PaperSize { mm58, mm80 };

// 58 mm for a ticket setting of 58, else 80 mm.
PaperSize paperSizeFor(int paperMm);

// Our ESC/POS command writer: text rows with left or centred alignment and bold, the code table, rules of
// the paper's width, feeds, CODE128 barcodes and the full cut. Each command gives the bytes it produces
// and keeps the current style, so alignment and weight are only sent when they change.
class EscPosGenerator
{
public:
    enum class Align { left, center };

    // The code-page number of CP858 in the default capability profile.
    static constexpr int cp858Table = 19;

    EscPosGenerator(PaperSize paper, bool accents);

    int columns() const;
    QByteArray text(const QString& text, Align align = Align::left, bool bold = false);
    // "-" across the paper, left-aligned, not bold.
    QByteArray rule();
    QByteArray feed(int lines = 1);
    // Centred, with its human-readable characters below, in code set B ("{B" before the data). Throws
    // ArgumentError for what code set B cannot draw exactly: fewer than two characters, or a character
    // outside printable ASCII.
    QByteArray barcode128(const QString& data);
    QByteArray cut();
    // Makes every later text row select this code table again.
    void setGlobalCodeTable(int table) { m_codeTable = table; }

private:
    QByteArray style(Align align, bool bold);
    QByteArray encode(QString text) const;

    PaperSize m_paper;
    bool m_accents;
    Align m_align = Align::left;
    bool m_bold = false;
    std::optional<int> m_codeTable;
};

// A new generator for the paper and the accents setting (CP858 with accents, Latin-1 without).
EscPosGenerator ticketGenerator(PaperSize paper, bool accents);
// The bytes that open every ESC/POS document: ESC t 19 with accents on (and the code table recorded
// for every later row), nothing otherwise.
QByteArray ticketPreamble(EscPosGenerator& generator, bool accents);
