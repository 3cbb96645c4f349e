/*
 * Wraps a list in a widget whose style sheet clears the margin of the frames inside it that carry
 * the "carte" property, which Carte sets.
 */
#include "shared/widgets/cartes_alignees.h"

#include <QVBoxLayout>

CartesAlignees::CartesAlignees(QWidget* list, QWidget* parent) : QWidget(parent)
{
    setStyleSheet(QStringLiteral("QFrame[carte=\"true\"] { margin: 0px; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list);
}

#include "moc_cartes_alignees.cpp"
