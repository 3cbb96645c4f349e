#include "features/customer/domain/credit_records.h"

#include "core/errors/app_errors.h"
#include "core/validation/record_fields.h"

#include <QJsonArray>
#include <QTimeZone>
#include <algorithm>

using namespace champs;

namespace {

QDateTime instantLocal(const QJsonObject& json, const QString& cle)
{
    return instant(json, cle).toLocalTime();
}

std::optional<QDateTime> instantLocalOptionnel(const QJsonObject& json, const QString& cle)
{
    std::optional<QDateTime> value = instantOptionnel(json, cle);
    if (value)
        value = value->toLocalTime();
    return value;
}

// A calendar date "yyyy-MM-dd", meaning that local day: no time-zone conversion.
std::optional<QDate> dateOptionnelle(const QJsonObject& json, const QString& cle)
{
    const std::optional<QString> text = texteOptionnel(json, cle);
    if (!text)
        return std::nullopt;
    const QDate date = QDate::fromString(text->left(10), Qt::ISODate);
    if (!date.isValid())
        throw ArgumentError(QStringLiteral("Date invalide pour « ") + cle + QStringLiteral(" »."));
    return date;
}

// A list of objects; missing or null is empty unless required.
template <typename T, typename Parse>
QList<T> liste(const QJsonObject& json, const QString& cle, bool requise, Parse parse)
{
    const QJsonValue value = json.value(cle);
    if (value.isUndefined() || value.isNull()) {
        if (requise)
            throw ArgumentError(QStringLiteral("Champ obligatoire manquant : ") + cle);
        return {};
    }
    if (!value.isArray())
        throw ArgumentError(QStringLiteral("Type incorrect pour le champ ") + cle);
    QList<T> items;
    for (const QJsonValue& element : value.toArray()) {
        if (!element.isObject())
            throw ArgumentError(QStringLiteral("Type incorrect dans la liste ") + cle);
        items.append(parse(element.toObject()));
    }
    return items;
}

QJsonObject objet(const QJsonObject& json, const QString& cle)
{
    const QJsonValue value = json.value(cle);
    if (!value.isObject())
        throw ArgumentError(QStringLiteral("Champ obligatoire manquant : ") + cle);
    return value.toObject();
}

// Whole numbers are read as numbers and truncated.
int entierTronque(const QJsonObject& json, const QString& cle)
{
    return int(nombre(json, cle));
}

std::optional<int> entierTronqueOptionnel(const QJsonObject& json, const QString& cle)
{
    const std::optional<double> v = nombreOptionnel(json, cle);
    return v ? std::optional<int>(int(*v)) : std::nullopt;
}

} // namespace

CreditSaleSummary CreditSaleSummary::fromJson(const QJsonObject& json)
{
    CreditSaleSummary s;
    s.saleId = texte(json, QStringLiteral("saleId"));
    s.creditAmount = nombre(json, QStringLiteral("creditAmount"));
    s.amountDue = nombre(json, QStringLiteral("amountDue"));
    if (!json.value(QStringLiteral("settled")).isBool())
        throw ArgumentError(QStringLiteral("Champ obligatoire manquant : settled"));
    s.settled = json.value(QStringLiteral("settled")).toBool();
    s.dueDate = dateOptionnelle(json, QStringLiteral("dueDate"));
    s.createdAt = instantLocal(json, QStringLiteral("createdAt"));
    return s;
}

PurchaseSummary PurchaseSummary::fromJson(const QJsonObject& json)
{
    PurchaseSummary p;
    p.purchaseCount = int(nombreOu(json, QStringLiteral("purchaseCount"), 0));
    p.totalSpent = nombreOu(json, QStringLiteral("totalSpent"), 0);
    p.averageBasket = nombreOptionnel(json, QStringLiteral("averageBasket"));
    p.currency = texteOu(json, QStringLiteral("currency"), QString());
    p.lastPurchaseAt = instantLocalOptionnel(json, QStringLiteral("lastPurchaseAt"));
    p.firstPurchaseAt = instantLocalOptionnel(json, QStringLiteral("firstPurchaseAt"));
    return p;
}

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
    CustomerDetail d;
    d.customer = Customer::fromJson(objet(json, QStringLiteral("customer")));
    d.balance = nombre(json, QStringLiteral("balance"));
    d.balanceCurrency = texte(json, QStringLiteral("balanceCurrency"));
    d.creditHistory
        = liste<CreditSaleSummary>(json, QStringLiteral("creditHistory"), false, &CreditSaleSummary::fromJson);
    const auto brut = [](const QJsonObject& o) { return o; };
    d.purchaseHistory = liste<QJsonObject>(json, QStringLiteral("purchaseHistory"), false, brut);
    d.reliabilityScore = nombreOptionnel(json, QStringLiteral("reliabilityScore"));
    const QJsonValue summary = json.value(QStringLiteral("purchaseSummary"));
    if (summary.isObject())
        d.purchaseSummary = PurchaseSummary::fromJson(summary.toObject());
    else if (!summary.isUndefined() && !summary.isNull())
        throw ArgumentError(QStringLiteral("Type incorrect pour le champ purchaseSummary"));
    d.activeLayaways = liste<QJsonObject>(json, QStringLiteral("activeLayaways"), false, brut);
    return d;
}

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
        break;
    }
    return QStringLiteral("Pas encore échu");
}

ReceivableAging ReceivableAging::fromJson(const QJsonObject& json)
{
    nombre(json, QStringLiteral("customers"));
    return { agingBucketFromCode(texte(json, QStringLiteral("bucket"))), nombre(json, QStringLiteral("amount")) };
}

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

bool memeJourLocal(const std::optional<QDateTime>& instant, const QDateTime& now)
{
    return instant && instant->toLocalTime().date() == now.toLocalTime().date();
}

ReceivableDebtor ReceivableDebtor::fromJson(const QJsonObject& json)
{
    ReceivableDebtor d;
    d.customerId = texte(json, QStringLiteral("customerId"));
    d.name = texte(json, QStringLiteral("name"));
    d.phone = texteOu(json, QStringLiteral("phone"), QString());
    d.balance = nombre(json, QStringLiteral("balance"));
    d.overdue = nombre(json, QStringLiteral("overdue"));
    d.oldestOverdueDays = entierTronqueOptionnel(json, QStringLiteral("oldestOverdueDays"));
    d.reliabilityScore = nombreOptionnel(json, QStringLiteral("reliabilityScore"));
    d.averageDelayDays = entierTronqueOptionnel(json, QStringLiteral("averageDelayDays"));
    d.lastPaymentAt = instantLocalOptionnel(json, QStringLiteral("lastPaymentAt"));
    d.lastRemindedAt = instantLocalOptionnel(json, QStringLiteral("lastRemindedAt"));
    d.remindersSent = entierTronqueOptionnel(json, QStringLiteral("remindersSent")).value_or(0);
    d.risk = debtRiskFromCode(texteOptionnel(json, QStringLiteral("risk")));
    return d;
}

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
    if (newOverdue <= 0)
        copy.oldestOverdueDays.reset();
    copy.lastPaymentAt = now;
    return copy;
}

Receivables Receivables::fromJson(const QJsonObject& json)
{
    Receivables r;
    r.currency = texte(json, QStringLiteral("currency"));
    r.totalOwed = nombre(json, QStringLiteral("totalOwed"));
    r.overdue = nombre(json, QStringLiteral("overdue"));
    r.atRisk = nombre(json, QStringLiteral("atRisk"));
    r.collectedLast30Days = nombre(json, QStringLiteral("collectedLast30Days"));
    r.customersOwing = entierTronque(json, QStringLiteral("customersOwing"));
    r.customersOverdue = entierTronque(json, QStringLiteral("customersOverdue"));
    r.aging = liste<ReceivableAging>(json, QStringLiteral("aging"), true, &ReceivableAging::fromJson);
    r.customers = liste<ReceivableDebtor>(json, QStringLiteral("customers"), true, &ReceivableDebtor::fromJson);
    return r;
}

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
        const double applied = std::min(amount, debtor.balance);
        const double appliedOverdue = std::min(applied, debtor.overdue);
        offTotal += applied;
        offOverdue += appliedOverdue;
        if (debtor.balance - applied > toleranceCredit)
            left.append(debtor.avecSoldes(debtor.balance - applied, debtor.overdue - appliedOverdue, now));
    }
    if (offTotal <= 0)
        return *this;
    Receivables net = *this;
    net.totalOwed = std::max(0.0, totalOwed - offTotal);
    net.overdue = std::max(0.0, overdue - offOverdue);
    net.collectedLast30Days = collectedLast30Days + offTotal;
    net.customersOwing = int(left.size());
    net.customersOverdue
        = int(std::count_if(left.cbegin(), left.cend(), [](const ReceivableDebtor& d) { return d.overdue > 0; }));
    net.customers = left;
    return net;
}

DueReminder DueReminder::fromJson(const QJsonObject& json)
{
    DueReminder r;
    r.saleId = texte(json, QStringLiteral("saleId"));
    r.customerId = texte(json, QStringLiteral("customerId"));
    r.customerName = texte(json, QStringLiteral("customerName"));
    r.customerPhone = texte(json, QStringLiteral("customerPhone"));
    r.amountDue = nombre(json, QStringLiteral("amountDue"));
    r.currency = texte(json, QStringLiteral("currency"));
    r.dueDate = dateOptionnelle(json, QStringLiteral("dueDate"));
    if (!r.dueDate)
        throw ArgumentError(QStringLiteral("Champ obligatoire manquant : dueDate"));
    if (!json.value(QStringLiteral("overdue")).isBool())
        throw ArgumentError(QStringLiteral("Champ obligatoire manquant : overdue"));
    r.overdue = json.value(QStringLiteral("overdue")).toBool();
    r.lastRemindedAt = instantLocalOptionnel(json, QStringLiteral("lastRemindedAt"));
    r.lastReminderChannel = texteOptionnel(json, QStringLiteral("lastReminderChannel"));
    r.remindersSent = entierTronqueOptionnel(json, QStringLiteral("remindersSent")).value_or(0);
    return r;
}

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
    texte(json, QStringLiteral("customerId"));
    GlobalRepaymentResult r;
    r.amountPaid = nombre(json, QStringLiteral("amountPaid"));
    r.remainingBalance = nombre(json, QStringLiteral("remainingBalance"));
    r.currency = texte(json, QStringLiteral("currency"));
    const auto allocation = [](const QJsonObject& o) {
        texte(o, QStringLiteral("saleId"));
        nombre(o, QStringLiteral("amount"));
        return drapeau(o, QStringLiteral("settled"), false);
    };
    r.allocationsSettled = liste<bool>(json, QStringLiteral("allocations"), false, allocation);
    return r;
}

int GlobalRepaymentResult::settledCount() const
{
    return int(std::count(allocationsSettled.cbegin(), allocationsSettled.cend(), true));
}
