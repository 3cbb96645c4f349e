#pragma once

#include <QColor>

class QString;
class QWidget;

// A screen's body that is only a message (why nothing else shows): centred, wrapped, 24 from the edges; the
// message's label is named `nom`, in `color` when one is given.
QWidget* messageAuCentre(const QString& texte, const QString& nom, const QColor& color = {});
