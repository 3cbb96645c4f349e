#pragma once

#include <QList>
#include <QPair>
#include <QString>

// Codes with their French labels, in the order the screens offer them.
using Libelles = QList<QPair<QString, QString>>;

// The label of `code` in `libelles`; a code the table lacks is written as itself.
QString libelleDe(const Libelles& libelles, const QString& code);

// The six ways money leaves the shop (a supplier paid, an expense): the day's till or outside it, mobile money,
// card, transfer.
const Libelles& modesDeVersement();
// The label of a way money left the shop; a code the table lacks is written as itself.
QString libelleDuModeDeVersement(const QString& code);
