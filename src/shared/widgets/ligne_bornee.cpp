/*
 * A BoiteBornee that passes its content on with left alignment.
 */
#include "shared/widgets/ligne_bornee.h"

LigneBornee::LigneBornee(QWidget* content, int maxWidth, QWidget* parent)
    : BoiteBornee(content, maxWidth, Qt::AlignLeft, parent)
{
}

#include "moc_ligne_bornee.cpp"
