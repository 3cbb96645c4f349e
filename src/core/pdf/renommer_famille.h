#pragma once

#include <QByteArray>
#include <QString>

// The TrueType font with its family renamed: in the family, full-name and typographic-family entries of
// its name table, the old family (the typographic family, else the family) is replaced by `famille`;
// the weights and style names stay. Bytes that are not a TrueType font with a name table come back empty.
QByteArray renommerLaFamille(const QByteArray& police, const QString& famille);
