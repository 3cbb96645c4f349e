#pragma once

#include <QByteArray>
#include <QString>

// The TrueType font with its family renamed: in the family, full-name and typographic-family entries of
// its name table, the old family (the typographic family, else the family) is replaced by `famille`;
// the weights and style names stay. Bytes that are not a TrueType font with a name table come back empty.
QByteArray renommerLaFamille(const QByteArray& police, const QString& famille);

// The font without its glyph substitutions (the GSUB table): every glyph drawn is then the one the
// character map gives, so a PDF's text reads back as written. Inter's contextual alternates (a hyphen or
// a colon between figures, an arrow for "->") are glyphs with no character, which a PDF cannot name.
// Kerning (GPOS) stays. Bytes that are not a font come back empty.
QByteArray sansSubstitutions(const QByteArray& police);
