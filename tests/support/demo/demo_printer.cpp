/*
 * Renders a captured ESC/POS job as readable text and appends it to a log file under a timestamped
 * heading. The fake printer's signal drives the work: each job goes through the decoder and is
 * written in one piece, with the file opened and closed around it. Ordinary bytes wait in a line
 * buffer until a line feed or the end of the job, while commands are acted on or skipped as they
 * are met.
 */
#include "demo/demo_printer.h"

#include "core/printing/cp858_codec.h"
#include "fake_printers.h"

#include <QDateTime>
#include <QFile>

QString escPosEnTexte(const QByteArray& bytes)
{
    QString out;
    QByteArray line;
    // The encoding is applied when a line is flushed, not when its bytes arrive. A job starts in
    // Latin-1 until ESC t selects page 19.
    bool cp858 = false;
    const auto flush = [&] {
        out += cp858 ? Cp858Codec::decode(line) : QString::fromLatin1(line);
        line.clear();
    };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto c = quint8(bytes[i]);
        // Reading past the end gives 0, so a command cut short at the end of a job stays within
        // the buffer.
        const auto at = [&](qsizetype k) { return i + k < bytes.size() ? quint8(bytes[i + k]) : quint8(0); };
        if (c == 0x1B) {
            const quint8 command = at(1);
            if (command == 0x74) {
                cp858 = at(2) == 19;
                i += 2;
            } else if (command == 0x24) {
                i += 3;
            } else if (command == 0x64) {
                for (int n = 0; n < at(2); ++n)
                    out += QLatin1Char('\n');
                i += 2;
            } else if (command == 0x70) {
                out += QStringLiteral("[tiroir-caisse ouvert]\n");
                i += 4;
            } else {
                i += 2; // ESC a n, ESC E n
            }
        } else if (c == 0x1C) {
            i += 1; // FS .
        } else if (c == 0x1D) {
            const quint8 command = at(1);
            if (command == 0x6B) {
                const int length = at(3);
                out += QStringLiteral("[code-barres ") + QString::fromLatin1(bytes.mid(i + 4, length))
                    + QStringLiteral("]\n");
                // With the loop's own step this passes four header bytes and the data: a length of
                // 12 moves on by 16 bytes.
                i += 3 + length;
            } else if (command == 0x56) {
                out += QStringLiteral("✂ – – – – – – – – – – – –\n");
                i += 2;
            } else {
                i += 2; // GS H n
            }
        } else if (c == 0x0A) {
            flush();
            out += QLatin1Char('\n');
        } else {
            line.append(char(c));
        }
    }
    flush();
    return out;
}

DemoPrinter::DemoPrinter(quint16 port, QString file, QObject* parent)
    : QObject(parent), m_printer(new FakeReceiptPrinter(this, port)), m_file(std::move(file))
{
    connect(m_printer, &FakeReceiptPrinter::jobReceived, this, [this](const QByteArray& job) {
        QFile out(m_file);
        if (!out.open(QIODevice::Append | QIODevice::Text))
            return;
        out.write(
            (QStringLiteral("===== ") + QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))
                + QStringLiteral(" =====\n") + escPosEnTexte(job) + QLatin1Char('\n'))
                .toUtf8());
    });
}

quint16 DemoPrinter::port() const
{
    return m_printer->port();
}

#include "moc_demo_printer.cpp"
