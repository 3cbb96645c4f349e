#include "features/catalog/domain/weight_pricing.h"

#include "core/errors/app_errors.h"
#include "core/formatting/money_format.h"
#include "core/validation/record_fields.h"

#include <QJsonArray>
#include <QLocale>
#include <cmath>

using namespace champs;

namespace {

struct FeeTypeRow
{
    MakingFeeType type;
    const char* code;
    QString label;
};

const QList<FeeTypeRow>& feeTypes()
{
    static const QList<FeeTypeRow> rows {
        { MakingFeeType::none, "NONE", QStringLiteral("Sans façon") },
        { MakingFeeType::fixed, "FIXED", QStringLiteral("Montant par pièce") },
        { MakingFeeType::percent, "PERCENT", QStringLiteral("Pourcentage du métal") },
    };
    return rows;
}

// The whole part of a number, or the default when it is absent or null.
int partieEntiereOu(const QJsonObject& json, const QString& key, int defaut)
{
    const std::optional<double> value = nombreOptionnel(json, key);
    if (!value)
        return defaut;
    if (!std::isfinite(*value) || std::abs(*value) > 2e9)
        throw ArgumentError(QStringLiteral("Le champ « ") + key + QStringLiteral(" » n'a pas le type attendu."));
    return static_cast<int>(std::trunc(*value));
}

} // namespace

namespace making_fee_type {

QString code(MakingFeeType type)
{
    for (const FeeTypeRow& row : feeTypes()) {
        if (row.type == type)
            return QString::fromLatin1(row.code);
    }
    return QStringLiteral("NONE");
}

QString label(MakingFeeType type)
{
    for (const FeeTypeRow& row : feeTypes()) {
        if (row.type == type)
            return row.label;
    }
    return feeTypes().first().label;
}

MakingFeeType fromCode(const QString& code)
{
    for (const FeeTypeRow& row : feeTypes()) {
        if (code == QLatin1String(row.code))
            return row.type;
    }
    return MakingFeeType::none;
}

QList<MakingFeeType> all()
{
    return { MakingFeeType::none, MakingFeeType::fixed, MakingFeeType::percent };
}

} // namespace making_fee_type

WeightRate WeightRate::fromJson(const QJsonObject& json)
{
    WeightRate rate;
    rate.id = texte(json, QStringLiteral("id"));
    rate.name = texte(json, QStringLiteral("name"));
    rate.pricePerGram = nombre(json, QStringLiteral("pricePerGram"));
    const QJsonValue type = json.value(QStringLiteral("makingFeeType"));
    rate.makingFeeType = type.isString() ? making_fee_type::fromCode(type.toString()) : MakingFeeType::none;
    rate.makingFeeValue = nombreOu(json, QStringLiteral("makingFeeValue"), 0);
    rate.roundingStep = partieEntiereOu(json, QStringLiteral("roundingStep"), 100);
    return rate;
}

std::optional<double> WeightRate::priceFor(double weightGrams) const
{
    if (!(weightGrams > 0))
        return std::nullopt;
    const double base = weightGrams * pricePerGram;
    double fee = 0;
    if (makingFeeType == MakingFeeType::percent)
        fee = makingFeeValue * base / 100;
    else if (makingFeeType == MakingFeeType::fixed)
        fee = makingFeeValue;
    // A step of 0 (or less) would divide by nothing: the total is then taken as it is.
    if (roundingStep <= 0) {
        const double total = base + fee;
        return std::isfinite(total) && total > 0 ? std::optional<double>(total) : std::nullopt;
    }
    const double n = arrondiEntier((base + fee) / roundingStep + 1e-9);
    const double price = roundingStep * n;
    if (!std::isfinite(price) || !(price > 0))
        return std::nullopt;
    return price;
}

QString WeightRate::describe(const std::function<QString(double)>& money) const
{
    QString text = money(pricePerGram) + QStringLiteral("/g");
    if (makingFeeType == MakingFeeType::percent)
        text += QStringLiteral(" + façon ") + _trim(makingFeeValue) + QStringLiteral(" %");
    else if (makingFeeType == MakingFeeType::fixed)
        text += QStringLiteral(" + façon ") + money(makingFeeValue);
    return text;
}

QString WeightRate::_trim(double value)
{
    if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

WeightItem WeightItem::fromJson(const QJsonObject& json)
{
    WeightItem item;
    item.productId = texte(json, QStringLiteral("productId"));
    item.variantId = texteOptionnel(json, QStringLiteral("variantId"));
    item.weightGrams = nombre(json, QStringLiteral("weightGrams"));
    item.rateId = texte(json, QStringLiteral("rateId"));
    return item;
}

QJsonObject WeightItem::toJson() const
{
    QJsonObject json { { QStringLiteral("productId"), productId }, { QStringLiteral("weightGrams"), weightGrams },
        { QStringLiteral("rateId"), rateId } };
    if (variantId)
        json.insert(QStringLiteral("variantId"), *variantId);
    return json;
}

RepriceResult RepriceResult::fromJson(const QJsonObject& json)
{
    RepriceResult result;
    const auto partieEntiere = [&](const QString& key) { return static_cast<int>(std::trunc(nombre(json, key))); };
    result.considered = partieEntiere(QStringLiteral("considered"));
    result.changed = partieEntiere(QStringLiteral("changed"));
    result.failed = partieEntiere(QStringLiteral("failed"));
    const QJsonValue problems = json.value(QStringLiteral("problems"));
    if (!problems.isUndefined() && !problems.isNull() && !problems.isArray())
        throw ArgumentError(QStringLiteral("Le champ « problems » n'a pas le type attendu."));
    for (const QJsonValue& problem : problems.toArray())
        result.problems.append(problem.toString());
    return result;
}
