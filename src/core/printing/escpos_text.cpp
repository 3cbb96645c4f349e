#include "core/printing/escpos_text.h"

#include "core/printing/code_points.h"

namespace {

// Folding of accented Latin letters for printers without accents; the no-break space becomes a space.
char32_t replier(char32_t c)
{
    switch (c) {
    case U'à':
    case U'â':
    case U'ä':
    case U'á':
    case U'ã':
    case U'å':
        return U'a';
    case U'À':
    case U'Â':
    case U'Ä':
    case U'Á':
    case U'Ã':
    case U'Å':
        return U'A';
    case U'ç':
        return U'c';
    case U'Ç':
        return U'C';
    case U'é':
    case U'è':
    case U'ê':
    case U'ë':
        return U'e';
    case U'É':
    case U'È':
    case U'Ê':
    case U'Ë':
        return U'E';
    case U'î':
    case U'ï':
    case U'í':
    case U'ì':
        return U'i';
    case U'Î':
    case U'Ï':
    case U'Í':
    case U'Ì':
        return U'I';
    case U'ñ':
        return U'n';
    case U'Ñ':
        return U'N';
    case U'ô':
    case U'ö':
    case U'ó':
    case U'ò':
    case U'õ':
        return U'o';
    case U'Ô':
    case U'Ö':
    case U'Ó':
    case U'Ò':
    case U'Õ':
        return U'O';
    case U'ù':
    case U'û':
    case U'ü':
    case U'ú':
        return U'u';
    case U'Ù':
    case U'Û':
    case U'Ü':
    case U'Ú':
        return U'U';
    case U'ÿ':
    case U'ý':
        return U'y';
    case U'Ý':
        return U'Y';
    case 0x00A0:
        return U' ';
    default:
        return c;
    }
}

} // namespace

QString sanitizeForEscPos(const QString& text, bool accents)
{
    QString out;
    out.reserve(text.size());
    forEachCodePoint(text, [&](char32_t c) {
        if (c <= 0xFF) {
            out += QChar(char16_t(accents ? c : replier(c)));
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
