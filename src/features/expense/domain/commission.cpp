#include "features/expense/domain/commission.h"

#include "core/errors/app_errors.h"
#include "core/formatting/money_format.h"
#include "features/administration/domain/champs_json.h"

#include <QJsonArray>
#include <cmath>

namespace {

double nombreRequis(const QJsonObject& json, const QString& cle)
{
    const QJsonValue valeur = json.value(cle);
    if (!valeur.isDouble())
        throw ArgumentError(QStringLiteral("Champ « ") + cle + QStringLiteral(" » manquant ou invalide."));
    return valeur.toDouble();
}

} // namespace

LigneCommission LigneCommission::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    LigneCommission ligne;
    ligne.employeeId = texte(json, QStringLiteral("employeeId"));
    ligne.employeeName = texte(json, QStringLiteral("employeeName"));
    ligne.salesCount = int(std::trunc(nombreRequis(json, QStringLiteral("salesCount"))));
    nombreRequis(json, QStringLiteral("gross"));
    ligne.returned = nombreRequis(json, QStringLiteral("returned"));
    ligne.net = nombreRequis(json, QStringLiteral("net"));
    const QJsonValue margin = json.value(QStringLiteral("margin"));
    if (!margin.isNull() && !margin.isUndefined())
        ligne.margin = nombreRequis(json, QStringLiteral("margin"));
    const QJsonValue sansCout = json.value(QStringLiteral("uncostedLines"));
    if (!sansCout.isNull() && !sansCout.isUndefined())
        ligne.uncostedLines = int(std::trunc(nombreRequis(json, QStringLiteral("uncostedLines"))));
    ligne.rate = nombreRequis(json, QStringLiteral("rate"));
    ligne.commission = nombreRequis(json, QStringLiteral("commission"));
    return ligne;
}

MoisDeCommissions MoisDeCommissions::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    MoisDeCommissions mois;
    texte(json, QStringLiteral("month"));
    mois.currency = texte(json, QStringLiteral("currency"));
    const QJsonValue employees = json.value(QStringLiteral("employees"));
    if (!employees.isArray())
        throw ArgumentError(QStringLiteral("Champ « employees » manquant ou invalide."));
    for (const QJsonValue& ligne : employees.toArray())
        mois.employees.append(LigneCommission::fromJson(objet(ligne)));
    return mois;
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
    if (ligne.rate <= 0)
        return mine ? QStringLiteral("Aucun taux n’est réglé pour vous : pas de commission.")
                    : QStringLiteral(
                        "Aucun taux réglé : pas de commission. Réglez un pourcentage et elle se calcule toute seule.");
    const QString taux = texteDuTaux(ligne.rate);
    const QString rien = taux + QStringLiteral(" % de ") + m(0) + QStringLiteral(" = ") + m(0);
    if (!ligne.margin) {
        if (ligne.net > 0)
            return taux + QStringLiteral(" % × ") + m(ligne.net) + QStringLiteral(" = ") + m(ligne.commission);
        return rien;
    }
    if (*ligne.margin > 0)
        return taux + QStringLiteral(" % × marge ") + m(*ligne.margin) + QStringLiteral(" = ") + m(ligne.commission);
    if (ligne.net > 0)
        return taux + QStringLiteral(" % de la marge = ") + m(0) + QStringLiteral(" : aucun bénéfice réalisé sur ")
            + (mine ? QStringLiteral("vos") : QStringLiteral("ses"))
            + QStringLiteral(" ventes ce mois-ci (une marge négative ne donne pas de commission).");
    return rien + QStringLiteral(" : ") + (mine ? QStringLiteral("vous n’avez") : QStringLiteral("cet employé n’a"))
        + QStringLiteral(" rien vendu ce mois-ci.");
}
