/*
 * Reads a month of commissions from JSON, adds up its rows and writes the sentence that explains
 * one row. The commission is taken as received: nothing here multiplies a rate by a margin, so the
 * sentence only sets the received result beside the figures it rests on.
 */
#include "features/expense/domain/commission.h"

#include "core/formatting/money_format.h"
#include "core/validation/champs_json.h"

#include <cmath>

LigneCommission LigneCommission::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = LigneCommission;
    // "gross" is checked but has no member to hold it. The table is built on the first call and
    // shared by later ones.
    static const QList<Champ<R>> champs { requis("employeeId", &R::employeeId),
        requis("employeeName", &R::employeeName), exige(luPar("salesCount", &R::salesCount, partieEntiere)),
        exige(verifie<R, double>("gross")), requis("returned", &R::returned), requis("net", &R::net),
        champ("margin", &R::margin), luPar("uncostedLines", &R::uncostedLines, partieEntiereOu<0>),
        requis("rate", &R::rate), requis("commission", &R::commission) };
    return lire(json, champs);
}

MoisDeCommissions MoisDeCommissions::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = MoisDeCommissions;
    static const QList<Champ<R>> champs { exige(verifie<R, QString>("month")), requis("currency", &R::currency),
        requiredRead("employees", &R::employees) };
    return lire(json, champs);
}

double MoisDeCommissions::totalDesCommissions() const
{
    double total = 0;
    for (const LigneCommission& ligne : employees)
        total += ligne.commission;
    return total;
}

QString phraseDeCalcul(const LigneCommission& ligne, const QString& currency, bool mine)
{
    const auto m = [&currency](double montant) { return formatMoneyWhole(montant, currency); };
    // Tested before the amounts, so a row without a rate gets this sentence even when it has sales
    // or a margin.
    if (ligne.rate <= 0)
        return mine ? QStringLiteral("Aucun taux n’est réglé pour vous : pas de commission.")
                    : QStringLiteral(
                        "Aucun taux réglé : pas de commission. Réglez un pourcentage et elle se calcule toute seule.");
    const QString taux = formatPercent(ligne.rate, PercentRounding::shortest);
    // Shared by the two cases where nothing was sold, with or without a margin in the row.
    const QString rien = taux + QStringLiteral(" de ") + m(0) + QStringLiteral(" = ") + m(0);
    if (!ligne.margin) {
        if (ligne.net > 0)
            return taux + QStringLiteral(" × ") + m(ligne.net) + QStringLiteral(" = ") + m(ligne.commission);
        return rien;
    }
    if (*ligne.margin > 0)
        return taux + QStringLiteral(" × marge ") + m(*ligne.margin) + QStringLiteral(" = ") + m(ligne.commission);
    // The margin is zero or negative from here on. Net sales above 0 mean that something was sold
    // without profit; otherwise the sentence says that nothing was sold. With a margin of -500,
    // net sales of 2000 give the first wording and net sales of 0 the second.
    if (ligne.net > 0)
        return taux + QStringLiteral(" de la marge = ") + m(0) + QStringLiteral(" : aucun bénéfice réalisé sur ")
            + (mine ? QStringLiteral("vos") : QStringLiteral("ses"))
            + QStringLiteral(" ventes ce mois-ci (une marge négative ne donne pas de commission).");
    return rien + QStringLiteral(" : ") + (mine ? QStringLiteral("vous n’avez") : QStringLiteral("cet employé n’a"))
        + QStringLiteral(" rien vendu ce mois-ci.");
}
