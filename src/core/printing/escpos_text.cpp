#include "core/printing/escpos_text.h"

#include "core/printing/code_points.h"

#include <array>
#include <utility>

namespace {

// Folding of accented Latin letters for printers without accents; the no-break space becomes a space.
char16_t replier(char16_t c)
{
    static const std::array<char16_t, 256> table = [] {
        const std::pair<const char16_t*, char16_t> plis[] = {
            { u"àâäáãå", u'a' },
            { u"ÀÂÄÁÃÅ", u'A' },
            { u"ç", u'c' },
            { u"Ç", u'C' },
            { u"éèêë", u'e' },
            { u"ÉÈÊË", u'E' },
            { u"îïíì", u'i' },
            { u"ÎÏÍÌ", u'I' },
            { u"ñ", u'n' },
            { u"Ñ", u'N' },
            { u"ôöóòõ", u'o' },
            { u"ÔÖÓÒÕ", u'O' },
            { u"ùûüú", u'u' },
            { u"ÙÛÜÚ", u'U' },
            { u"ÿý", u'y' },
            { u"Ý", u'Y' },
            { u"\u00A0", u' ' },
        };
        std::array<char16_t, 256> t {};
        for (int i = 0; i < 256; ++i)
            t[i] = char16_t(i);
        for (const auto& [sources, cible] : plis) {
            for (const char16_t* p = sources; *p; ++p)
                t[*p] = cible;
        }
        return t;
    }();
    return table[c];
}

} // namespace

QString sanitizeForEscPos(const QString& text, bool accents)
{
    QString out;
    out.reserve(text.size());
    forEachCodePoint(text, [&](char32_t c) {
        // Control codes are the printer's commands (ESC p opens the drawer, GS V cuts): a text never
        // carries one. A line break or tab inside a value becomes a space, so the row keeps its layout.
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
            if (c == u'\n' || c == u'\r' || c == u'\t' || c == 0x0B || c == 0x0C || c == 0x85)
                out += QLatin1Char(' ');
            return;
        }
        if (c <= 0xFF) {
            out += QChar(accents ? char16_t(c) : replier(char16_t(c)));
            return;
        }
        switch (c) {
        case 0x0152:
            out += QLatin1String("OE");
            break;
        case 0x0153:
            out += QLatin1String("oe");
            break;
        case 0x2013:
        case 0x2014:
            out += QLatin1Char('-');
            break;
        case 0x2018:
        case 0x2019:
            out += QLatin1Char('\'');
            break;
        case 0x201C:
        case 0x201D:
            out += QLatin1Char('"');
            break;
        case 0x20AC:
            if (accents)
                out += QChar(char16_t(0x20AC));
            else
                out += QLatin1String("EUR");
            break;
        default:
            out += QLatin1Char('?');
            break;
        }
    });
    return out;
}
