#pragma once

#include "core/providers/provider_container.h"

#include <QCoroTask>
#include <QString>
#include <functional>

class QWidget;

// The guided inventory's strip of unsent stock movements: how many wait for the server, and how many the
// server refused for good, with "Voir le détail" and "Ignorer". None when both counts are zero.
QWidget* bandeauDeSynchronisation(
    int enAttente, int refuses, std::function<void()> voirLeDetail, std::function<void()> ignorer);

// The dialog listing the shop's refused corrections, each with its product (named by `nomDuProduit`),
// its kind and the server's answer.
QCoro::Task<> montrerLesCorrectionsRefusees(
    QWidget* ecran, ProviderContainer& container, QString shopId, std::function<QString(QString)> nomDuProduit);

// Asks before putting the `nombre` refused corrections aside for good; true when the user agreed (the
// counts are then read again, whatever the device managed).
QCoro::Task<bool> ignorerLesCorrectionsRefusees(
    QWidget* ecran, ProviderContainer& container, QString shopId, int nombre);
