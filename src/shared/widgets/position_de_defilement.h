#pragma once

#include <QPointer>

class QScrollArea;
class QScrollBar;

// Keeps a list's vertical position when a reload rebuilds it in a new scroll area, so that a sync tick or
// "Charger plus" does not send the user back to the top.
class PositionDeDefilement
{
public:
    // Follows `scroll`, the list now shown, and brings it to the last position followed as soon as its
    // content is tall enough.
    void suivre(QScrollArea* scroll);
    // The next list followed starts at the top: it shows something else (another search, another filter).
    void revenirEnHaut() { m_position = 0; }
    int position() const { return m_position; }

private:
    QPointer<QScrollBar> m_courante;
    int m_position = 0;
};
