#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// How the value of a bulk price change is read.
enum class PriceAdjustmentMode {
    percent,
    amount,
};

// Which prices a bulk price change moves.
enum class PriceAdjustmentTarget {
    sale,
    purchase,
    both,
};

// Why the server left a product out of a bulk price change.
enum class PriceSkipReason {
    variants,
    composed,
    weightPriced,
    freePrice,
    noPurchasePrice,
    invalid,
    unchanged,
    unknown,
};

namespace price_skip_reason {
// `unknown` for any other code.
PriceSkipReason fromCode(const QString& code);
} // namespace price_skip_reason

QString codeOf(PriceAdjustmentMode mode);
QString codeOf(PriceAdjustmentTarget target);

// A bulk price change as the owner sets it; the server computes the new prices.
struct PriceAdjustmentRequest
{
    PriceAdjustmentMode mode = PriceAdjustmentMode::percent;
    // Above 0 raises, below 0 lowers.
    double value = 0;
    PriceAdjustmentTarget target = PriceAdjustmentTarget::sale;
    // The multiple new prices are rounded to; 0: no rounding.
    int roundingStep = 0;
    std::optional<QString> category;
    QStringList productIds;

    QJsonObject toJson(bool dryRun) const;
};

struct PriceChange
{
    QString name;
    double oldSalePrice = 0;
    double newSalePrice = 0;
    std::optional<double> oldPurchasePrice;
    std::optional<double> newPurchasePrice;
    std::optional<double> oldWholesalePrice;
    std::optional<double> newWholesalePrice;

    static PriceChange fromJson(const QJsonObject& json);
    bool purchaseChanges() const;
    bool wholesaleChanges() const;
};

struct PriceSkipped
{
    QString name;
    PriceSkipReason reason = PriceSkipReason::unknown;
    std::optional<QString> message;

    static PriceSkipped fromJson(const QJsonObject& json);
};

// The server's answer to a bulk price change, previewed or applied.
struct PriceAdjustmentResult
{
    QString currency = QStringLiteral("XAF");
    QList<PriceChange> changes;
    QList<PriceSkipped> skipped;

    // Throws ArgumentError when a required field is missing or of another type.
    static PriceAdjustmentResult fromJson(const QJsonObject& json);
    // The skipped products worth explaining: all but the unchanged ones.
    QList<PriceSkipped> skippedToExplain() const;
};
