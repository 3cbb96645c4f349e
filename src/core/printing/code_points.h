#pragma once

#include <QString>

// Calls `f` with each code point of `text`: a surrogate pair gives one code point, a lone surrogate its own unit.
template <typename F> void forEachCodePoint(const QString& text, F&& f)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t unite = text.at(i).unicode();
        if (QChar::isHighSurrogate(unite) && i + 1 < n && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            f(QChar::surrogateToUcs4(unite, text.at(i + 1).unicode()));
            ++i;
        } else {
            f(char32_t(unite));
        }
    }
}
