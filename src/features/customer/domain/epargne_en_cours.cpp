/*
 * Reads a layaway from the server's JSON and adds the queued instalments to it. The identifiers of
 * the server's payments are collected while reading, then used to skip a queued instalment already
 * counted, before the paid and remaining amounts are summed.
 */
#include "features/customer/domain/epargne_en_cours.h"

#include <algorithm>

QJsonObject VersementEnAttente::toJson() const
{
    return { { QStringLiteral("id"), paymentId }, { QStringLiteral("method"), method },
        { QStringLiteral("amount"), amount }, { QStringLiteral("recordedAt"), createdAt.toString(Qt::ISODateWithMs) } };
}

std::optional<EpargneEnCours> EpargneEnCours::fromJson(const QJsonObject& json)
{
    EpargneEnCours e;
    e.json = json;
    e.id = json.value(QStringLiteral("id")).toString();
    // A missing identifier, or one that is not a string, also reads as empty and gives no layaway.
    if (e.id.isEmpty())
        return std::nullopt;
    e.currency = json.value(QStringLiteral("currency")).toString(QStringLiteral("XAF"));
    e.totalAmount = json.value(QStringLiteral("totalAmount")).toDouble();
    for (const QJsonValue& value : json.value(QStringLiteral("payments")).toArray()) {
        const QJsonObject payment = value.toObject();
        e.paidOnServer += payment.value(QStringLiteral("amount")).toDouble();
        e.paymentIds.insert(payment.value(QStringLiteral("id")).toString());
    }
    return e;
}

EpargneEnCours EpargneEnCours::avecVersementsEnAttente(const QList<VersementEnAttente>& pending) const
{
    EpargneEnCours result = *this;
    for (const VersementEnAttente& v : pending) {
        // An instalment may be on the server while still queued. With p1 of 1000 on the server,
        // and p1 and p2 of 500 queued, the paid amount is 1500, not 2500.
        if (result.paymentIds.contains(v.paymentId))
            continue;
        result.paymentIds.insert(v.paymentId);
        result.queued.append(v);
    }
    return result;
}

double EpargneEnCours::paidAmount() const
{
    double sum = paidOnServer;
    for (const VersementEnAttente& v : queued)
        sum += v.amount;
    return sum;
}

double EpargneEnCours::remainingAmount() const
{
    return std::max(0.0, totalAmount - paidAmount());
}
