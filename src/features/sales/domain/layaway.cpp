/*
 * Reads and writes layaways as JSON and works out what is paid and what is left on them. Tables of
 * fields drive the reading; a line is also written from its table, while payments and layaways are
 * written by hand, so a field added to one of those tables must be added to its `toJson` too.
 * `avecVersementsEnAttente` merges queued payments into a copy, where they count in the paid and
 * remaining amounts. `lireMontantDeVersement` checks a typed instalment against the amount left.
 */
#include "features/sales/domain/layaway.h"

#include "core/formatting/money_format.h"
#include "core/validation/champs_json.h"
#include "core/validation/nombre_saisi.h"
#include "features/customer/domain/credit_records.h"
#include "platform/errors/app_errors.h"

#include <QJsonArray>
#include <QSet>
#include <algorithm>

namespace {

// An absent value is written as an explicit null, so its key is in the object either way.
QJsonValue textOrNull(const std::optional<QString>& text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

} // namespace

LayawayStatus layawayStatusFromCode(const QJsonValue& code)
{
    if (code == QJsonValue(QStringLiteral("HANDED_OVER")))
        return LayawayStatus::handedOver;
    if (code == QJsonValue(QStringLiteral("CANCELLED")))
        return LayawayStatus::cancelled;
    // A missing or unknown code also ends here, so reading a status does not fail.
    return LayawayStatus::active;
}

QString layawayStatusCode(LayawayStatus status)
{
    switch (status) {
    case LayawayStatus::handedOver:
        return QStringLiteral("HANDED_OVER");
    case LayawayStatus::cancelled:
        return QStringLiteral("CANCELLED");
    case LayawayStatus::active:
        break;
    }
    return QStringLiteral("ACTIVE");
}

namespace {

const QList<champs_json::Champ<LayawayLine>>& champsDeLaLigne()
{
    using namespace champs_json;
    using R = LayawayLine;
    static const QList<Champ<R>> champs { requis("productId", &R::productId), requis("quantity", &R::quantity),
        requis("unitPrice", &R::unitPrice), requis("lineTotal", &R::lineTotal) };
    return champs;
}

} // namespace

LayawayLine LayawayLine::fromJson(const QJsonObject& json)
{
    return champs_json::lire(json, champsDeLaLigne());
}

QJsonObject LayawayLine::toJson() const
{
    return champs_json::ecrire(*this, champsDeLaLigne());
}

LayawayPayment LayawayPayment::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = LayawayPayment;
    // `pending` has no entry in the table, so a payment read from JSON keeps the value the struct
    // starts with.
    static const QList<Champ<R>> champs { requis("id", &R::id), requis("method", &R::method),
        requis("amount", &R::amount), enHeureLocale(requis("recordedAt", &R::recordedAt), &R::recordedAt),
        champ("recordedByLabel", &R::recordedByLabel) };
    return lire(json, champs);
}

QJsonObject LayawayPayment::toJson() const
{
    // Converting to the time's own offset makes the ISO text carry it, such as +01:00. Qt writes a
    // plain local time without an offset, and the instant would then depend on the reader's time
    // zone.
    return { { QStringLiteral("id"), id }, { QStringLiteral("method"), method }, { QStringLiteral("amount"), amount },
        { QStringLiteral("recordedAt"),
            recordedAt.toOffsetFromUtc(recordedAt.offsetFromUtc()).toString(Qt::ISODateWithMs) },
        { QStringLiteral("recordedByLabel"), textOrNull(recordedByLabel) } };
}

Layaway Layaway::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = Layaway;
    // A layaway without a currency reads as XAF, and one with an unknown status reads as active.
    static const QList<Champ<R>> champs { requis("id", &R::id), requis("shopId", &R::shopId),
        requis("customerId", &R::customerId), champ("customerName", &R::customerName),
        champ("customerPhone", &R::customerPhone), champ("lines", &R::lines), requis("totalAmount", &R::totalAmount),
        ou("currency", &R::currency, QStringLiteral("XAF")),
        luPar("status", &R::status, [](const QJsonValue& code, const QString&) { return layawayStatusFromCode(code); }),
        champ("payments", &R::payments), enHeureLocale(requis("createdAt", &R::createdAt), &R::createdAt),
        champ("createdByUserEmail", &R::createdByUserEmail), champ("saleId", &R::saleId),
        enHeureLocale(champ("closedAt", &R::closedAt), &R::closedAt) };
    return lire(json, champs);
}

QJsonObject Layaway::toJson() const
{
    QJsonArray lineArray;
    for (const LayawayLine& line : lines)
        lineArray.append(line.toJson());
    QJsonArray paymentArray;
    // Pending payments stay out: the JSON has no key for `pending`, so once written they could not
    // be told from recorded ones.
    for (const LayawayPayment& payment : payments)
        if (!payment.pending)
            paymentArray.append(payment.toJson());
    const auto iso
        = [](const QDateTime& t) { return t.toOffsetFromUtc(t.offsetFromUtc()).toString(Qt::ISODateWithMs); };
    return {
        { QStringLiteral("id"), id },
        { QStringLiteral("shopId"), shopId },
        { QStringLiteral("customerId"), customerId },
        { QStringLiteral("customerName"), textOrNull(customerName) },
        { QStringLiteral("customerPhone"), textOrNull(customerPhone) },
        { QStringLiteral("lines"), lineArray },
        { QStringLiteral("totalAmount"), totalAmount },
        { QStringLiteral("currency"), currency },
        { QStringLiteral("status"), layawayStatusCode(status) },
        { QStringLiteral("payments"), paymentArray },
        { QStringLiteral("createdAt"), iso(createdAt) },
        { QStringLiteral("createdByUserEmail"), textOrNull(createdByUserEmail) },
        { QStringLiteral("saleId"), textOrNull(saleId) },
        { QStringLiteral("closedAt"), closedAt ? QJsonValue(iso(*closedAt)) : QJsonValue(QJsonValue::Null) },
    };
}

double Layaway::paidAmount() const
{
    // Pending payments count too, so the amount left falls as soon as a queued instalment is
    // merged in.
    double sum = 0;
    for (const LayawayPayment& p : payments)
        sum += p.amount;
    return sum;
}

double Layaway::remainingAmount() const
{
    // Below the credit tolerance nothing is left: the binary noise of a sum of instalments never keeps a
    // layaway from being fully paid.
    const double left = totalAmount - paidAmount();
    // A negative difference is below the tolerance as well, so an overpaid layaway has 0 left, not
    // a negative amount.
    return left < toleranceCredit ? 0 : left;
}

bool Layaway::hasPendingPayments() const
{
    return std::any_of(payments.cbegin(), payments.cend(), [](const LayawayPayment& p) { return p.pending; });
}

QList<LayawayPayment> Layaway::paymentsChronologiques() const
{
    QList<LayawayPayment> sorted = payments;
    std::stable_sort(sorted.begin(), sorted.end(), [](const LayawayPayment& a, const LayawayPayment& b) {
        // Payments of the same instant are ordered by identifier, so the result does not depend on
        // the order in which they were received or merged.
        if (a.recordedAt != b.recordedAt)
            return a.recordedAt < b.recordedAt;
        return a.id < b.id;
    });
    return sorted;
}

Layaway Layaway::avecVersementsEnAttente(const QList<LayawayPayment>& queued) const
{
    // The same instalment may be both in the layaway and in the queue; comparing identifiers keeps
    // it from counting twice. With a and b in the layaway and b and c queued, only c is added.
    QSet<QString> known;
    for (const LayawayPayment& p : payments)
        known.insert(p.id);
    Layaway result = *this;
    for (const LayawayPayment& p : queued)
        if (!known.contains(p.id))
            result.payments.append(p);
    return result;
}

std::variant<double, QString> lireMontantDeVersement(const QString& text, double remaining, const QString& currency)
{
    const std::optional<double> lu = lireNombreSaisi(text);
    // Written as "not above 0" so that NaN is refused too; a test for 0 or below would let it
    // through.
    if (!lu || !(*lu > 0))
        return QStringLiteral("Entrez un montant.");
    // The excess is refused with a sentence that names the amount left, rather than cut down
    // silently.
    if (exceedsAmountLeft(*lu, remaining))
        return QStringLiteral("Il ne reste que ") + formatMoneyForDocument(remaining, currency)
            + QStringLiteral(" à payer.");
    // Callers should record this amount rather than the typed one, since `amountRecordedAgainst`
    // settles it against what remains.
    return amountRecordedAgainst(*lu, remaining);
}
