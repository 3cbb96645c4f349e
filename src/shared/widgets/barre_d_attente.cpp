/*
 * Builds small waiting and centring widgets without a parent, so the caller has to place or own
 * them.
 */
#include "shared/widgets/barre_d_attente.h"

#include <QProgressBar>
#include <QVBoxLayout>

QProgressBar* barreDAttente(int largeurMax)
{
    auto* barre = new QProgressBar;
    // Equal bounds of 0 switch QProgressBar to its busy display.
    barre->setRange(0, 0);
    barre->setMaximumWidth(largeurMax);
    return barre;
}

QWidget* auCentre(QWidget* contenu)
{
    auto* boite = new QWidget;
    auto* colonne = new QVBoxLayout(boite);
    colonne->addWidget(contenu, 0, Qt::AlignCenter);
    return boite;
}
