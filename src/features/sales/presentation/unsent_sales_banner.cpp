/*
 * Turns a summary of unsent sales into the title and detail of a banner, whose display is left to
 * the BandeauNonEnvoye base. The title gives the number and, where possible, the amount; the
 * detail tells whether someone must act or the sending will resume by itself.
 */
#include "features/sales/presentation/unsent_sales_banner.h"

#include "core/formatting/money_format.h"

UnsentSalesBanner::UnsentSalesBanner(VentesNonEnvoyees summary, std::optional<QString> currency, QWidget* parent)
    : BandeauNonEnvoye(QStringLiteral("ventes-non-envoyees"), titre(summary, currency), detail(summary),
        summary.dernierRefus.has_value() || summary.waitingForRefusedRecord > 0, parent)
{
}

QString UnsentSalesBanner::titre(const VentesNonEnvoyees& summary, const std::optional<QString>& currency)
{
    // Without a currency, or with an amount of zero, the title gives the number alone.
    const QString amount = summary.montant > 0 && currency
        ? QStringLiteral(" (") + formatMoneyWhole(summary.montant, *currency) + QStringLiteral(")")
        : QString();
    if (summary.nombre == 1)
        return QStringLiteral("1 vente de ce téléphone n’est pas encore arrivée au serveur") + amount;
    return QString::number(summary.nombre)
        + QStringLiteral(" ventes de ce téléphone ne sont pas encore arrivées au serveur") + amount;
}

QString UnsentSalesBanner::detail(const VentesNonEnvoyees& summary)
{
    // The order sets the priority: with two sales waiting and a dernierRefus also present, the
    // plural text below is shown and the refusal's own words are not.
    if (summary.waitingForRefusedRecord == 1)
        return QStringLiteral("Une vente attend un enregistrement que le serveur a refusé (un produit ou un client) : "
                              "elle ne partira pas seule. Ouvrez « En attente d’envoi » pour le réessayer ou "
                              "l’abandonner.");
    if (summary.waitingForRefusedRecord > 1)
        return QString::number(summary.waitingForRefusedRecord)
            + QStringLiteral(" ventes attendent un enregistrement que le serveur a refusé (un produit ou un "
                             "client) : elles ne partiront pas seules. Ouvrez « En attente d’envoi » pour le "
                             "réessayer ou l’abandonner.");
    if (summary.dernierRefus)
        return QStringLiteral("Le serveur a refusé l’envoi : ") + *summary.dernierRefus;
    // Reached only when nothing was refused; the pronoun agrees with nombre, "la" for 1 and "les"
    // otherwise.
    return QStringLiteral("Les autres téléphones de la boutique ")
        + (summary.nombre == 1 ? QStringLiteral("la") : QStringLiteral("les"))
        + QStringLiteral(" verront après l’envoi, qui repart tout seul dès que le réseau le permet.");
}

#include "moc_unsent_sales_banner.cpp"
