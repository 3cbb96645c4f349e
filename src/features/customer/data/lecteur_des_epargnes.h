#pragma once

#include "core/providers/provider_container.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>

// A layaway of the customer file as the layaways' own record reads it, its instalments still waiting in the
// queue counted.
struct EpargneEnCours
{
    QString id;
    QString currency;
    double totalAmount = 0;
    double paidAmount = 0;
    double remainingAmount = 0;
    bool fullyPaid = false;
    // What the linked screen "detail-epargne" is opened with, beside the shop.
    QVariantMap ouverture;
};

// The layaways' reader, filled in by their feature when the application starts: that feature links this one,
// so the customer file cannot reach its repository directly.
struct LecteurDesEpargnes
{
    // The file's layaways as the server sent them, each with the shop's instalments still waiting in the
    // queue (none when the queue cannot be read); a layaway that does not decode is left out. Never fails.
    std::function<QCoro::Task<QList<EpargneEnCours>>(ProviderContainer&, QString shopId, QList<QJsonObject>)> lire;
};

extern const Provider<LecteurDesEpargnes> lecteurDesEpargnesProvider;
