/*
 * Turns text rows, rules, barcodes and cuts into ESC/POS bytes. The generator remembers the
 * alignment and weight last sent, so its output must reach the printer complete and in the order
 * of the calls: a dropped or reordered piece leaves later rows in the wrong style. With accents
 * on, ticketPreamble comes first, since it records the code table that later rows select.
 */
#include "features/printing/domain/escpos_generator.h"

#include "core/printing/cp858_codec.h"
#include "platform/errors/app_errors.h"

PaperSize paperSizeFor(int paperMm)
{
    return paperMm == 58 ? PaperSize::mm58 : PaperSize::mm80;
}

EscPosGenerator::EscPosGenerator(PaperSize paper, bool accents) : m_paper(paper), m_accents(accents)
{
}

int EscPosGenerator::columns() const
{
    return m_paper == PaperSize::mm58 ? 32 : 48;
}

QByteArray EscPosGenerator::style(Align align, bool bold)
{
    QByteArray bytes;
    if (align != m_align) {
        bytes.append("\x1B\x61", 2).append(align == Align::center ? '\x31' : '\x30');
        m_align = align;
    }
    if (bold != m_bold) {
        bytes.append("\x1B\x45", 2).append(bold ? '\x01' : '\x00');
        m_bold = bold;
    }
    // FS . leaves two-byte character mode, so an accented byte is not joined with the next one. It
    // is sent even when the style has not changed.
    bytes.append("\x1C\x2E", 2);
    if (m_codeTable)
        bytes.append("\x1B\x74", 2).append(char(*m_codeTable));
    return bytes;
}

QByteArray EscPosGenerator::encode(QString text) const
{
    // The curly apostrophe and the bullet do not exist in Latin-1 and would come out as "?", so
    // plain characters replace them first.
    text.replace(QChar(0x2019), QLatin1Char('\'')).replace(QChar(0x00B4), QLatin1Char('\''));
    text.replace(QChar(0x00BB), QLatin1Char('"')).replace(QChar(0x2022), QLatin1Char('.'));
    return m_accents ? Cp858Codec::encode(text) : text.toLatin1();
}

QByteArray EscPosGenerator::text(const QString& text, Align align, bool bold)
{
    // ESC $ 0 0 puts the print position back at the start of the line.
    QByteArray bytes("\x1B\x24\x00\x00", 4);
    bytes.append(style(align, bold));
    bytes.append(encode(text));
    bytes.append('\x0A');
    return bytes;
}

QByteArray EscPosGenerator::rule()
{
    return text(QString(columns(), QLatin1Char('-')));
}

QByteArray EscPosGenerator::feed(int lines)
{
    // The count travels as one byte, which limits it to 0 to 255.
    return QByteArray("\x1B\x64", 2).append(char(lines));
}

QByteArray EscPosGenerator::barcode128(const QString& data)
{
    // Code set B holds the printable ASCII characters only: anything else would be drawn as another
    // character (a "?" for "№"), so the barcode would not say what the row below it says.
    QByteArray encoded("{B", 2);
    bool exact = data.size() >= 2;
    for (const QChar c : data) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) {
            exact = false;
            break;
        }
        // "{" opens a code-set or function code in GS k 73 data: a "{" of the text is written twice.
        encoded.append(c == QLatin1Char('{') ? QByteArray("{{") : QByteArray(1, char(c.unicode())));
    }
    // GS k gives the length in one byte, and "{B" counts in it: at most 253 plain characters fit,
    // fewer with "{". For example "A{1" becomes "{BA{{1", 6 bytes.
    if (!exact || encoded.size() > 255)
        throw ArgumentError(QStringLiteral("Code-barres CODE128 impossible pour « ") + data + QStringLiteral(" »."));
    QByteArray bytes = style(Align::center, false);
    bytes.append("\x1D\x48\x02", 3);
    bytes.append("\x1D\x6B\x49", 3).append(char(encoded.size())).append(encoded);
    return bytes;
}

QByteArray EscPosGenerator::cut()
{
    // The blank lines move the last printed row past the blade before the full cut.
    return QByteArray(5, '\x0A').append("\x1D\x56\x30", 3);
}

EscPosGenerator ticketGenerator(PaperSize paper, bool accents)
{
    return EscPosGenerator(paper, accents);
}

QByteArray ticketPreamble(EscPosGenerator& generator, bool accents)
{
    if (!accents)
        return {};
    generator.setGlobalCodeTable(EscPosGenerator::cp858Table);
    return QByteArray("\x1B\x74", 2).append(char(EscPosGenerator::cp858Table));
}
