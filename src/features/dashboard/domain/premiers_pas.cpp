/*
 * Works out the four first steps of a new shop, and whether each is done, from the dashboard's
 * counts and two flags given by the caller. boutiqueAVendu feeds etapesDePremiersPas;
 * premiersPasAAfficher and etapesFaites then read the fait flags of the resulting list. Nothing is
 * stored here, so a step can go back to not done when the counts change.
 */
#include "features/dashboard/domain/premiers_pas.h"
#include "core/formatting/pluriel.h"

#include <algorithm>

bool boutiqueAVendu(const ShopDashboard& dashboard)
{
    return dashboard.salesCountToday > 0 || dashboard.salesCountWeek > 0 || dashboard.salesCountMonth > 0
        || !dashboard.topProducts.isEmpty();
}

QList<EtapePremiersPas> etapesDePremiersPas(const ShopDashboard& dashboard, bool aDejaVendu, bool caisseDejaOuverte)
{
    const int total = dashboard.stockSummary.totalProducts;
    const int zero = dashboard.stockSummary.outOfStockCount;
    // A sale also completes the till step, and the product step as soon as one product exists,
    // without waiting for five.
    const bool vendu = aDejaVendu || boutiqueAVendu(dashboard);

    QString texteProduits;
    if (total == 0)
        texteProduits = QStringLiteral("Collez votre liste, ou choisissez ceux de votre métier.");
    else if (total == 1)
        texteProduits = QStringLiteral("1 produit pour l’instant — ajoutez-en quelques autres.");
    else
        texteProduits
            = QString::number(total) + QStringLiteral(" produits pour l’instant — ajoutez-en quelques autres.");

    QString texteQuantites;
    // Tested before zero == 0, which an empty shop would also meet and so be asked to check
    // quantities it does not have.
    if (total == 0)
        texteQuantites = QStringLiteral("Une fois vos produits ajoutés, indiquez combien vous en avez.");
    else if (zero == 0)
        texteQuantites = QStringLiteral("Vérifiez vos quantités avec l’inventaire guidé.");
    else
        texteQuantites = QString::number(zero) + QStringLiteral(" produit") + marqueDuPluriel(zero)
            + QStringLiteral(" sur ") + QString::number(total) + u' '
            + (zero < 2 ? QStringLiteral("est") : QStringLiteral("sont"))
            + QStringLiteral(
                " à zéro : la caisse les croit en rupture. L’inventaire guidé les remplit rayon par rayon.");

    // Quantities count as done when at least half of the products are in stock. Doubling avoids
    // the truncation of total / 2: with 5 products, 3 in stock pass (6 >= 5) and 2 do not (4 < 5).
    // Without total >= 1, an empty shop would pass as 0 >= 0.
    return {
        { QStringLiteral("produits"), QStringLiteral("Ajoutez vos produits"), texteProduits,
            total >= 5 || (total >= 1 && vendu), QStringLiteral("Ajouter mes produits") },
        { QStringLiteral("quantites"), QStringLiteral("Comptez vos quantités en rayon"), texteQuantites,
            total >= 1 && 2 * (total - zero) >= total, QStringLiteral("Compter mes quantités") },
        { QStringLiteral("caisse"), QStringLiteral("Ouvrez la caisse"),
            QStringLiteral("Entrez l’argent qui est dans le tiroir : en fin de journée, l’application dira s’il manque "
                           "quelque chose."),
            caisseDejaOuverte || vendu, QStringLiteral("Ouvrir la caisse") },
        { QStringLiteral("vente"), QStringLiteral("Faites votre première vente"),
            QStringLiteral("Choisissez un produit, encaissez : c’est tout."), vendu,
            QStringLiteral("Faire ma première vente") },
    };
}

bool premiersPasAAfficher(const QList<EtapePremiersPas>& etapes)
{
    return std::any_of(etapes.cbegin(), etapes.cend(), [](const EtapePremiersPas& e) { return !e.fait; });
}

int etapesFaites(const QList<EtapePremiersPas>& etapes)
{
    return int(std::count_if(etapes.cbegin(), etapes.cend(), [](const EtapePremiersPas& e) { return e.fait; }));
}
