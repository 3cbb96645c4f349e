/*
 * Reads a day of mobile-money sales from JSON and works out how much of the expected money is
 * confirmed. JourneePointage holds the sales and their payments; somme walks them and lets
 * MontantsPointage::plus sort the amounts by sale status, and totaux and ecart build on that.
 * avecMarque, avecVentes and plus return changed copies and leave their source as it was.
 */
#include "features/mobile_payment/domain/pointage_mobile_money.h"

#include "core/validation/champs_json.h"

PaiementMobile PaiementMobile::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = PaiementMobile;
    static const QList<Champ<R>> champs { requis("method", &R::method), requis("amount", &R::amount),
        champ("reference", &R::reference) };
    return lire(json, champs);
}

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
    // The search runs over statutsDePointage, so a new status must join that list as well as
    // codeDuStatut before its code can be read.
    for (StatutPointage statut : statutsDePointage())
        if (codeDuStatut(statut) == *code)
            return statut;
    return std::nullopt;
}

VentePointable VentePointable::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = VentePointable;
    static const QList<Champ<R>> champs { requis("saleId", &R::saleId), champ("documentNumber", &R::documentNumber),
        enHeureLocale(requis("createdAt", &R::createdAt), &R::createdAt), champ("customerName", &R::customerName),
        champ("soldBy", &R::soldBy), requis("expected", &R::expected), requiredRead("payments", &R::payments),
        luPar("status", &R::status,
            [](const QJsonValue& v, const QString& cle) {
                // A missing status and an unknown code both end as no status, so aPointer counts
                // such a sale as still to check.
                return absent(v) ? std::nullopt : statutDePointageDepuisApi(Codec<QString>::lire(v, cle));
            }),
        verifie<R, QString>("note"), champ("checkedBy", &R::checkedBy), verifie<R, QDateTime>("checkedAt") };
    return lire(json, champs);
}

VentePointable VentePointable::avecMarque(StatutPointage statut) const
{
    VentePointable copy = *this;
    copy.status = statut;
    copy.enAttente = true;
    // The new mark has no known checker yet; a name kept from an earlier check would credit it to
    // the wrong person.
    copy.checkedBy.reset();
    return copy;
}

MontantsPointage MontantsPointage::plus(std::optional<StatutPointage> statut, double amount) const
{
    MontantsPointage copy = *this;
    // Every amount counts as expected; with no status it enters none of the other three sums.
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
    using namespace champs_json;
    using R = JourneePointage;
    static const QList<Champ<R>> champs { requis("date", &R::date), requis("currency", &R::currency),
        requiredRead("sales", &R::sales), ou("otherMobileMoneyIn", &R::otherMobileMoneyIn, 0.0) };
    return lire(json, champs);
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
    // The status belongs to the sale, so its payments count alike. A received sale with 3000 by
    // MOBILE_MONEY and 2000 by ORANGE_MONEY adds 5000 to attendu and recu, or 2000 to each when
    // ORANGE_MONEY is asked for.
    for (const VentePointable& vente : sales)
        for (const PaiementMobile& payment : vente.payments)
            if (!method || payment.method == *method)
                sums = sums.plus(vente.status, payment.amount);
    return sums;
}

double JourneePointage::ecart() const
{
    const MontantsPointage all = totaux();
    // Money marked not received or unsure stays in the gap: 10000 expected and 7000 received leave
    // 3000.
    return all.attendu - all.recu;
}

int JourneePointage::aPointer() const
{
    // `unsure` is a status too, so a sale marked that way no longer counts here.
    return int(std::count_if(sales.begin(), sales.end(), [](const VentePointable& v) { return !v.status; }));
}
