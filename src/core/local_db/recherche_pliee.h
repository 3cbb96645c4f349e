#pragma once

#include <QString>

class QSqlDatabase;

// How every search of the device compares what a user types with a stored text, in C++ and in SQL alike:
// letter case folded over the whole of Unicode ("É" meets "é"), accents kept, both texts in their composed
// form; the typed characters are taken literally ("%" is a percent sign, "_" an underscore).

// The folded form of a text.
QString plierPourRecherche(const QString& texte);

// Whether the text holds the search, the search being already folded; an empty search is in every text.
bool contientLaRecherche(const QString& texte, const QString& recherchePliee);

// A SQL condition true when the folded value of `expression` holds the folded search, which the statement
// takes as its next argument. A NULL value holds nothing.
QString sqlContientLaRecherche(const QString& expression);

// Declares plierPourRecherche as the SQL function plier_recherche(text) on an open SQLite connection.
// Throws DatabaseError when the connection is not SQLite's.
void declarerLePliageSql(const QSqlDatabase& connection);
