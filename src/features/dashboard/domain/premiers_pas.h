#pragma once

#include "features/dashboard/domain/shop_dashboard.h"

#include <QList>
#include <QString>

// One of the four first steps of a new shop, worked out from the dashboard at every drawing.
struct EtapePremiersPas
{
    QString id; // "produits", "quantites", "caisse", "vente"
    QString titre;
    QString texte;
    bool fait = false;
    QString action;
};

// Whether the dashboard shows any sale.
bool boutiqueAVendu(const ShopDashboard& dashboard);
QList<EtapePremiersPas> etapesDePremiersPas(const ShopDashboard& dashboard, bool aDejaVendu, bool caisseDejaOuverte);
// True while one step at least is not done.
bool premiersPasAAfficher(const QList<EtapePremiersPas>& etapes);
int etapesFaites(const QList<EtapePremiersPas>& etapes);
