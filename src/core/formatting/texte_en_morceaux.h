#pragma once

#include <QStringList>

// A text made of pieces, some of which may be empty (a server's message that did not come, an optional unit):
// the pieces without their outer blanks, one blank between two of them, none for an empty piece.
QString texteEnMorceaux(const QStringList& morceaux);
