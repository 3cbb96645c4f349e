/*
 * Writes a bulk price adjustment as a JSON request body and reads the answer back into price
 * changes and skipped products. The enums travel as fixed upper-case codes, written by codeOf and
 * read by fromCode. Each fromJson describes its fields in a table that is built on the first call
 * and reused afterwards.
 */
#include "features/catalog/domain/price_adjustment.h"

#include "core/validation/champs_json.h"

#include <QJsonArray>

namespace {

// Both prices must be known: 1000 to 1100 is a change, while a price missing on either side is
// not. The comparison is exact, with no tolerance.
bool differents(const std::optional<double>& before, const std::optional<double>& after)
{
    return before && after && *before != *after;
}

} // namespace

// The match is exact, case included. A code not in the table becomes `unknown` instead of an
// error, so an answer with a new reason can still be read.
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
    // `sale` leaves the switch for the final return, which also gives a value to anything outside
    // the enum.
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
    // A blank category is left out of the body, but the trimming serves only this test: any other
    // text is sent with its spaces.
    if (category && !category->trimmed().isEmpty())
        body.insert(QStringLiteral("category"), *category);
    // No list is sent when no product is named, rather than an empty array.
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

PriceChange PriceChange::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = PriceChange;
    static const QList<Champ<R>> champs { exige(verifie<R, QString>("productId")), verifie<R, QString>("category"),
        requis("name", &R::name), requis("oldSalePrice", &R::oldSalePrice), requis("newSalePrice", &R::newSalePrice),
        champ("oldPurchasePrice", &R::oldPurchasePrice), champ("newPurchasePrice", &R::newPurchasePrice),
        champ("oldWholesalePrice", &R::oldWholesalePrice), champ("newWholesalePrice", &R::newWholesalePrice) };
    return lire(json, champs);
}

PriceSkipped PriceSkipped::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = PriceSkipped;
    // A missing reason is read as an empty code, which matches nothing in the table and so gives
    // `unknown`.
    const auto raison = [](const QJsonValue& v, const QString& cle) {
        return price_skip_reason::fromCode(absent(v) ? QString() : Codec<QString>::lire(v, cle));
    };
    static const QList<Champ<R>> champs { exige(verifie<R, QString>("productId")), requis("name", &R::name),
        luPar("reason", &R::reason, raison), champ("message", &R::message) };
    return lire(json, champs);
}

PriceAdjustmentResult PriceAdjustmentResult::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = PriceAdjustmentResult;
    static const QList<Champ<R>> champs { verifie<R, bool>("applied"),
        ou("currency", &R::currency, QStringLiteral("XAF")), luPar("changes", &R::changes, listeDepuis<PriceChange>),
        luPar("skipped", &R::skipped, listeDepuis<PriceSkipped>) };
    return lire(json, champs);
}

// Keeps the order received and drops only products whose price stayed the same; those with an
// `unknown` reason remain.
QList<PriceSkipped> PriceAdjustmentResult::skippedToExplain() const
{
    QList<PriceSkipped> out;
    for (const PriceSkipped& s : skipped) {
        if (s.reason != PriceSkipReason::unchanged)
            out.append(s);
    }
    return out;
}
