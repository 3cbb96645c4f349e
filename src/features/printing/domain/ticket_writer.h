#pragma once

#include "features/printing/domain/escpos_generator.h"

#include <QByteArray>
#include <QString>

// An ESC/POS document being written: the preamble first, every text through the sanitizer with the
// document's accents flag, the cut last.
class TicketWriter
{
public:
    using Align = EscPosGenerator::Align;

    TicketWriter(PaperSize paper, bool accents);

    void row(const QString& text, Align align = Align::left, bool bold = false);
    void centred(const QString& text, bool bold = false) { row(text, Align::center, bold); }
    void rule();
    void feed();
    // Leaves the barcode out when the data cannot be drawn: a ticket is never refused for it.
    void barcode(const QString& data);
    QByteArray finish();

private:
    EscPosGenerator m_generator;
    bool m_accents;
    QByteArray m_bytes;
};
