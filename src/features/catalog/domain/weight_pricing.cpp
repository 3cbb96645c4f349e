/*
 * Computes the sale price of a piece from its weight and a price per gram, and maps the related
 * records to and from JSON. One table ties each making-fee type to its code and its label, and the
 * lookups in both directions scan it. The JSON readers each hand a list of fields to the shared
 * `champs_json` reader; a weighed piece uses the same list for writing, so both directions agree.
 * Pricing adds the fee to the metal's price first and rounds the sum afterwards.
 */
#include "features/catalog/domain/weight_pricing.h"

#include "core/formatting/money_format.h"
#include "core/formatting/taux_format.h"
#include "core/validation/champs_json.h"

#include <QJsonArray>
#include <QLocale>
#include <cmath>

namespace {

struct FeeTypeRow
{
    MakingFeeType type;
    const char* code;
    QString label;
};

// The table is built on the first call and lives until the program ends, so the reference stays
// valid. The `none` row has to stay first, because `label` falls back on the first row.
const QList<FeeTypeRow>& feeTypes()
{
    static const QList<FeeTypeRow> rows {
        { MakingFeeType::none, "NONE", QStringLiteral("Sans façon") },
        { MakingFeeType::fixed, "FIXED", QStringLiteral("Montant par pièce") },
        { MakingFeeType::percent, "PERCENT", QStringLiteral("Pourcentage du métal") },
    };
    return rows;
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

// The comparison is exact, case included: "FIXED" gives `fixed`, while "fixed" matches no row and
// gives `none`.
MakingFeeType fromCode(const QString& code)
{
    for (const FeeTypeRow& row : feeTypes()) {
        if (code == QLatin1String(row.code))
            return row.type;
    }
    return MakingFeeType::none;
}

// This list is written apart from the table, so a new type has to be added to both.
QList<MakingFeeType> all()
{
    return { MakingFeeType::none, MakingFeeType::fixed, MakingFeeType::percent };
}

} // namespace making_fee_type

WeightRate WeightRate::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = WeightRate;
    // An unknown code, or anything but a text, is no fee.
    const auto typeDeFacon = [](const QJsonValue& v, const QString&) {
        return v.isString() ? making_fee_type::fromCode(v.toString()) : MakingFeeType::none;
    };
    // The list holds member pointers and no data of one rate, which is why a single static copy
    // serves every call.
    static const QList<Champ<R>> champs { requis("id", &R::id), requis("name", &R::name),
        requis("pricePerGram", &R::pricePerGram), luPar("makingFeeType", &R::makingFeeType, typeDeFacon),
        champ("makingFeeValue", &R::makingFeeValue), luPar("roundingStep", &R::roundingStep, partieEntiereOu<100>) };
    return lire(json, champs);
}

// For 3 g at 12 000 per gram with a 2.5 percent fee, the base is 36 000 and the fee 900; a step of
// 100 gives 369 steps, hence 36 900. A fixed fee is added once, whatever the weight.
std::optional<double> WeightRate::priceFor(double weightGrams) const
{
    // Written as a negation so that a NaN weight is refused too.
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
    // The tiny addition lifts a quotient that binary arithmetic left a hair under its exact value,
    // before it is brought to a whole number of steps.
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
        text += QStringLiteral(" + façon ") + formatPercent(makingFeeValue, PercentRounding::shortestWithPoint);
    else if (makingFeeType == MakingFeeType::fixed)
        text += QStringLiteral(" + façon ") + money(makingFeeValue);
    return text;
}

QString WeightRate::_trim(double value)
{
    return texteDuTaux(value, QLatin1Char('.'));
}

namespace {

const QList<champs_json::Champ<WeightItem>>& champsDeLArticle()
{
    using namespace champs_json;
    using R = WeightItem;
    static const QList<Champ<R>> champs { requis("productId", &R::productId), omisSiAbsent("variantId", &R::variantId),
        requis("weightGrams", &R::weightGrams), requis("rateId", &R::rateId) };
    return champs;
}

} // namespace

WeightItem WeightItem::fromJson(const QJsonObject& json)
{
    return champs_json::lire(json, champsDeLArticle());
}

QJsonObject WeightItem::toJson() const
{
    return champs_json::ecrire(*this, champsDeLArticle());
}

RepriceResult RepriceResult::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = RepriceResult;
    // Any element that is not a text reads as an empty one.
    const auto problemes = [](const QJsonValue& v, const QString& cle) {
        // A value that is present but no array is reported under its key; an absent one passes and
        // leaves the list empty.
        if (!absent(v) && !v.isArray())
            champs::typeIncorrect(cle);
        QStringList textes;
        for (const QJsonValue& probleme : v.toArray())
            textes.append(probleme.toString());
        return textes;
    };
    static const QList<Champ<R>> champs { exige(luPar("considered", &R::considered, partieEntiere)),
        exige(luPar("changed", &R::changed, partieEntiere)), exige(luPar("failed", &R::failed, partieEntiere)),
        luPar("problems", &R::problems, problemes) };
    return lire(json, champs);
}
