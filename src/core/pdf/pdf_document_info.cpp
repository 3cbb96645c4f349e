/*
 * Appends an incremental update to a finished PDF, so that its information dictionary holds the
 * given values. withDocumentInfo() reads the last trailer as text, then writes one object, a
 * cross-reference section with one entry, and a trailer whose /Prev leads to the earlier section.
 * The bytes already there are kept, so their offsets stay valid. A file without a plain-text
 * trailer raises StateError.
 */
#include "core/pdf/pdf_document_info.h"

#include "platform/errors/app_errors.h"

#include <QRegularExpression>
#include <QStringEncoder>

namespace pdf {
namespace {

// A text string as UTF-16 with its byte-order mark, in hexadecimal: no character needs escaping.
QByteArray textString(const QString& text)
{
    // The encoder writes no byte-order mark by default, so it is added by hand: "A" becomes
    // <FEFF0041>.
    QStringEncoder toUtf16(QStringEncoder::Utf16BE);
    const QByteArray utf16 = toUtf16(text);
    return "<FEFF" + utf16.toHex().toUpper() + ">";
}

QByteArray pdfDate(const QDateTime& when)
{
    // Converted to UTC first, because the Z suffix declares it.
    return "(D:" + when.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + "Z)";
}

[[noreturn]] void unreadable()
{
    throw StateError(QStringLiteral("Le document PDF n’a pas pu être terminé."));
}

} // namespace

QByteArray withDocumentInfo(const QByteArray& pdf, const DocumentInfo& info)
{
    const qsizetype trailerAt = pdf.lastIndexOf("trailer");
    const qsizetype startxrefAt = pdf.lastIndexOf("startxref");
    if (trailerAt < 0 || startxrefAt < trailerAt)
        unreadable();
    const QString trailer = QString::fromLatin1(pdf.mid(trailerAt, startxrefAt - trailerAt));
    const auto size = QRegularExpression(QStringLiteral("/Size\\s+(\\d+)")).match(trailer);
    const auto root = QRegularExpression(QStringLiteral("/Root\\s+(\\d+\\s+\\d+\\s+R)")).match(trailer);
    const auto infoRef = QRegularExpression(QStringLiteral("/Info\\s+(\\d+)\\s+0\\s+R")).match(trailer);
    const auto previous = QRegularExpression(QStringLiteral("startxref\\s+(\\d+)"))
                              .match(QString::fromLatin1(pdf.mid(startxrefAt, 40)));
    if (!size.hasMatch() || !root.hasMatch() || !previous.hasMatch())
        unreadable();

    // The new dictionary takes the old one's number when there is one, else a new number.
    int objects = size.captured(1).toInt();
    // With /Size 12 and no /Info, the object takes number 12 and /Size becomes 13. With /Info 2 0
    // R it reuses 2 and /Size stays 12.
    const int number = infoRef.hasMatch() ? infoRef.captured(1).toInt() : objects++;

    QByteArray update = pdf;
    if (!update.endsWith('\n'))
        update += '\n';
    // Taken after the line break is added, as the cross-reference entry must give the exact byte
    // where the object starts.
    const qsizetype objectAt = update.size();
    update += QByteArray::number(number) + " 0 obj\n<<\n/Title " + textString(info.title) + '\n';
    if (info.author)
        update += "/Author " + textString(*info.author) + '\n';
    update += "/Creator " + textString(QStringLiteral("Zelvora")) + '\n';
    update += "/Producer " + textString(QStringLiteral("Qt " QT_VERSION_STR)) + '\n';
    update += "/CreationDate " + pdfDate(info.creationDate) + "\n>>\nendobj\n";
    const qsizetype xrefAt = update.size();
    // An entry must be exactly 20 bytes long: ten digits of offset, five of generation, the
    // separators, the type and a two-byte line end. Hence the zero padding and the space before
    // the line break.
    update += "xref\n" + QByteArray::number(number) + " 1\n" + QByteArray::number(objectAt).rightJustified(10, '0')
        + " 00000 n \n";
    update += "trailer\n<<\n/Size " + QByteArray::number(objects) + "\n/Root " + root.captured(1).toLatin1()
        + "\n/Info " + QByteArray::number(number) + " 0 R\n/Prev " + previous.captured(1).toLatin1()
        + "\n>>\nstartxref\n" + QByteArray::number(xrefAt) + "\n%%EOF\n";
    return update;
}

} // namespace pdf
