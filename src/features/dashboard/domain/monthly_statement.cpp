/*
 * Converts the monthly statement and its nested records to and from JSON, then derives from the
 * decoded values what is shown to the owner. Reading and writing both run over one field list per
 * record, given by champsDe; the records with a month label add a step that falls back to the
 * month itself. The remaining methods change nothing: they answer whether a section has content,
 * build rows and sentences in French, and work out shares of the revenue. Sections with nothing to
 * say come back empty or none, so a caller can leave them out.
 */
#include "features/dashboard/domain/monthly_statement.h"

#include "core/formatting/money_format.h"
#include "core/formatting/phone_formatter.h"
#include "core/formatting/pluriel.h"
#include "core/formatting/taux_format.h"
#include "features/catalog/domain/units_of_measure.h"
#include "features/dashboard/domain/statement_wording.h"

#include <QDate>
#include <cmath>

using champs_json::absent;
using champs_json::Champ;
using champs_json::champ;
using champs_json::ecrire;
using champs_json::lire;
using champs_json::listeDepuis;
using champs_json::omisSiAbsent;
using champs_json::ou;
using champs_json::requis;

namespace {

// Gives the field list of record R. R cannot be deduced from arguments, so callers write
// champsDe<R>(); each specialisation below is picked out by its return type. The general form has
// no body, so a record used without its own list does not build.
template <typename R> const QList<Champ<R>>& champsDe();

template <> const QList<Champ<AmountByKey>>& champsDe()
{
    // An amount without its key could not be placed, hence requis for the key alone. As in the
    // lists below, the static is built at the first call and shared afterwards, so the returned
    // reference stays valid.
    static const QList<Champ<AmountByKey>> c { requis("key", &AmountByKey::key),
        champ("amount", &AmountByKey::amount) };
    return c;
}

template <> const QList<Champ<StatementProductLine>>& champsDe()
{
    using R = StatementProductLine;
    static const QList<Champ<R>> c { champ("productName", &R::productName), champ("quantity", &R::quantity),
        champ("unitLabel", &R::unitLabel), champ("amount", &R::amount) };
    return c;
}

template <> const QList<Champ<StatementUnitQuantity>>& champsDe()
{
    using R = StatementUnitQuantity;
    static const QList<Champ<R>> c { champ("unitLabel", &R::unitLabel), champ("quantity", &R::quantity) };
    return c;
}

template <> const QList<Champ<StatementSellerLine>>& champsDe()
{
    using R = StatementSellerLine;
    // sellerName is the one field here given its own fallback text. margin is an optional member:
    // a seller whose margin is unknown stays distinct from one whose margin is 0, and
    // aDesMargesParVendeur relies on that.
    static const QList<Champ<R>> c { ou("sellerName", &R::sellerName, QStringLiteral("Non attribué")),
        champ("salesCount", &R::salesCount), champ("revenue", &R::revenue), champ("returned", &R::returned),
        champ("net", &R::net), champ("share", &R::share), champ("margin", &R::margin) };
    return c;
}

template <> const QList<Champ<StatementCustomerToChase>>& champsDe()
{
    using R = StatementCustomerToChase;
    static const QList<Champ<R>> c { champ("customerName", &R::customerName), champ("amountDue", &R::amountDue),
        champ("oldestDueDate", &R::oldestDueDate), champ("daysLate", &R::daysLate),
        champ("salesCount", &R::salesCount) };
    return c;
}

template <> const QList<Champ<StatementSupplierLine>>& champsDe()
{
    using R = StatementSupplierLine;
    static const QList<Champ<R>> c { champ("supplierName", &R::supplierName), champ("outstanding", &R::outstanding),
        champ("overdue", &R::overdue), champ("oldestDueDate", &R::oldestDueDate),
        champ("invoiceCount", &R::invoiceCount) };
    return c;
}

template <> const QList<Champ<StatementSuppliers>>& champsDe()
{
    using R = StatementSuppliers;
    static const QList<Champ<R>> c { champ("purchased", &R::purchased), champ("paid", &R::paid),
        champ("outstanding", &R::outstanding), champ("overdue", &R::overdue),
        champ("overdueSuppliers", &R::overdueSuppliers), champ("supplierCount", &R::supplierCount),
        champ("debts", &R::debts) };
    return c;
}

template <> const QList<Champ<StatementExpiringLine>>& champsDe()
{
    using R = StatementExpiringLine;
    static const QList<Champ<R>> c { champ("productName", &R::productName), champ("expiryDate", &R::expiryDate),
        champ("quantity", &R::quantity), champ("unitLabel", &R::unitLabel), champ("value", &R::value),
        champ("daysLeft", &R::daysLeft) };
    return c;
}

template <> const QList<Champ<StatementExpiry>>& champsDe()
{
    using R = StatementExpiry;
    static const QList<Champ<R>> c { champ("count", &R::count), champ("value", &R::value),
        champ("valueIsPartial", &R::valueIsPartial), champ("lines", &R::lines) };
    return c;
}

template <> const QList<Champ<StatementLateArrivals>>& champsDe()
{
    using R = StatementLateArrivals;
    static const QList<Champ<R>> c { champ("salesCount", &R::salesCount), champ("salesTotal", &R::salesTotal),
        champ("expensesCount", &R::expensesCount), champ("expensesTotal", &R::expensesTotal) };
    return c;
}

template <> const QList<Champ<StatementPreviousMonth>>& champsDe()
{
    using R = StatementPreviousMonth;
    // "monthLabel" falls back to the previous month's "month", which is read but never written back.
    static const QList<Champ<R>> c { champ("monthLabel", &R::monthLabel), champ("salesCount", &R::salesCount),
        champ("revenue", &R::revenue), champ("profit", &R::profit), champ("profitIsPartial", &R::profitIsPartial),
        champ("stockValue", &R::stockValue), champ("revenueChange", &R::revenueChange),
        champ("profitChange", &R::profitChange), champ("salesCountChange", &R::salesCountChange),
        champ("averageBasketChange", &R::averageBasketChange) };
    return c;
}

template <> const QList<Champ<StatementDaySales>>& champsDe()
{
    using R = StatementDaySales;
    static const QList<Champ<R>> c { champ("day", &R::day), champ("salesCount", &R::salesCount),
        champ("revenue", &R::revenue) };
    return c;
}

template <> const QList<Champ<StatementAging>>& champsDe()
{
    using R = StatementAging;
    static const QList<Champ<R>> c { champ("bucket", &R::bucket), champ("amount", &R::amount),
        champ("customers", &R::customers) };
    return c;
}

template <> const QList<Champ<StatementToWatch>>& champsDe()
{
    using R = StatementToWatch;
    // The amounts and their counts are separate fields, and nothing here checks that they agree.
    // lignes decides on the Mobile Money rows by the amounts and uses the counts only in the
    // wording.
    static const QList<Champ<R>> c { champ("creditAging", &R::creditAging),
        champ("mobileMoneyExpected", &R::mobileMoneyExpected),
        champ("mobileMoneyUnconfirmed", &R::mobileMoneyUnconfirmed),
        champ("mobileMoneyUnconfirmedCount", &R::mobileMoneyUnconfirmedCount),
        champ("mobileMoneyNotReceived", &R::mobileMoneyNotReceived),
        champ("mobileMoneyNotReceivedCount", &R::mobileMoneyNotReceivedCount),
        champ("priceChangedCount", &R::priceChangedCount), champ("priceBelowCatalogue", &R::priceBelowCatalogue),
        champ("priceAboveCatalogue", &R::priceAboveCatalogue) };
    return c;
}

template <> const QList<Champ<MonthlyStatementSummary>>& champsDe()
{
    using R = MonthlyStatementSummary;
    // The short form of a statement shares its key names with the full one, but has its own list:
    // a key renamed in one must be renamed in the other. Only the month goes through requis.
    static const QList<Champ<R>> c { requis("month", &R::month), champ("monthLabel", &R::monthLabel),
        champ("closedOn", &R::closedOn), champ("currency", &R::currency), champ("salesCount", &R::salesCount),
        champ("revenue", &R::revenue), champ("profit", &R::profit),
        champ("creditOutstandingEnd", &R::creditOutstandingEnd) };
    return c;
}

// "toWatch" is read only when it holds an object: any other value means no points to watch, not a fault.
Champ<MonthlyStatement> champASurveiller()
{
    // Starts from omisSiAbsent to keep its writer, which leaves the key out when there is nothing
    // to watch, and replaces the reader alone.
    Champ<MonthlyStatement> c = omisSiAbsent("toWatch", &MonthlyStatement::toWatch);
    c.lire = [](MonthlyStatement& s, const QJsonValue& v) {
        // The leniency stops at the kind of the value: a string, a number or a list gives none,
        // but an object goes through StatementToWatch::fromJson, and whatever that throws is not
        // caught here.
        s.toWatch = v.isObject() ? std::optional(StatementToWatch::fromJson(v.toObject())) : std::nullopt;
    };
    return c;
}

template <> const QList<Champ<MonthlyStatement>>& champsDe()
{
    using R = MonthlyStatement;
    // shopId, month and generatedAt are the fields that go through requis. lateArrivals, previous,
    // bestDay and toWatch are written only when they hold a record, so their keys can be missing
    // from the output. A new member needs its line in this list, or it is lost when a statement is
    // written and read back.
    static const QList<Champ<R>> c {
        requis("shopId", &R::shopId),
        champ("shopName", &R::shopName),
        requis("month", &R::month),
        champ("monthLabel", &R::monthLabel),
        requis("generatedAt", &R::generatedAt),
        champ("closedOn", &R::closedOn),
        champ("reference", &R::reference),
        champ("ownerName", &R::ownerName),
        champ("ownerPhone", &R::ownerPhone),
        champ("ownerEmail", &R::ownerEmail),
        champ("currency", &R::currency),
        champ("profitIsPartial", &R::profitIsPartial),
        champ("productsWithoutPurchasePrice", &R::productsWithoutPurchasePrice),
        champ("unclosedCashSessions", &R::unclosedCashSessions),
        champ("salesCount", &R::salesCount),
        champ("revenue", &R::revenue),
        champ("averageBasket", &R::averageBasket),
        champ("soldLineCount", &R::soldLineCount),
        champ("servicesRevenue", &R::servicesRevenue),
        champ("goodsRevenue", &R::goodsRevenue),
        champ("paymentSplits", &R::paymentSplits),
        champ("costOfGoodsSold", &R::costOfGoodsSold),
        champ("expenses", &R::expenses),
        champ("stockLosses", &R::stockLosses),
        champ("profit", &R::profit),
        champ("expensesByCategory", &R::expensesByCategory),
        champ("creditOutstandingStart", &R::creditOutstandingStart),
        champ("creditGranted", &R::creditGranted),
        champ("creditRepaid", &R::creditRepaid),
        champ("creditOutstandingEnd", &R::creditOutstandingEnd),
        champ("creditOverdue", &R::creditOverdue),
        champ("overdueCustomersCount", &R::overdueCustomersCount),
        champ("layawayDepositsReceived", &R::layawayDepositsReceived),
        champ("layawayHandedOverCount", &R::layawayHandedOverCount),
        champ("layawayHandedOverAmount", &R::layawayHandedOverAmount),
        champ("layawayCancelledCount", &R::layawayCancelledCount),
        champ("layawayRefunded", &R::layawayRefunded),
        champ("layawayOutstandingStart", &R::layawayOutstandingStart),
        champ("layawayOutstandingEnd", &R::layawayOutstandingEnd),
        champ("layawayActiveCount", &R::layawayActiveCount),
        champ("creditShareOfSales", &R::creditShareOfSales),
        champ("recoveryRate", &R::recoveryRate),
        champ("stockValue", &R::stockValue),
        champ("productCount", &R::productCount),
        champ("lowStockCount", &R::lowStockCount),
        champ("outOfStockCount", &R::outOfStockCount),
        champ("cashClosingsCount", &R::cashClosingsCount),
        champ("cashDiscrepancyTotal", &R::cashDiscrepancyTotal),
        champ("cashClosingsBeyondThreshold", &R::cashClosingsBeyondThreshold),
        champ("cashAlertThreshold", &R::cashAlertThreshold),
        champ("returnsCount", &R::returnsCount),
        champ("returnsRefunded", &R::returnsRefunded),
        champ("returnsCredited", &R::returnsCredited),
        champ("cancellationsCount", &R::cancellationsCount),
        champ("cancellationsTotal", &R::cancellationsTotal),
        champ("discountsGiven", &R::discountsGiven),
        champ("topByRevenue", &R::topByRevenue),
        champ("topByMargin", &R::topByMargin),
        champ("dormantProductCount", &R::dormantProductCount),
        champ("dormantProductNames", &R::dormantProductNames),
        champ("quantitiesByUnit", &R::quantitiesByUnit),
        champ("salesBySeller", &R::salesBySeller),
        champ("suppliers", &R::suppliers),
        champ("expiringSoon", &R::expiringSoon),
        champ("customersToChase", &R::customersToChase),
        champ("title", &R::title),
        champ("body", &R::body),
        omisSiAbsent("lateArrivals", &R::lateArrivals),
        champ("dormantValue", &R::dormantValue),
        champ("dormantValueIsPartial", &R::dormantValueIsPartial),
        champDesActions(&R::actions),
        champ("merchandiseExpenses", &R::merchandiseExpenses),
        champ("merchandisePurchasesPaid", &R::merchandisePurchasesPaid),
        champ("grossMarginRate", &R::grossMarginRate),
        champ("netMarginRate", &R::netMarginRate),
        omisSiAbsent("previous", &R::previous),
        champ("cashIn", &R::cashIn),
        champ("cashOut", &R::cashOut),
        champ("cashNet", &R::cashNet),
        champ("dailySales", &R::dailySales),
        champ("daysWithoutSales", &R::daysWithoutSales),
        omisSiAbsent("bestDay", &R::bestDay),
        champ("weekdayRevenue", &R::weekdayRevenue),
        champ("bestWeekday", &R::bestWeekday),
        champ("recurringExpenses", &R::recurringExpenses),
        champ("recurringShareOfExpenses", &R::recurringShareOfExpenses),
        champ("savingsContributions", &R::savingsContributions),
        champ("savingsWithdrawals", &R::savingsWithdrawals),
        champ("savingsPlaced", &R::savingsPlaced),
        champ("savingsByInstitution", &R::savingsByInstitution),
        champASurveiller(),
        champ("stockValueChange", &R::stockValueChange),
        champ("stockValueDelta", &R::stockValueDelta),
    };
    return c;
}

// The label of a text field falls back to "month" of the same object when absent or null.
QString libelleOuMois(const QJsonObject& json, const QString& libelle)
{
    // The test is on the JSON and not on the decoded text, so a label sent as an empty string is
    // kept as it is; only a missing or null one gives way to the month.
    if (!absent(json.value(QStringLiteral("monthLabel"))))
        return libelle;
    // A month that is missing or is not text gives an empty label instead of an error. This
    // matters for the previous month, whose list does not contain "month" and so does not check
    // it.
    const QJsonValue mois = json.value(QStringLiteral("month"));
    return mois.isString() ? mois.toString() : QString();
}

// Builds one sentence for sales or expenses that came in too late. The verb, pronoun and
// participle are written in the feminine, which suits "vente" and "dépense"; a masculine noun
// would need other endings.
QString phraseArrivee(
    const QString& singulier, const QString& plurielDuMot, qint64 n, double total, const QString& currency)
{
    // French takes the plural from 2 upward. With n = 1: "1 vente de ce mois (…) est arrivée …
    // elle n’y est pas comptée."; with n = 3: "3 ventes de ce mois (…) sont arrivées … elles n’y
    // sont pas comptées."
    const bool plusieurs = n > 1;
    return QString::number(n) + u' ' + (plusieurs ? plurielDuMot : singulier) + QStringLiteral(" de ce mois (")
        + formatMoneyForDocument(total, currency) + QStringLiteral(") ")
        + (plusieurs ? QStringLiteral("sont arrivées") : QStringLiteral("est arrivée"))
        + QStringLiteral(" APRÈS l’établissement de ce bilan : ")
        + (plusieurs ? QStringLiteral("elles n’y sont") : QStringLiteral("elle n’y est"))
        + QStringLiteral(" pas comptée") + (plusieurs ? QStringLiteral("s") : QString()) + u'.';
}

bool rempliBilan(const std::optional<QString>& texte)
{
    // Text made only of spaces counts as not filled in, the same as none.
    return texte && !texte->trimmed().isEmpty();
}

} // namespace

// Defines the fromJson and toJson pair for a record that needs nothing beyond its field list.
// StatementPreviousMonth, MonthlyStatement and MonthlyStatementSummary are written out by hand
// further down because their reading also resolves the month label.
#define QUARNET_RECORD_JSON(R)                                                                                         \
    R R::fromJson(const QJsonObject& json)                                                                             \
    {                                                                                                                  \
        return lire(json, champsDe<R>());                                                                              \
    }                                                                                                                  \
    QJsonObject R::toJson() const                                                                                      \
    {                                                                                                                  \
        return ecrire(*this, champsDe<R>());                                                                           \
    }

// Each line expands to two member definitions, so the record must declare both and have its
// champsDe list above this point.
QUARNET_RECORD_JSON(AmountByKey)
QUARNET_RECORD_JSON(StatementProductLine)
QUARNET_RECORD_JSON(StatementUnitQuantity)
QUARNET_RECORD_JSON(StatementSellerLine)
QUARNET_RECORD_JSON(StatementCustomerToChase)
QUARNET_RECORD_JSON(StatementSupplierLine)
QUARNET_RECORD_JSON(StatementSuppliers)
QUARNET_RECORD_JSON(StatementExpiringLine)
QUARNET_RECORD_JSON(StatementExpiry)
QUARNET_RECORD_JSON(StatementLateArrivals)
QUARNET_RECORD_JSON(StatementDaySales)
QUARNET_RECORD_JSON(StatementAging)
QUARNET_RECORD_JSON(StatementToWatch)

QList<AmountByKey> AmountByKey::listFromJson(const QJsonValue& json)
{
    // The value has already been taken out of its object by the caller, so the text passed here
    // looks nothing up; it only names the list. "amounts" is a general name, as this record type
    // is not tied to one key of the statement.
    return listeDepuis<AmountByKey>(json, QStringLiteral("amounts"));
}

QList<StatementProductLine> StatementProductLine::listFromJson(const QJsonValue& json)
{
    return listeDepuis<StatementProductLine>(json, QStringLiteral("products"));
}

QList<StatementUnitQuantity> StatementUnitQuantity::listFromJson(const QJsonValue& json)
{
    return listeDepuis<StatementUnitQuantity>(json, QStringLiteral("quantitiesByUnit"));
}

QList<StatementSellerLine> StatementSellerLine::listFromJson(const QJsonValue& json)
{
    return listeDepuis<StatementSellerLine>(json, QStringLiteral("salesBySeller"));
}

QList<StatementCustomerToChase> StatementCustomerToChase::listFromJson(const QJsonValue& json)
{
    return listeDepuis<StatementCustomerToChase>(json, QStringLiteral("customersToChase"));
}

QList<StatementDaySales> StatementDaySales::listFromJson(const QJsonValue& json)
{
    return listeDepuis<StatementDaySales>(json, QStringLiteral("dailySales"));
}

StatementPreviousMonth StatementPreviousMonth::fromJson(const QJsonObject& json)
{
    StatementPreviousMonth previous = lire(json, champsDe<StatementPreviousMonth>());
    // Must come after the list has been read, since it starts from the decoded label, and it needs
    // the original object because "month" is not kept in the record.
    previous.monthLabel = libelleOuMois(json, previous.monthLabel);
    return previous;
}

QJsonObject StatementPreviousMonth::toJson() const
{
    // The label written is the resolved one. Although "month" is not written, reading the result
    // back finds "monthLabel" and gives the same text.
    return ecrire(*this, champsDe<StatementPreviousMonth>());
}

MonthlyStatement MonthlyStatement::fromJson(const QJsonObject& json)
{
    MonthlyStatement statement = lire(json, champsDe<MonthlyStatement>());
    // With "month": "2024-05" and no "monthLabel", the label becomes "2024-05". The fallback is
    // applied once, at reading, so the rest of the code can use monthLabel without looking at
    // month.
    statement.monthLabel = libelleOuMois(json, statement.monthLabel);
    return statement;
}

QJsonObject MonthlyStatement::toJson() const
{
    return ecrire(*this, champsDe<MonthlyStatement>());
}

MonthlyStatementSummary MonthlyStatementSummary::fromJson(const QJsonObject& json)
{
    MonthlyStatementSummary summary = lire(json, champsDe<MonthlyStatementSummary>());
    // Same fallback as for the full statement, so that a month carries the same label in a list of
    // summaries as in its own statement when the JSON gives none for either.
    summary.monthLabel = libelleOuMois(json, summary.monthLabel);
    return summary;
}

QJsonObject MonthlyStatementSummary::toJson() const
{
    return ecrire(*this, champsDe<MonthlyStatementSummary>());
}

QString StatementDaySales::enClair() const
{
    return jourEnClair(day);
}

QString StatementAging::libelle() const
{
    static const QHash<QString, QString> libelles {
        { QStringLiteral("CURRENT"), QStringLiteral("Argent dehors, pas encore échu") },
        { QStringLiteral("UP_TO_30"), QStringLiteral("En retard de 30 jours ou moins") },
        { QStringLiteral("FROM_31_TO_60"), QStringLiteral("En retard de 31 à 60 jours") },
        { QStringLiteral("FROM_61_TO_90"), QStringLiteral("En retard de 61 à 90 jours") },
        { QStringLiteral("OVER_90"), QStringLiteral("En retard de plus de 90 jours") },
    };
    // The second argument is the default: a bucket that is not in the table is shown by its own
    // code, not as an empty label.
    return libelles.value(bucket, bucket);
}

// Builds the rows of points to watch: the age bands in the order received, then Mobile Money, then
// changed prices. The money format comes in as a function because this record does not know the
// currency; MonthlyStatement::lignesASurveiller supplies it. The list is empty when no amount is
// above zero.
QList<StatementToWatch::Ligne> StatementToWatch::lignes(const std::function<QString(double)>& argent) const
{
    QList<Ligne> rows;
    // Bands at zero are skipped, including those that still count customers. The CURRENT band gets
    // a row too, although note does not treat it as a late debt.
    for (const StatementAging& age : creditAging)
        if (age.amount > 0)
            rows.append({ age.libelle() + QStringLiteral(" (")
                    + nombreEtMot(age.customers, QStringLiteral("client"), QStringLiteral("clients")) + u')',
                argent(age.amount) });
    // The amount decides, not the count: 2 sales with an amount of 0 give no row. Sales marked as
    // not received and sales never confirmed are two separate amounts, so both rows can appear.
    if (mobileMoneyNotReceived > 0)
        rows.append({ QStringLiteral("Mobile Money marqué « pas reçu » (")
                + nombreEtMot(mobileMoneyNotReceivedCount, QStringLiteral("vente"), QStringLiteral("ventes")) + u')',
            argent(mobileMoneyNotReceived) });
    if (mobileMoneyUnconfirmed > 0)
        rows.append({ QStringLiteral("Mobile Money jamais confirmé (")
                + nombreEtMot(mobileMoneyUnconfirmedCount, QStringLiteral("vente"), QStringLiteral("ventes")) + u')',
            argent(mobileMoneyUnconfirmed) });
    // Both a count and an amount are needed. The two directions are never set off against each
    // other: 500 below and 200 above the catalogue give two rows, one of 500 and one of 200, not a
    // single difference of 300.
    if (priceChangedCount > 0 && priceBelowCatalogue > 0)
        rows.append({ QStringLiteral("Encaissé en dessous du prix affiché"), argent(priceBelowCatalogue) });
    if (priceChangedCount > 0 && priceAboveCatalogue > 0)
        rows.append({ QStringLiteral("Encaissé au-dessus du prix affiché"), argent(priceAboveCatalogue) });
    return rows;
}

// Collects the advice that goes with the rows, at most one sentence each for late debts, Mobile
// Money and changed prices, joined by spaces. When none applies the result is an empty string.
QString StatementToWatch::note() const
{
    QStringList phrases;
    // Money not yet due is no reason to chase anyone: 5000 in CURRENT alone gives no advice, while
    // any amount above zero in another bucket does. A bucket unknown to libelle counts as late
    // here.
    const bool detteEnRetard = std::any_of(creditAging.cbegin(), creditAging.cend(),
        [](const StatementAging& a) { return a.bucket != QLatin1String("CURRENT") && a.amount > 0; });
    if (detteEnRetard)
        phrases << QStringLiteral("Plus une dette est ancienne, moins elle a de chances de rentrer : relancez "
                                  "d’abord les plus vieilles (menu « Argent dehors »).");
    // One sentence serves both cases, so having unreceived and unconfirmed payments at once does
    // not repeat it.
    if (mobileMoneyNotReceived > 0 || mobileMoneyUnconfirmed > 0)
        phrases << QStringLiteral("Comparez ces ventes à vos messages Mobile Money (menu « Pointage Mobile Money »).");
    // The count alone is enough here, whereas lignes also asks for an amount; this sentence can
    // therefore appear without a price row beside it.
    if (priceChangedCount > 0)
        phrases << nombreEtMot(priceChangedCount, QStringLiteral("vente a été encaissée"),
                       QStringLiteral("ventes ont été encaissées"))
                + QStringLiteral(" à un autre prix que celui du catalogue : elles portent la mention « Prix "
                                 "modifié » dans l’historique des ventes.");
    return phrases.join(u' ');
}

QStringList MonthlyStatement::arrivagesTardifs() const
{
    // Having no record and having one with both counts at 0 mean the same thing: nothing came
    // late. The totals are not looked at.
    if (!lateArrivals || (lateArrivals->salesCount == 0 && lateArrivals->expensesCount == 0))
        return {};
    QStringList phrases;
    // Sales and expenses are tested separately, so 2 late sales and no late expense give a single
    // sentence. When both are present, the sales come first.
    if (lateArrivals->salesCount > 0)
        phrases << phraseArrivee(QStringLiteral("vente"), QStringLiteral("ventes"), lateArrivals->salesCount,
            lateArrivals->salesTotal, currency);
    if (lateArrivals->expensesCount > 0)
        phrases << phraseArrivee(QStringLiteral("dépense"), QStringLiteral("dépenses"), lateArrivals->expensesCount,
            lateArrivals->expensesTotal, currency);
    return phrases;
}

bool MonthlyStatement::aDesRetoursParVendeur() const
{
    // One seller with a returned amount above zero is enough; an empty list gives false.
    return std::any_of(
        salesBySeller.cbegin(), salesBySeller.cend(), [](const StatementSellerLine& l) { return l.returned > 0; });
}

bool MonthlyStatement::aDesMargesParVendeur() const
{
    // all_of is true for an empty list, hence the first test. A single seller without a margin
    // makes the answer false, so a margin column shown on this condition has no gaps; a margin of
    // 0 counts as known.
    return !salesBySeller.isEmpty()
        && std::all_of(salesBySeller.cbegin(), salesBySeller.cend(),
            [](const StatementSellerLine& l) { return l.margin.has_value(); });
}

// Looks at the layaway figures and not at the savings ones, which aDesCotisations covers. A
// balance carried over from the start of the month is enough, even if nothing was deposited,
// handed over or cancelled since.
bool MonthlyStatement::aDeLEpargne() const
{
    return layawayDepositsReceived > 0 || layawayOutstandingStart > 0 || layawayOutstandingEnd > 0
        || layawayHandedOverCount >= 1 || layawayCancelledCount >= 1;
}

bool MonthlyStatement::aDesFournisseurs() const
{
    // Merchandise expenses count by themselves, so the answer can be true while all three supplier
    // amounts are 0.
    return suppliers.purchased > 0 || suppliers.paid > 0 || suppliers.outstanding > 0 || merchandiseExpenses > 0;
}

bool MonthlyStatement::aDesCotisations() const
{
    // Each amount is tested alone and not their balance: 100 paid in and 100 withdrawn still give
    // true.
    return savingsContributions > 0 || savingsWithdrawals > 0 || savingsPlaced > 0;
}

// Tells whether the figures carry a reservation: a partial profit, a till session left unclosed,
// or late sales or expenses. The last condition goes by the same two counts as arrivagesTardifs,
// so a change to one belongs in the other as well.
bool MonthlyStatement::aDesReserves() const
{
    return profitIsPartial || unclosedCashSessions > 0
        || (lateArrivals && (lateArrivals->salesCount != 0 || lateArrivals->expensesCount != 0));
}

bool MonthlyStatement::aUnProprietaire() const
{
    // A name alone is enough, so this can be true while coordonneesDuProprietaire, which leaves
    // the name out, returns an empty string.
    return rempliBilan(ownerName) || rempliBilan(ownerPhone) || rempliBilan(ownerEmail);
}

QString MonthlyStatement::coordonneesDuProprietaire() const
{
    // Parts that are blank are not added, so the separator appears only between a phone number and
    // an e-mail address, never at either end.
    QStringList parts;
    if (rempliBilan(ownerPhone))
        parts << formatPhoneForDisplay(*ownerPhone);
    if (rempliBilan(ownerEmail))
        parts << ownerEmail->trimmed();
    return parts.join(QStringLiteral(" · "));
}

std::optional<RepartitionDeLaRecette> MonthlyStatement::repartitionDeLaRecette() const
{
    // Shares of a zero revenue would divide by zero, and those of a negative one would have the
    // wrong sign, so there is no breakdown in either case.
    if (revenue <= 0)
        return std::nullopt;
    // The results are fractions, not percentages. With a revenue of 1000, goods at 600, expenses
    // of 200, losses of 50 and a profit of 150, they are 0.6, 0.25 and 0.15. The profit is used as
    // received and not recomputed, so the three add up to 1 only if the received figures do.
    return RepartitionDeLaRecette { costOfGoodsSold / revenue, (expenses + stockLosses) / revenue, profit / revenue };
}

QList<StatementToWatch::Ligne> MonthlyStatement::lignesASurveiller() const
{
    if (!toWatch)
        return {};
    // Copied so that the function handed to lignes holds its own currency and does not refer back
    // to this statement.
    const QString devise = currency;
    return toWatch->lignes([devise](double montant) { return formatMoneyForDocument(montant, devise); });
}

QString variationEcrite(double fraction)
{
    // The rounded value decides, not the raw one, so a change too small to survive rounding reads
    // "stable" instead of a signed zero. A value that is not finite reads "stable" too. The final
    // text is formatted from the original fraction.
    const double p = arrondiPourCent(fraction);
    if (p == 0 || !std::isfinite(p))
        return QStringLiteral("stable");
    return formatPercent(fraction, PercentRounding::wholeOfFraction, PercentSign::plusMinusTypographicSpaced);
}

QString tauxEcrit(std::optional<double> fraction)
{
    // The dash marks a rate that could not be given, because it is none or not finite. A rate of 0
    // is a real result and goes on to be formatted.
    if (!fraction || !std::isfinite(*fraction))
        return QStringLiteral("—");
    return formatPercent(*fraction, PercentRounding::wholeOfFraction);
}

QString uniteEcrite(const QString& unite)
{
    // The code must match exactly, letter case included. A unit that is not built in, such as one
    // typed by the shop, is returned unchanged.
    for (const BuiltInUnit& u : builtInUnits())
        if (u.code == unite)
            return u.label;
    return unite;
}
