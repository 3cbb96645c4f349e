#pragma once

#include "core/time/clock.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>
#include <optional>

// A received batch of a product (or of one of its variants), followed with its expiry date.
struct StockBatch
{
    QString id;
    QString productId;
    std::optional<QString> variantId;
    double quantity = 0;
    // As written: with a zone designator that instant, without one a local date and time.
    std::optional<QDateTime> expiryDate;
    bool expired = false;
    bool expiringSoon = false;
    std::optional<double> unitCost;
    std::optional<QString> currency;
    // In local time.
    QDateTime receivedAt;

    static StockBatch fromJson(const QJsonObject& json);
    static StockBatch fromRow(const QVariantMap& row);
    QVariantMap toRow(const QString& shopId) const;

    // Calendar days from today to the expiry date, both in local time: 0 today, -1 yesterday.
    std::optional<int> daysUntilExpiry(const Clock& clock = Clock::system()) const;
    StockBatch copyWithQuantity(double newQuantity) const;

    bool operator==(const StockBatch&) const = default;
};

// First expired, first out: true when `a` is used up before `b`. Batches with an expiry date come first,
// the earlier expiry first, then the earlier reception.
bool premierExpirePremierSorti(const StockBatch& a, const StockBatch& b);
