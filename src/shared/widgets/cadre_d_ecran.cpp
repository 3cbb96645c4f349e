/*
 * Builds the vertical layouts a screen is made of. colonneDEcran comes first; its result goes to
 * one of the other two, whose body takes the spare height through its stretch of 1.
 */
#include "shared/widgets/cadre_d_ecran.h"

#include <QVBoxLayout>
#include <QWidget>

QVBoxLayout* colonneDEcran(QWidget* ecran)
{
    auto* colonne = new QVBoxLayout(ecran);
    colonne->setContentsMargins(0, 0, 0, 0);
    colonne->setSpacing(0);
    return colonne;
}

QVBoxLayout* colonneDuCorps(QVBoxLayout* colonneDEcran)
{
    // Only the margins are cleared: the spacing between the body's parts stays the default.
    auto* corps = new QVBoxLayout;
    corps->setContentsMargins(0, 0, 0, 0);
    colonneDEcran->addLayout(corps, 1);
    return corps;
}

QVBoxLayout* corpsDEcran(QVBoxLayout* colonneDEcran)
{
    auto* corps = new QWidget;
    auto* colonne = new QVBoxLayout(corps);
    colonne->setContentsMargins(0, 0, 0, 0);
    colonneDEcran->addWidget(corps, 1);
    return colonne;
}
