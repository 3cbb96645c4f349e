#include "shared/widgets/position_de_defilement.h"

#include <QScrollArea>
#include <QScrollBar>
#include <memory>

void PositionDeDefilement::suivre(QScrollArea* scroll)
{
    QScrollBar* bar = scroll->verticalScrollBar();
    m_courante = bar;
    const int wanted = m_position;
    auto restoring = std::make_shared<bool>(wanted > 0);
    m_retour = restoring;
    QObject::connect(bar, &QScrollBar::rangeChanged, bar, [bar, wanted, restoring](int, int max) {
        if (!*restoring)
            return;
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
    if (m_retour)
        *m_retour = false;
}
