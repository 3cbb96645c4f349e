#include "features/mobile_payment/domain/pointage_mobile_money.h"

#include "core/network/reponse_serveur.h"
#include "core/validation/record_fields.h"

#include <QJsonArray>

using namespace champs;

const QList<StatutPointage>& statutsDePointage()
{
    static const QList<StatutPointage> all { StatutPointage::received, StatutPointage::notReceived,
        StatutPointage::unsure };
    return all;
}

QString codeDuStatut(StatutPointage statut)
{
    switch (statut) {
    case StatutPointage::received:
        return QStringLiteral("RECEIVED");
    case StatutPointage::notReceived:
        return QStringLiteral("NOT_RECEIVED");
    case StatutPointage::unsure:
        break;
    }
    return QStringLiteral("UNSURE");
}

QString libelleDuStatut(StatutPointage statut)
{
    switch (statut) {
    case StatutPointage::received:
        return QStringLiteral("Reçu");
    case StatutPointage::notReceived:
        return QStringLiteral("Pas reçu");
    case StatutPointage::unsure:
        break;
    }
    return QStringLiteral("Je ne sais pas");
}

std::optional<StatutPointage> statutDePointageDepuisApi(const std::optional<QString>& code)
{
    if (!code)
        return std::nullopt;
    for (StatutPointage statut : statutsDePointage())
        if (codeDuStatut(statut) == *code)
            return statut;
    return std::nullopt;
}

VentePointable VentePointable::fromJson(const QJsonObject& json)
{
    VentePointable vente;
    vente.saleId = texte(json, QStringLiteral("saleId"));
    vente.documentNumber = texteOptionnel(json, QStringLiteral("documentNumber"));
    vente.createdAt = instant(json, QStringLiteral("createdAt")).toLocalTime();
    vente.customerName = texteOptionnel(json, QStringLiteral("customerName"));
    vente.soldBy = texteOptionnel(json, QStringLiteral("soldBy"));
    vente.expected = nombre(json, QStringLiteral("expected"));
    vente.payments = listeDe<PaiementMobile>(json.value(QStringLiteral("payments")), [](const QJsonObject& p) {
        return PaiementMobile { texte(p, QStringLiteral("method")), nombre(p, QStringLiteral("amount")),
            texteOptionnel(p, QStringLiteral("reference")) };
    });
    vente.status = statutDePointageDepuisApi(texteOptionnel(json, QStringLiteral("status")));
    texteOptionnel(json, QStringLiteral("note"));
    vente.checkedBy = texteOptionnel(json, QStringLiteral("checkedBy"));
    instantOptionnel(json, QStringLiteral("checkedAt"));
    return vente;
}

VentePointable VentePointable::avecMarque(StatutPointage statut) const
{
    VentePointable copy = *this;
    copy.status = statut;
    copy.enAttente = true;
    copy.checkedBy.reset();
    return copy;
}

MontantsPointage MontantsPointage::plus(std::optional<StatutPointage> statut, double amount) const
{
    MontantsPointage copy = *this;
    copy.attendu += amount;
    if (statut == StatutPointage::received)
        copy.recu += amount;
    else if (statut == StatutPointage::notReceived)
        copy.pasRecu += amount;
    else if (statut == StatutPointage::unsure)
        copy.jeNeSaisPas += amount;
    return copy;
}

JourneePointage JourneePointage::fromJson(const QJsonObject& json)
{
    JourneePointage journee;
    journee.date = texte(json, QStringLiteral("date"));
    journee.currency = texte(json, QStringLiteral("currency"));
    journee.sales = listeDe<VentePointable>(
        json.value(QStringLiteral("sales")), [](const QJsonObject& o) { return VentePointable::fromJson(o); });
    journee.otherMobileMoneyIn = nombreOu(json, QStringLiteral("otherMobileMoneyIn"), 0);
    return journee;
}

JourneePointage JourneePointage::avecVentes(QList<VentePointable> ventes) const
{
    JourneePointage copy = *this;
    copy.sales = std::move(ventes);
    return copy;
}

MontantsPointage JourneePointage::somme(const std::optional<QString>& method) const
{
    MontantsPointage sums;
    for (const VentePointable& vente : sales)
        for (const PaiementMobile& payment : vente.payments)
            if (!method || payment.method == *method)
                sums = sums.plus(vente.status, payment.amount);
    return sums;
}

double JourneePointage::ecart() const
{
    const MontantsPointage all = totaux();
    return all.attendu - all.recu;
}

int JourneePointage::aPointer() const
{
    return int(std::count_if(sales.begin(), sales.end(), [](const VentePointable& v) { return !v.status; }));
}
