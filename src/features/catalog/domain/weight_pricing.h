#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// How a piece's making fee is added to the price of its metal.
enum class MakingFeeType {
    none,
    fixed,
    percent,
};

namespace making_fee_type {
QString code(MakingFeeType type);
QString label(MakingFeeType type);
// `none` for an unknown code.
MakingFeeType fromCode(const QString& code);
QList<MakingFeeType> all();
} // namespace making_fee_type

// The price of one gram of a metal, with the making fee and the rounding step of the prices it gives.
struct WeightRate
{
    QString id;
    QString name;
    double pricePerGram = 0;
    MakingFeeType makingFeeType = MakingFeeType::none;
    double makingFeeValue = 0;
    int roundingStep = 100;

    static WeightRate fromJson(const QJsonObject& json);
    // The sale price of a piece of that weight; none for a weight not above 0 or a price that rounds to 0.
    std::optional<double> priceFor(double weightGrams) const;
    // "12 000 F/g + façon 2.5 %", the amounts written by `money`.
    QString describe(const std::function<QString(double)>& money) const;
    // A whole number without decimals, else the shortest text that reads back as the same number.
    static QString _trim(double value);
};

// The weight of one priced piece: a product, or one of its variants.
struct WeightItem
{
    QString productId;
    std::optional<QString> variantId;
    double weightGrams = 0;
    QString rateId;

    static WeightItem fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    // How the server names the piece: the variant when the weight is a variant's, else the product.
    QString key() const { return variantId.value_or(productId); }
};

// What a repricing of a rate's pieces did, or would do on a dry run.
struct RepriceResult
{
    int considered = 0;
    int changed = 0;
    int failed = 0;
    QStringList problems;

    static RepriceResult fromJson(const QJsonObject& json);
};
