/*
 * Builds an ESC/POS ticket in one byte array that grows in call order, from the preamble put in by
 * the constructor to the cut added by finish.
 */
#include "features/printing/domain/ticket_writer.h"

#include "core/printing/escpos_text.h"
#include "platform/errors/app_errors.h"

TicketWriter::TicketWriter(PaperSize paper, bool accents)
    : m_generator(ticketGenerator(paper, accents)), m_accents(accents)
{
    m_bytes = ticketPreamble(m_generator, accents);
}

void TicketWriter::row(const QString& text, Align align, bool bold)
{
    m_bytes.append(m_generator.text(sanitizeForEscPos(text, m_accents), align, bold));
}

void TicketWriter::rule()
{
    m_bytes.append(m_generator.rule());
}

void TicketWriter::feed()
{
    m_bytes.append(m_generator.feed(1));
}

void TicketWriter::barcode(const QString& data)
{
    try {
        m_bytes.append(m_generator.barcode128(data));
    } catch (const ArgumentError&) {
        // The number is printed as text right after, without a barcode that would say something else.
    }
}

// To be called once, after the last row: a second call would append another cut to the same bytes.
QByteArray TicketWriter::finish()
{
    m_bytes.append(m_generator.cut());
    return m_bytes;
}
