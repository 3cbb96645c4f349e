#include "features/catalog/domain/price_adjustment.h"

#include "core/errors/app_errors.h"
#include "core/validation/record_fields.h"

#include <QJsonArray>

using namespace champs;

namespace {

[[noreturn]] void malForme(const QString& key)
{
    throw ArgumentError(QStringLiteral("Le champ « ") + key + QStringLiteral(" » n'a pas le type attendu."));
}

// The list under `key`, empty when absent or null; every element must be an object.
QList<QJsonObject> objets(const QJsonObject& json, const QString& key)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isArray())
        malForme(key);
    QList<QJsonObject> out;
    for (const QJsonValue& element : value.toArray()) {
        if (!element.isObject())
            malForme(key);
        out.append(element.toObject());
    }
    return out;
}

bool differents(const std::optional<double>& before, const std::optional<double>& after)
{
    return before && after && *before != *after;
}

} // namespace

PriceSkipReason price_skip_reason::fromCode(const QString& code)
{
    static const QList<QPair<QString, PriceSkipReason>> codes {
        { QStringLiteral("VARIANTS"), PriceSkipReason::variants },
        { QStringLiteral("COMPOSED"), PriceSkipReason::composed },
        { QStringLiteral("WEIGHT_PRICED"), PriceSkipReason::weightPriced },
        { QStringLiteral("FREE_PRICE"), PriceSkipReason::freePrice },
        { QStringLiteral("NO_PURCHASE_PRICE"), PriceSkipReason::noPurchasePrice },
        { QStringLiteral("INVALID"), PriceSkipReason::invalid },
        { QStringLiteral("UNCHANGED"), PriceSkipReason::unchanged },
    };
    for (const auto& [wire, reason] : codes) {
        if (wire == code)
            return reason;
    }
    return PriceSkipReason::unknown;
}

QString codeOf(PriceAdjustmentMode mode)
{
    return mode == PriceAdjustmentMode::amount ? QStringLiteral("AMOUNT") : QStringLiteral("PERCENT");
}

QString codeOf(PriceAdjustmentTarget target)
{
    switch (target) {
    case PriceAdjustmentTarget::purchase:
        return QStringLiteral("PURCHASE");
    case PriceAdjustmentTarget::both:
        return QStringLiteral("BOTH");
    case PriceAdjustmentTarget::sale:
        break;
    }
    return QStringLiteral("SALE");
}

QJsonObject PriceAdjustmentRequest::toJson(bool dryRun) const
{
    QJsonObject body { { QStringLiteral("mode"), codeOf(mode) }, { QStringLiteral("value"), value },
        { QStringLiteral("target"), codeOf(target) }, { QStringLiteral("roundingStep"), roundingStep },
        { QStringLiteral("dryRun"), dryRun } };
    if (category && !category->trimmed().isEmpty())
        body.insert(QStringLiteral("category"), *category);
    if (!productIds.isEmpty())
        body.insert(QStringLiteral("productIds"), QJsonArray::fromStringList(productIds));
    return body;
}

bool PriceChange::purchaseChanges() const
{
    return differents(oldPurchasePrice, newPurchasePrice);
}

bool PriceChange::wholesaleChanges() const
{
    return differents(oldWholesalePrice, newWholesalePrice);
}

PriceAdjustmentResult PriceAdjustmentResult::fromJson(const QJsonObject& json)
{
    const QJsonValue applied = json.value(QStringLiteral("applied"));
    if (!applied.isUndefined() && !applied.isNull() && !applied.isBool())
        malForme(QStringLiteral("applied"));
    PriceAdjustmentResult result;
    result.currency = texteOptionnel(json, QStringLiteral("currency")).value_or(QStringLiteral("XAF"));
    for (const QJsonObject& object : objets(json, QStringLiteral("changes"))) {
        texte(object, QStringLiteral("productId"));
        texteOptionnel(object, QStringLiteral("category"));
        PriceChange change;
        change.name = texte(object, QStringLiteral("name"));
        change.oldSalePrice = nombre(object, QStringLiteral("oldSalePrice"));
        change.newSalePrice = nombre(object, QStringLiteral("newSalePrice"));
        change.oldPurchasePrice = nombreOptionnel(object, QStringLiteral("oldPurchasePrice"));
        change.newPurchasePrice = nombreOptionnel(object, QStringLiteral("newPurchasePrice"));
        change.oldWholesalePrice = nombreOptionnel(object, QStringLiteral("oldWholesalePrice"));
        change.newWholesalePrice = nombreOptionnel(object, QStringLiteral("newWholesalePrice"));
        result.changes.append(change);
    }
    for (const QJsonObject& object : objets(json, QStringLiteral("skipped"))) {
        texte(object, QStringLiteral("productId"));
        PriceSkipped skipped;
        skipped.name = texte(object, QStringLiteral("name"));
        const std::optional<QString> reason = texteOptionnel(object, QStringLiteral("reason"));
        skipped.reason = price_skip_reason::fromCode(reason.value_or(QString()));
        skipped.message = texteOptionnel(object, QStringLiteral("message"));
        result.skipped.append(skipped);
    }
    return result;
}

QList<PriceSkipped> PriceAdjustmentResult::skippedToExplain() const
{
    QList<PriceSkipped> out;
    for (const PriceSkipped& s : skipped) {
        if (s.reason != PriceSkipReason::unchanged)
            out.append(s);
    }
    return out;
}
