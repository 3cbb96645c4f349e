#pragma once

#include "features/dashboard/domain/premiers_pas.h"

#include <QFrame>
#include <QPushButton>
#include <functional>

// "Bien démarrer": the four steps of a new shop, the first one not done as the step to do now.
class CartePremiersPas : public QFrame
{
    Q_OBJECT
public:
    CartePremiersPas(const QList<EtapePremiersPas>& etapes, std::function<void(QString)> ouvrir,
        std::function<void()> masquer, QWidget* parent = nullptr);
    static QString encouragement(int faites, int total);
};

// "Reprendre l’aide au démarrage (d sur n)".
class BoutonReprendrePremiersPas : public QPushButton
{
    Q_OBJECT
public:
    BoutonReprendrePremiersPas(
        const QList<EtapePremiersPas>& etapes, std::function<void()> reprendre, QWidget* parent = nullptr);
};
