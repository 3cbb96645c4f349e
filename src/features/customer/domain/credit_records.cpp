/*
 * Turns the JSON of credit sales, purchases, customer files, receivables, due reminders and
 * repayment answers into records, and derives adjusted copies of them. Each fromJson hands the
 * object and a static table of fields to the shared `lire`; the larger records name nested ones in
 * their tables, so one call decodes a whole tree. The adjusting methods are const and return a new
 * value, which leaves the record as decoded available to the caller. Nothing here reads the clock:
 * the current time comes in as an argument.
 */
#include "features/customer/domain/credit_records.h"

#include "core/validation/champs_json.h"
#include "core/validation/record_fields.h"
#include "platform/errors/app_errors.h"

#include <QJsonArray>
#include <QTimeZone>
#include <algorithm>

namespace {

// A calendar date "yyyy-MM-dd", meaning that local day: no time-zone conversion.
std::optional<QDate> dateOptionnelle(const QJsonValue& valeur, const QString& cle)
{
    if (champs::absent(valeur))
        return std::nullopt;
    // Keeping the first ten characters lets a full timestamp pass as its date:
    // "2024-03-05T22:30:00Z" gives 5 March whatever the device's time zone.
    const QDate date = QDate::fromString(champs::textOf(valeur, cle).left(10), Qt::ISODate);
    if (!date.isValid())
        champs::notIsoDate(cle);
    return date;
}

// Whole numbers are read as numbers and truncated.
std::optional<int> entierTronqueOptionnel(const QJsonValue& valeur, const QString& cle)
{
    // Tested first so that a missing number stays distinct from a real 0.
    if (champs::absent(valeur))
        return std::nullopt;
    return champs_json::partieEntiere(valeur, cle);
}

// One sale a global repayment went to: whether it settled that sale.
struct AllocationRead
{
    // The sale's id and amount are named in the table below but have no member here: an allocation
    // is reduced to this flag.
    bool settled = false;

    static AllocationRead fromJson(const QJsonObject& json)
    {
        using namespace champs_json;
        using R = AllocationRead;
        static const QList<Champ<R>> champs { exige(verifie<R, QString>("saleId")), exige(verifie<R, double>("amount")),
            champLu("settled", &R::settled) };
        return lire(json, champs);
    }
};

} // namespace

CreditSaleSummary CreditSaleSummary::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = CreditSaleSummary;
    // `dueDate` is a calendar day and goes through dateOptionnelle, while `createdAt` is an
    // instant and is put in local time. The table is static, so it is built on the first call and
    // reused for every later row.
    static const QList<Champ<R>> champs { requis("saleId", &R::saleId), requis("creditAmount", &R::creditAmount),
        requis("amountDue", &R::amountDue), requis("settled", &R::settled),
        luPar("dueDate", &R::dueDate, dateOptionnelle),
        enHeureLocale(requis("createdAt", &R::createdAt), &R::createdAt) };
    return lire(json, champs);
}

PurchaseSummary PurchaseSummary::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = PurchaseSummary;
    static const QList<Champ<R>> champs { luPar("purchaseCount", &R::purchaseCount, partieEntiereOu<0>),
        champ("totalSpent", &R::totalSpent), champ("averageBasket", &R::averageBasket), champ("currency", &R::currency),
        enHeureLocale(champ("lastPurchaseAt", &R::lastPurchaseAt), &R::lastPurchaseAt),
        enHeureLocale(champ("firstPurchaseAt", &R::firstPurchaseAt), &R::firstPurchaseAt) };
    return lire(json, champs);
}

// Counts calendar days, not spans of 24 hours: a purchase at 23:50 yesterday gives 1 at 00:10
// today. None without a purchase, and negative if the last purchase is dated after today.
std::optional<int> PurchaseSummary::daysSinceLastPurchase(const QDateTime& now) const
{
    if (!lastPurchaseAt)
        return std::nullopt;
    // Midnights in UTC of the two local dates: a daylight-saving change cannot shift the count.
    const QDateTime from(lastPurchaseAt->toLocalTime().date(), QTime(0, 0), QTimeZone::utc());
    const QDateTime to(now.toLocalTime().date(), QTime(0, 0), QTimeZone::utc());
    return int(from.daysTo(to));
}

CustomerDetail CustomerDetail::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = CustomerDetail;
    static const QList<Champ<R>> champs { requiredRead("customer", &R::customer), requis("balance", &R::balance),
        requis("balanceCurrency", &R::balanceCurrency), champLu("creditHistory", &R::creditHistory),
        champLu("purchaseHistory", &R::purchaseHistory), champLu("reliabilityScore", &R::reliabilityScore),
        champLu("purchaseSummary", &R::purchaseSummary), champLu("activeLayaways", &R::activeLayaways) };
    return lire(json, champs);
}

// The caller computes the net figures and this only puts them in place, so the four arguments must
// come from the same set of unsent repayments. Purchases, reliability score and layaways stay as
// decoded.
CustomerDetail CustomerDetail::withPendingRepayments(
    QList<CreditSaleSummary> history, Customer netCustomer, double netBalance, double pendingTotal) const
{
    CustomerDetail copy = *this;
    copy.creditHistory = std::move(history);
    copy.customer = std::move(netCustomer);
    copy.balance = netBalance;
    copy.pendingRepaymentTotal = pendingTotal;
    return copy;
}

AgingBucket agingBucketFromCode(const QString& code)
{
    if (code == QLatin1String("UP_TO_30"))
        return AgingBucket::upTo30;
    if (code == QLatin1String("FROM_31_TO_60"))
        return AgingBucket::from31To60;
    if (code == QLatin1String("FROM_61_TO_90"))
        return AgingBucket::from61To90;
    if (code == QLatin1String("OVER_90"))
        return AgingBucket::over90;
    // An unknown code falls here too, so a bucket this build does not know is shown as not yet due
    // instead of failing the whole reading.
    return AgingBucket::current;
}

QString agingBucketLabel(AgingBucket bucket)
{
    switch (bucket) {
    case AgingBucket::upTo30:
        return QStringLiteral("Jusqu'à 30 jours");
    case AgingBucket::from31To60:
        return QStringLiteral("31 à 60 jours");
    case AgingBucket::from61To90:
        return QStringLiteral("61 à 90 jours");
    case AgingBucket::over90:
        return QStringLiteral("Plus de 90 jours");
    case AgingBucket::current:
        // Leaves the switch for the label at the end, which also gives the function a result for a
        // value outside the enumeration.
        break;
    }
    return QStringLiteral("Pas encore échu");
}

ReceivableAging ReceivableAging::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = ReceivableAging;
    // `customers` has no member behind it: the entry is in the table without its value being kept.
    static const QList<Champ<R>> champs { exige(verifie<R, double>("customers")),
        exige(luPar("bucket", &R::bucket,
            [](const QJsonValue& valeur, const QString& cle) {
                return agingBucketFromCode(Codec<QString>::lire(valeur, cle));
            })),
        requis("amount", &R::amount) };
    return lire(json, champs);
}

// An empty optional equals neither string, so a missing code ends as low, just as an unknown one
// does.
DebtRisk debtRiskFromCode(const std::optional<QString>& code)
{
    if (code == QStringLiteral("HIGH"))
        return DebtRisk::high;
    if (code == QStringLiteral("MEDIUM"))
        return DebtRisk::medium;
    return DebtRisk::low;
}

QString debtRiskLabel(DebtRisk risk)
{
    switch (risk) {
    case DebtRisk::medium:
        return QStringLiteral("À surveiller");
    case DebtRisk::high:
        return QStringLiteral("À risque");
    case DebtRisk::low:
        break;
    }
    return QStringLiteral("Sans souci");
}

// Both instants are brought to local time before their dates are compared, so 23:30 UTC may
// already belong to the next day. False without an instant.
bool memeJourLocal(const std::optional<QDateTime>& instant, const QDateTime& now)
{
    return instant && instant->toLocalTime().date() == now.toLocalTime().date();
}

ReceivableDebtor ReceivableDebtor::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = ReceivableDebtor;
    static const QList<Champ<R>> champs { requis("customerId", &R::customerId), requis("name", &R::name),
        champ("phone", &R::phone), requis("balance", &R::balance), requis("overdue", &R::overdue),
        luPar("oldestOverdueDays", &R::oldestOverdueDays, entierTronqueOptionnel),
        champ("reliabilityScore", &R::reliabilityScore),
        luPar("averageDelayDays", &R::averageDelayDays, entierTronqueOptionnel),
        enHeureLocale(champ("lastPaymentAt", &R::lastPaymentAt), &R::lastPaymentAt),
        enHeureLocale(champ("lastRemindedAt", &R::lastRemindedAt), &R::lastRemindedAt),
        luPar("remindersSent", &R::remindersSent, partieEntiereOu<0>),
        luPar("risk", &R::risk, [](const QJsonValue& valeur, const QString& cle) {
            // The string is read only when there is one; a debtor without a risk goes through as
            // empty and becomes low.
            return debtRiskFromCode(absent(valeur) ? std::nullopt : std::optional(Codec<QString>::lire(valeur, cle)));
        }) };
    return lire(json, champs);
}

// Each call adds one to the count, so apply it once per reminder sent.
ReceivableDebtor ReceivableDebtor::copyWithReminderTrace(const QDateTime& at) const
{
    ReceivableDebtor copy = *this;
    copy.lastRemindedAt = at;
    copy.remindersSent += 1;
    return copy;
}

ReceivableDebtor ReceivableDebtor::avecSoldes(double newBalance, double newOverdue, const QDateTime& now) const
{
    ReceivableDebtor copy = *this;
    copy.balance = newBalance;
    copy.overdue = newOverdue;
    // With nothing overdue any more, an age for the oldest overdue debt would contradict the zero
    // amount.
    if (newOverdue <= 0)
        copy.oldestOverdueDays.reset();
    // The repayment that changed the balances counts as the latest payment, dated by the caller's
    // `now`.
    copy.lastPaymentAt = now;
    return copy;
}

Receivables Receivables::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = Receivables;
    static const QList<Champ<R>> champs { requis("currency", &R::currency), requis("totalOwed", &R::totalOwed),
        requis("overdue", &R::overdue), requis("atRisk", &R::atRisk),
        requis("collectedLast30Days", &R::collectedLast30Days),
        exige(luPar("customersOwing", &R::customersOwing, partieEntiere)),
        exige(luPar("customersOverdue", &R::customersOverdue, partieEntiere)), requiredRead("aging", &R::aging),
        requiredRead("customers", &R::customers) };
    return lire(json, champs);
}

// `pending` holds one total per customer id. A debtor with balance 100, overdue 40 and 60 pending
// keeps balance 40 and overdue 0; totalOwed loses 60, overdue loses 40 and collectedLast30Days
// gains 60. The currency, atRisk and the aging buckets are carried over unchanged.
Receivables Receivables::avecRemboursementsEnAttente(const QHash<QString, double>& pending, const QDateTime& now) const
{
    if (pending.isEmpty())
        return *this;
    double offTotal = 0;
    double offOverdue = 0;
    QList<ReceivableDebtor> left;
    for (const ReceivableDebtor& debtor : customers) {
        const double amount = pending.value(debtor.customerId, 0);
        if (amount <= 0) {
            left.append(debtor);
            continue;
        }
        // Capped at the balance: 150 pending against 100 owed takes off 100, and the excess enters
        // no total.
        const double applied = std::min(amount, debtor.balance);
        // The overdue part is paid first, up to what is overdue.
        const double appliedOverdue = std::min(applied, debtor.overdue);
        offTotal += applied;
        offOverdue += appliedOverdue;
        // A debtor whose remainder is within the tolerance leaves the list, and so the counts
        // below.
        if (debtor.balance - applied > toleranceCredit)
            left.append(debtor.avecSoldes(debtor.balance - applied, debtor.overdue - appliedOverdue, now));
    }
    // Reached when the pending customers are not among these debtors or owe nothing.
    if (offTotal <= 0)
        return *this;
    Receivables net = *this;
    // The totals are decoded separately from the debtors' balances, so subtracting the sum of
    // those may overshoot; zero is the floor.
    net.totalOwed = std::max(0.0, totalOwed - offTotal);
    net.overdue = std::max(0.0, overdue - offOverdue);
    net.collectedLast30Days = collectedLast30Days + offTotal;
    // Both counts are retaken from the remaining list, so they agree with the rows shown.
    net.customersOwing = int(left.size());
    net.customersOverdue
        = int(std::count_if(left.cbegin(), left.cend(), [](const ReceivableDebtor& d) { return d.overdue > 0; }));
    net.customers = left;
    return net;
}

DueReminder DueReminder::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = DueReminder;
    // dateOptionnelle alone lets an absent date through, hence the `exige` around it here, unlike
    // in CreditSaleSummary.
    static const QList<Champ<R>> champs { requis("saleId", &R::saleId), requis("customerId", &R::customerId),
        requis("customerName", &R::customerName), requis("customerPhone", &R::customerPhone),
        requis("amountDue", &R::amountDue), requis("currency", &R::currency),
        exige(luPar("dueDate", &R::dueDate, dateOptionnelle)), requis("overdue", &R::overdue),
        enHeureLocale(champ("lastRemindedAt", &R::lastRemindedAt), &R::lastRemindedAt),
        champ("lastReminderChannel", &R::lastReminderChannel),
        luPar("remindersSent", &R::remindersSent, partieEntiereOu<0>) };
    return lire(json, champs);
}

// Unlike the debtor's trace, this one also replaces the channel, so date and channel describe the
// same reminder.
DueReminder DueReminder::copyWithReminderTrace(const QDateTime& at, const QString& channel) const
{
    DueReminder copy = *this;
    copy.lastRemindedAt = at;
    copy.lastReminderChannel = channel;
    copy.remindersSent += 1;
    return copy;
}

GlobalRepaymentResult GlobalRepaymentResult::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = GlobalRepaymentResult;
    // Keeps one flag per allocation, in the answer's order. The lambda captures nothing, which
    // matters because the static table built from it outlives this call.
    const auto settledFlags = [](const QJsonValue& valeur, const QString& cle) {
        QList<bool> settled;
        for (const AllocationRead& allocation : listeDepuis<AllocationRead>(valeur, cle))
            settled.append(allocation.settled);
        return settled;
    };
    static const QList<Champ<R>> champs { exige(verifie<R, QString>("customerId")),
        requis("amountPaid", &R::amountPaid), requis("remainingBalance", &R::remainingBalance),
        requis("currency", &R::currency), luPar("allocations", &R::allocationsSettled, settledFlags) };
    return lire(json, champs);
}

// Flags true, false, true give 2; no allocations give 0.
int GlobalRepaymentResult::settledCount() const
{
    return int(std::count(allocationsSettled.cbegin(), allocationsSettled.cend(), true));
}
