#include "features/expense/domain/expense.h"

#include "core/errors/app_errors.h"
#include "core/validation/record_fields.h"

namespace {

std::optional<bool> drapeauOptionnel(const QJsonObject& json, const QString& cle)
{
    const QJsonValue v = json.value(cle);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isBool())
        throw ArgumentError(QStringLiteral("Le champ « %1 » n'a pas le type attendu.").arg(cle));
    return v.toBool();
}

bool drapeauObligatoire(const QJsonObject& json, const QString& cle)
{
    const std::optional<bool> v = drapeauOptionnel(json, cle);
    if (!v)
        throw ArgumentError(QStringLiteral("Le champ « %1 » est manquant.").arg(cle));
    return *v;
}

std::optional<QDateTime> localOptionnel(const QJsonObject& json, const QString& cle)
{
    std::optional<QDateTime> v = champs::instantOptionnel(json, cle);
    if (v)
        v = v->toLocalTime();
    return v;
}

} // namespace

Expense Expense::fromJson(const QJsonObject& json)
{
    using namespace champs;
    Expense e;
    e.id = texte(json, QStringLiteral("id"));
    e.shopId = texte(json, QStringLiteral("shopId"));
    e.organizationId = texte(json, QStringLiteral("organizationId"));
    e.category = texte(json, QStringLiteral("category"));
    e.amount = nombre(json, QStringLiteral("amount"));
    e.currency = texte(json, QStringLiteral("currency"));
    e.note = texteOptionnel(json, QStringLiteral("note"));
    e.paymentMethod = texteOptionnel(json, QStringLiteral("paymentMethod"));
    e.hasReceiptPhoto = drapeauObligatoire(json, QStringLiteral("hasReceiptPhoto"));
    e.recordedAt = instant(json, QStringLiteral("recordedAt")).toLocalTime();
    e.cancelled = drapeauOptionnel(json, QStringLiteral("cancelled"));
    e.cancellable = drapeauOptionnel(json, QStringLiteral("cancellable"));
    e.cancelledAt = localOptionnel(json, QStringLiteral("cancelledAt"));
    e.cancelledByUserId = texteOptionnel(json, QStringLiteral("cancelledByUserId"));
    e.cancelledByUserEmail = texteOptionnel(json, QStringLiteral("cancelledByUserEmail"));
    e.editable = drapeauOptionnel(json, QStringLiteral("editable"));
    e.lastEditedAt = localOptionnel(json, QStringLiteral("lastEditedAt"));
    e.lastEditedByUserId = texteOptionnel(json, QStringLiteral("lastEditedByUserId"));
    e.lastEditedByUserEmail = texteOptionnel(json, QStringLiteral("lastEditedByUserEmail"));
    return e;
}

CombinedHistoryEntry CombinedHistoryEntry::fromJson(const QJsonObject& json)
{
    using namespace champs;
    CombinedHistoryEntry e;
    e.type = texte(json, QStringLiteral("type"));
    e.id = texte(json, QStringLiteral("id"));
    e.category = texteOptionnel(json, QStringLiteral("category"));
    e.lossReason = texteOptionnel(json, QStringLiteral("lossReason"));
    e.supplierName = texteOptionnel(json, QStringLiteral("supplierName"));
    e.paymentMethod = texteOptionnel(json, QStringLiteral("paymentMethod"));
    e.amount = nombreOptionnel(json, QStringLiteral("amount"));
    e.currency = texte(json, QStringLiteral("currency"));
    e.note = texteOptionnel(json, QStringLiteral("note"));
    e.hasReceiptPhoto = drapeauObligatoire(json, QStringLiteral("hasReceiptPhoto"));
    e.recordedAt = instant(json, QStringLiteral("recordedAt")).toLocalTime();
    e.cancelled = drapeau(json, QStringLiteral("cancelled"), false);
    e.cancellable = drapeau(json, QStringLiteral("cancellable"), false);
    e.editable = drapeau(json, QStringLiteral("editable"), false);
    // Checked, not kept.
    texteOptionnel(json, QStringLiteral("productId"));
    return e;
}
