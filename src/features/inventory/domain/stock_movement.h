#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

// One stock movement as the server records it.
struct StockMovement
{
    QString id;
    QString shopId;
    QString productId;
    QString type; // a code of typesDeMouvement(), or any other text as received
    double quantityChange = 0; // positive when stock came in
    std::optional<QString> note;
    std::optional<QString> lossReason;
    std::optional<QString> transferId;
    std::optional<QString> relatedShopId;
    double balanceAfter = 0;
    QDateTime recordedAt; // local time
    std::optional<QString> recordedByUserId;
    std::optional<QString> recordedByUserEmail;
    std::optional<QString> productName;
    std::optional<double> unitCost;

    // Throws ArgumentError when a required key is missing or of the wrong kind.
    static StockMovement fromJson(const QJsonObject& json);
    // Every element decoded, or ArgumentError for the whole list.
    static QList<StockMovement> listFromJson(const QJsonArray& list);
};

using LibelleDeCode = QPair<QString, QString>; // code, French label

// The movement types with their labels, in the order of the history's type filter.
const QList<LibelleDeCode>& typesDeMouvement();
// The label of a movement type; the code itself when the table lacks it.
QString libelleDuTypeDeMouvement(const QString& code);

// The loss reasons with their labels; the first is the default choice.
const QList<LibelleDeCode>& raisonsDePerte();
// The label of a loss reason; the code itself when the table lacks it.
QString libelleDeLaRaisonDePerte(const QString& code);
