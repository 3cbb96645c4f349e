/*
 * Scans the XML for each "<" and copies everything to the output except the empty rows it can
 * prove unneeded. Two buffers carry over between calls: m_pending, an unfinished construct put in
 * front of the next piece, and m_held, one empty row waiting for the tag after it. The mode says
 * whether the scan is in ordinary text, inside a section where tags do not count, or switched off
 * for good. The stream must be closed with finish, or whatever is still in the two buffers is
 * lost.
 */
#include "features/catalog/domain/blank_row_filter.h"

#include <QList>
#include <algorithm>
#include <cstring>

namespace {

// Longer than any row tag a spreadsheet writes: past it, the tag goes through as it stands.
constexpr qsizetype kLongestRowTag = 4096;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// ASCII names only: a tag with any other letter in an attribute name is reported as not plain and
// so goes through.
bool startsName(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
}

bool inName(char c)
{
    return startsName(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Both flags start false, so returning an empty RowTag means the tag could not be read.
struct RowTag
{
    bool plain = false; // attributes the reader reads as they are written, none twice
    bool numbered = false; // an `r` of digits only, which the reader reads as the row's number
};

// `tag` runs from "<row" to its ">".
RowTag readRowTag(QByteArrayView tag)
{
    RowTag read;
    QList<QByteArrayView> names;
    qsizetype i = 4;
    // Stops before ">" or "/>". For <row r="7"/>, 12 bytes long, end is 10, the name is read at 5
    // and the value at 8.
    const qsizetype end = tag.size() - 1 - (tag.endsWith("/>") ? 1 : 0);
    while (true) {
        while (i < end && isBlank(tag[i]))
            ++i;
        if (i == end)
            break;
        // An attribute must follow a blank, so r="7"s="3" is refused. Since i starts at 4, tag[i -
        // 1] always exists.
        if (!startsName(tag[i]) || !isBlank(tag[i - 1]))
            return {};
        const qsizetype nameStart = i;
        while (i < end && inName(tag[i]))
            ++i;
        const QByteArrayView name = tag.sliced(nameStart, i - nameStart);
        while (i < end && isBlank(tag[i]))
            ++i;
        if (i == end || tag[i] != '=')
            return {};
        ++i;
        while (i < end && isBlank(tag[i]))
            ++i;
        if (i == end || (tag[i] != '"' && tag[i] != '\''))
            return {};
        const char quote = tag[i++];
        const qsizetype valueStart = i;
        while (i < end && tag[i] != quote)
            ++i;
        if (i == end)
            return {};
        const QByteArrayView value = tag.sliced(valueStart, i - valueStart);
        ++i;
        // Values are compared as raw bytes, so one holding an entity cannot be judged; a repeated
        // name makes it unclear which value counts.
        if (value.contains('&') || value.contains('<') || names.contains(name))
            return {};
        names.append(name);
        if (name == "r") {
            // Nine digits at most, so the number stays below 999999999 + 1 and fits a 32-bit
            // integer. An empty value is not a number.
            read.numbered = !value.isEmpty() && value.size() <= 9
                && std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
        }
    }
    read.plain = true;
    return read;
}

// Whether `text` could still become `whole` once more bytes come.
bool couldBecome(QByteArrayView text, QByteArrayView whole)
{
    return text.size() < whole.size() && whole.startsWith(text);
}

} // namespace

void BlankRowFilter::passHeld(QByteArray& out)
{
    out += m_held;
    m_held.clear();
}

qint64 BlankRowFilter::feed(QByteArrayView in, QByteArray& out)
{
    // Declared outside the if because buf may view it until the end of the call.
    QByteArray joined;
    QByteArrayView buf = in;
    if (!m_pending.isEmpty()) {
        joined = m_pending;
        joined.append(in);
        m_pending.clear();
        buf = joined;
    }
    qint64 left = 0;
    const qsizetype n = buf.size();
    qsizetype i = 0;
    // Copies the tail, since the caller's bytes need not outlive the call, and moves i to the end
    // so nothing after it is read.
    const auto keepFrom = [&](qsizetype from) {
        m_pending = buf.sliced(from).toByteArray();
        i = n;
    };
    while (i < n) {
        if (m_mode == Mode::off) {
            passHeld(out);
            out += buf.sliced(i);
            break;
        }
        if (m_mode != Mode::text) {
            // Inside these sections only the end mark matters, so a "<row" there is copied like
            // any other text.
            const QByteArrayView end = m_mode == Mode::cdata ? "]]>" : m_mode == Mode::comment ? "-->" : "?>";
            const qsizetype at = buf.indexOf(end, i);
            if (at < 0) {
                // The end mark may straddle the next piece: its first bytes wait for it.
                const qsizetype kept = std::min<qsizetype>(n - i, end.size() - 1);
                // In a CDATA section, "abc]]" passes "abc" and keeps "]]"; if the next piece
                // starts with ">", the joined "]]>" is found.
                out += buf.sliced(i, n - i - kept);
                keepFrom(n - kept);
                break;
            }
            out += buf.sliced(i, at + end.size() - i);
            i = at + end.size();
            m_mode = Mode::text;
            continue;
        }
        if (!m_held.isEmpty()) {
            while (i < n && isBlank(buf[i]))
                m_held += buf[i++];
            // m_held stays as it is: the tag that decides its fate is in a later piece.
            if (i == n)
                break;
            if (buf[i] != '<')
                passHeld(out);
        }
        const char* found = static_cast<const char*>(std::memchr(buf.data() + i, '<', size_t(n - i)));
        if (!found) {
            out += buf.sliced(i);
            break;
        }
        const qsizetype at = found - buf.data();
        out += buf.sliced(i, at - i);
        i = at;
        const QByteArrayView rest = buf.sliced(at);
        // Too few bytes to tell what begins here. "<row" alone waits for its fifth byte, which
        // separates a row from a longer name such as "<rowBreaks".
        if (couldBecome(rest, "<![CDATA[") || couldBecome(rest, "<!--") || couldBecome(rest, "<row ")
            || rest.size() < 2) {
            keepFrom(at);
            break;
        }
        if (rest.startsWith("<![CDATA[") || rest.startsWith("<!--") || rest.startsWith("<?")) {
            passHeld(out);
            m_mode = rest.startsWith("<?") ? Mode::instruction : rest.startsWith("<!--") ? Mode::comment : Mode::cdata;
            const qsizetype opening = m_mode == Mode::instruction ? 2 : m_mode == Mode::comment ? 4 : 9;
            out += rest.first(opening);
            // Steps past the opening before looking for the end; otherwise the "-->" inside
            // "<!-->" would close the comment at once.
            i += opening;
            continue;
        }
        if (rest.startsWith("<!")) {
            // A document type may declare entities: nothing after it is left out.
            m_mode = Mode::off;
            continue;
        }
        const bool row
            = rest.size() > 4 && rest.startsWith("<row") && (isBlank(rest[4]) || rest[4] == '/' || rest[4] == '>');
        if (!row) {
            // Any other tag, "</sheetData>" included, releases the held row: the last empty row
            // before it is therefore written.
            passHeld(out);
            out += '<';
            ++i;
            continue;
        }
        // The tag's end, past the ">" a quoted value may hold.
        qsizetype close = -1;
        char quote = 0;
        for (qsizetype j = 4; j < rest.size() && j < kLongestRowTag; ++j) {
            const char c = rest[j];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                close = j;
                break;
            }
        }
        if (close < 0) {
            // Below the limit the tag may just be incomplete, so it waits; at 4096 bytes without
            // an end it is passed on unread, which bounds what is kept.
            if (rest.size() < kLongestRowTag) {
                keepFrom(at);
                break;
            }
            passHeld(out);
            out += '<';
            ++i;
            continue;
        }
        const QByteArrayView tag = rest.first(close + 1);
        const RowTag read = readRowTag(tag);
        if (!m_held.isEmpty()) {
            // A row without its own number is counted from the one before it, so dropping that one
            // would shift it. In <row r="7"/><row r="8"/>, reading the second drops the first and
            // adds its 12 bytes to left.
            if (read.plain && read.numbered) {
                left += m_held.size();
                m_held.clear();
            } else {
                passHeld(out);
            }
        }
        // Only a self-closed row can be held; one written as an opening tag goes out at once, as
        // cells may follow.
        if (read.plain && tag.endsWith("/>"))
            m_held = tag.toByteArray();
        else
            out += tag;
        i += tag.size();
    }
    return left;
}

void BlankRowFilter::finish(QByteArray& out)
{
    // The held row comes first because the pending bytes followed it in the stream.
    passHeld(out);
    out += m_pending;
    m_pending.clear();
}
