/*
 * Converts the evening summary, its till closings and its cancellations to and from JSON, and
 * reads the shop's settings. For the three records, a field list built once by champsDu drives
 * both fromJson and toJson, so a key added there is read and written together. The settings are
 * only read: they pass through a record of optional members first, and their defaults are filled
 * in afterwards.
 */
#include "features/dashboard/domain/evening_summary.h"

using champs_json::Champ;
using champs_json::champ;
using champs_json::ecrire;
using champs_json::lire;
using champs_json::requis;

namespace {

// R appears only in the return type, so callers name it, as in champsDu<EveningSummary>(). There
// is no general body: a record type used without a specialisation does not build.
template <typename R> const QList<Champ<R>>& champsDu();

template <> const QList<Champ<EveningCashClosing>>& champsDu()
{
    using R = EveningCashClosing;
    // Static, so the list is built at the first call and the returned reference stays valid for
    // later ones.
    static const QList<Champ<R>> c { champ("closedByName", &R::closedByName), champ("closedAt", &R::closedAt),
        champ("discrepancy", &R::discrepancy), champ("alert", &R::alert) };
    return c;
}

template <> const QList<Champ<EveningCancellation>>& champsDu()
{
    using R = EveningCancellation;
    static const QList<Champ<R>> c { champ("documentNumber", &R::documentNumber), champ("total", &R::total),
        champ("cancelledByName", &R::cancelledByName), champ("cancelledAt", &R::cancelledAt) };
    return c;
}

template <> const QList<Champ<EveningSummary>>& champsDu()
{
    using R = EveningSummary;
    // shopId, date and generatedAt are the fields that go through requis. A member left out of
    // this list would be neither read nor written, yet the defaulted operator== would still
    // compare it.
    static const QList<Champ<R>> c { requis("shopId", &R::shopId), champ("shopName", &R::shopName),
        requis("date", &R::date), requis("generatedAt", &R::generatedAt), champ("currency", &R::currency),
        champ("salesCount", &R::salesCount), champ("revenue", &R::revenue), champ("profit", &R::profit),
        champ("returnsCount", &R::returnsCount), champ("returnsTotal", &R::returnsTotal),
        champ("cashClosings", &R::cashClosings), champ("openCashSessions", &R::openCashSessions),
        champ("cancellations", &R::cancellations), champ("priceChangedSalesCount", &R::priceChangedSalesCount),
        champ("discountsGiven", &R::discountsGiven), champ("lowStockCount", &R::lowStockCount),
        champ("lowStockNames", &R::lowStockNames), champ("overdueCustomersCount", &R::overdueCustomersCount),
        champ("overdueAmount", &R::overdueAmount), champ("cashAlertThreshold", &R::cashAlertThreshold),
        champ("hasCashAlert", &R::hasCashAlert), champ("title", &R::title), champ("body", &R::body),
        champ("dormantCount", &R::dormantCount), champ("dormantValue", &R::dormantValue),
        champ("dormantValueIsPartial", &R::dormantValueIsPartial),
        champ("mobileMoneyUncheckedCount", &R::mobileMoneyUncheckedCount),
        champ("mobileMoneyUncheckedAmount", &R::mobileMoneyUncheckedAmount),
        champ("savingsContributions", &R::savingsContributions), champ("savingsWithdrawals", &R::savingsWithdrawals),
        champ("savingsPlaced", &R::savingsPlaced), champDesActions(&R::actions) };
    return c;
}

// Holds the settings as received. Optional members keep a value that was sent, even 0 or false,
// apart from one that was not, which plain members could not do.
struct Reglages
{
    std::optional<bool> enabled;
    std::optional<qint64> sendHour, minSendHour, maxSendHour;
    std::optional<double> cashAlertThreshold, stockAlertThreshold;
};

} // namespace

EveningCashClosing EveningCashClosing::fromJson(const QJsonObject& json)
{
    return lire(json, champsDu<EveningCashClosing>());
}

QJsonObject EveningCashClosing::toJson() const
{
    return ecrire(*this, champsDu<EveningCashClosing>());
}

EveningCancellation EveningCancellation::fromJson(const QJsonObject& json)
{
    return lire(json, champsDu<EveningCancellation>());
}

QJsonObject EveningCancellation::toJson() const
{
    return ecrire(*this, champsDu<EveningCancellation>());
}

EveningSummary EveningSummary::fromJson(const QJsonObject& json)
{
    return lire(json, champsDu<EveningSummary>());
}

QJsonObject EveningSummary::toJson() const
{
    return ecrire(*this, champsDu<EveningSummary>());
}

QString EveningSummary::texteAPartager() const
{
    // The line break is added even when one of the two texts is empty.
    return title + u'\n' + body;
}

EveningSummarySettings EveningSummarySettings::fromJson(const QJsonObject& json)
{
    static const QList<Champ<Reglages>> c { champ("enabled", &Reglages::enabled),
        champ("sendHour", &Reglages::sendHour), champ("cashAlertThreshold", &Reglages::cashAlertThreshold),
        champ("stockAlertThreshold", &Reglages::stockAlertThreshold), champ("minSendHour", &Reglages::minSendHour),
        champ("maxSendHour", &Reglages::maxSendHour) };
    const Reglages r = lire(json, c);
    EveningSummarySettings s;
    // The defaults here repeat the member initialisers of EveningSummarySettings, so the two must
    // be changed together. For example {"sendHour": 20} gives 20 with the bounds 17 and 23, and
    // "enabled": false stays false.
    s.enabled = r.enabled.value_or(true);
    s.sendHour = int(r.sendHour.value_or(22));
    s.cashAlertThreshold = r.cashAlertThreshold.value_or(1000);
    s.stockAlertThreshold = r.stockAlertThreshold.value_or(1000);
    s.minSendHour = int(r.minSendHour.value_or(17));
    s.maxSendHour = int(r.maxSendHour.value_or(23));
    return s;
}
