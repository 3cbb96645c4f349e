#pragma once

#include "shared/widgets/liste_en_colonnes.h"

#include <QPointer>
#include <memory>

class QAbstractScrollArea;
class QScrollBar;

// Keeps a list's vertical position when a reload rebuilds it in a new scroll area, so that a sync tick or
// "Charger plus" does not send the user back to the top.
class PositionDeDefilement
{
public:
    // Follows `scroll`, the list now shown, and brings it to the last position followed as soon as its
    // content is tall enough. A list that builds only the rows in view is brought back to the same item at
    // the top of the view: its rows' heights are not all known.
    void suivre(QAbstractScrollArea* scroll);
    // The next list followed starts at the top: it shows something else (another search, another filter). The
    // list followed now, when it is refilled rather than replaced, is no longer brought back either.
    void revenirEnHaut();
    int position() const { return m_position; }

private:
    QPointer<QScrollBar> m_courante;
    std::shared_ptr<bool> m_retour;
    int m_position = 0;
    ListeEnColonnes::Place m_place;
};
