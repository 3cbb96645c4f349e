/*
 * Cleans a name in steps whose order matters: forbidden characters, runs of dots, both ends, the
 * empty case, device names, then length. For example "../x" becomes ".._x", then "._x", then "_x".
 */
#include "core/sharing/safe_file_name.h"

#include <QRegularExpression>

namespace {

// Windows reserves these names with an extension too, so only the part before the first dot is
// compared: "con.txt" matches.
bool isReservedDeviceName(const QString& name)
{
    static const QRegularExpression devices(
        QStringLiteral("^(CON|PRN|AUX|NUL|COM[0-9]|LPT[0-9])$"), QRegularExpression::CaseInsensitiveOption);
    return devices.match(name.section(QLatin1Char('.'), 0, 0).trimmed()).hasMatch();
}

} // namespace

QString safeFileName(const QString& name, int maxLength)
{
    QString safe;
    safe.reserve(name.size());
    for (const QChar c : name) {
        const bool forbidden = c.unicode() < 0x20 || c.unicode() == 0x7F || QStringLiteral("\\/:*?\"<>|").contains(c);
        safe += forbidden ? QLatin1Char('_') : c;
    }
    static const QRegularExpression dots(QStringLiteral("\\.{2,}"));
    safe.replace(dots, QStringLiteral("."));
    // Leading dots hide a file; trailing dots and spaces are dropped by Windows.
    while (!safe.isEmpty() && (safe.front() == QLatin1Char('.') || safe.front().isSpace()))
        safe.remove(0, 1);
    while (!safe.isEmpty() && (safe.back() == QLatin1Char('.') || safe.back().isSpace()))
        safe.chop(1);
    if (safe.isEmpty())
        safe = QStringLiteral("document");
    // Checked after trimming, which can uncover such a name: ".con" becomes "con", then "_con".
    if (isReservedDeviceName(safe))
        safe.prepend(QLatin1Char('_'));

    if (safe.size() > maxLength) {
        const qsizetype dot = safe.lastIndexOf(QLatin1Char('.'));
        // An ending counts as an extension only up to 10 characters, dot included. A 130-character
        // name ending in ".pdf" keeps its first 116 characters plus those 4, making 120.
        const QString extension = dot > 0 && safe.size() - dot <= 10 ? safe.mid(dot) : QString();
        qsizetype keep = maxLength - extension.size();
        if (keep > 0 && safe.at(keep - 1).isHighSurrogate())
            --keep; // never split a character in two
        safe = safe.left(std::max<qsizetype>(keep, 1)) + extension;
    }
    return safe;
}
