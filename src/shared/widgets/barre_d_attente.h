#pragma once

#include <QProgressBar>

// A bar that runs without end, at most `largeurMax` wide: what a screen shows while it reads.
QProgressBar* barreDAttente(int largeurMax);

// `contenu` centred in a box of its own.
QWidget* auCentre(QWidget* contenu);
