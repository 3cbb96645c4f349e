#pragma once

#include <QByteArray>

// The expected bytes, written from the printer's command rules: print position, alignment and weight
// only when they change, the code table on every row once the preamble set it.
class EscPosAttendu
{
public:
    explicit EscPosAttendu(bool accents, int columns) : m_accents(accents), m_columns(columns)
    {
        if (accents)
            m_bytes.append("\x1B\x74\x13", 3);
    }

    EscPosAttendu& row(const QByteArray& text, bool centred = false, bool bold = false)
    {
        m_bytes.append("\x1B\x24\x00\x00", 4);
        style(centred, bold);
        m_bytes.append(text).append('\x0A');
        return *this;
    }
    EscPosAttendu& rule() { return row(QByteArray(m_columns, '-')); }
    EscPosAttendu& feed()
    {
        m_bytes.append("\x1B\x64\x01", 3);
        return *this;
    }
    // Code 128 in code set B: "{B" opens the data and counts in its length.
    EscPosAttendu& barcode(const QByteArray& data)
    {
        style(true, false);
        m_bytes.append("\x1D\x48\x02", 3).append("\x1D\x6B\x49", 3).append(char(data.size() + 2));
        m_bytes.append("{B").append(data);
        return *this;
    }
    QByteArray cut()
    {
        m_bytes.append("\x0A\x0A\x0A\x0A\x0A\x1D\x56\x30", 8);
        return m_bytes;
    }

private:
    void style(bool centred, bool bold)
    {
        if (centred != m_centred)
            m_bytes.append("\x1B\x61", 2).append(centred ? '\x31' : '\x30');
        if (bold != m_bold)
            m_bytes.append("\x1B\x45", 2).append(bold ? '\x01' : '\x00');
        m_centred = centred;
        m_bold = bold;
        m_bytes.append("\x1C\x2E", 2);
        if (m_accents)
            m_bytes.append("\x1B\x74\x13", 3);
    }

    bool m_accents;
    int m_columns;
    bool m_centred = false;
    bool m_bold = false;
    QByteArray m_bytes;
};
