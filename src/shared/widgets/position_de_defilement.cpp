/*
 * Carries a scroll position from one scroll area to the next. Each followed list records its moves
 * here, and the next one is brought to the recorded place; m_courante tells the current bar from
 * one being replaced.
 */
#include "shared/widgets/position_de_defilement.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <memory>

void PositionDeDefilement::suivre(QAbstractScrollArea* scroll)
{
    QScrollBar* bar = scroll->verticalScrollBar();
    m_courante = bar;
    if (auto* list = qobject_cast<ListeEnColonnes*>(scroll)) {
        m_retour.reset();
        list->setPlace(m_place);
        QObject::connect(bar, &QScrollBar::valueChanged, list, [this, bar, list](int value) {
            if (bar != m_courante)
                return; // a list being replaced
            m_place = list->place();
            m_position = value;
        });
        return;
    }
    const int wanted = m_position;
    auto restoring = std::make_shared<bool>(wanted > 0);
    m_retour = restoring;
    QObject::connect(bar, &QScrollBar::rangeChanged, bar, [bar, wanted, restoring](int, int max) {
        if (!*restoring)
            return;
        // The flag is still set during this call, so the handler below takes the move for ours.
        // With 500 wanted, a maximum of 300 scrolls to 300 and keeps waiting; a maximum of 900
        // scrolls to 500 and ends the return.
        bar->setValue(qMin(wanted, max));
        if (max >= wanted)
            *restoring = false;
    });
    QObject::connect(bar, &QScrollBar::valueChanged, bar, [this, bar, wanted, restoring](int value) {
        if (bar != m_courante)
            return; // a list being replaced
        if (*restoring && value == qMin(wanted, bar->maximum()))
            return; // our own move, on the way to the remembered position
        *restoring = false;
        m_position = value;
    });
}

void PositionDeDefilement::revenirEnHaut()
{
    m_position = 0;
    m_place = {};
    if (m_retour)
        *m_retour = false;
}
