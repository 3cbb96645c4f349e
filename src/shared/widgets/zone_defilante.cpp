/*
 * Wraps a widget in a scroll area, which takes ownership of it.
 */
#include "shared/widgets/zone_defilante.h"

#include <QScrollArea>

QScrollArea* zoneDefilante(QWidget* contenu)
{
    auto* zone = new QScrollArea;
    zone->setWidgetResizable(true);
    zone->setFrameShape(QFrame::NoFrame);
    zone->setWidget(contenu);
    return zone;
}
