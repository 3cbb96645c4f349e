#pragma once

class QString;
class QWidget;

// A screen's body that is only a message (why nothing else shows): centred, wrapped, 24 from the edges; the
// message's label is named `nom`.
QWidget* messageAuCentre(const QString& texte, const QString& nom);
