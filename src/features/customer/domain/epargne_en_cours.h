#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

// An instalment of a layaway still waiting in the operation queue.
struct VersementEnAttente
{
    QString paymentId;
    QString method;
    double amount = 0;
    QDateTime createdAt;

    // The layaway screens' payment object, marked as not yet sent by its absence on the server.
    QJsonObject toJson() const;
};

// What the customer file shows of a layaway in progress (the layaways' own screens read the whole record).
struct EpargneEnCours
{
    QJsonObject json; // as the server sent it, for the layaway's own screen
    QString id;
    QString currency;
    double totalAmount = 0;
    double paidOnServer = 0;
    QSet<QString> paymentIds;
    QList<VersementEnAttente> queued; // counted in paidAmount

    // None when the object has no identifier.
    static std::optional<EpargneEnCours> fromJson(const QJsonObject& json);
    // Adds the queued instalments the server does not list yet.
    EpargneEnCours avecVersementsEnAttente(const QList<VersementEnAttente>& pending) const;

    double paidAmount() const;
    double remainingAmount() const; // never below 0
    bool fullyPaid() const { return remainingAmount() <= 0; }
};
