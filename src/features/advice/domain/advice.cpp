/*
 * Turns the server's JSON into advice records, with one static table of fields per record handed
 * to lire(). Each table says which keys must be there, which may be missing, and which are only
 * checked and then dropped. Advice is the root: its lists and its trend are made of the smaller
 * records. When a fetched answer is refused here, AdviceRepository falls back on what the device
 * holds.
 */
#include "features/advice/domain/advice.h"

#include "core/network/reponse_serveur.h"
#include "core/validation/champs_json.h"
#include "platform/errors/app_errors.h"

namespace conseils {

namespace {

// Only an absent value gives none; any other value goes to the same reader as the required dates.
std::optional<QDateTime> dateOptionnelle(const QJsonValue& v, const QString& cle)
{
    if (champs::absent(v))
        return std::nullopt;
    return champs_json::partiesDuCalendrier(v, cle);
}

} // namespace

LowStockAlert LowStockAlert::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = LowStockAlert;
    // Built once, on the first call, then reused by the later ones; the other records do the same.
    static const QList<Champ<R>> champs { requis("productId", &R::productId), requis("productName", &R::productName),
        requis("currentStock", &R::currentStock), requis("minStock", &R::minStock) };
    return lire(json, champs);
}

ExpiringSoonAlert ExpiringSoonAlert::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = ExpiringSoonAlert;
    static const QList<Champ<R>> champs { requis("productId", &R::productId), requis("productName", &R::productName),
        luPar("expiryDate", &R::expiryDate, partiesDuCalendrier) };
    return lire(json, champs);
}

SoonOutOfStockAlert SoonOutOfStockAlert::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = SoonOutOfStockAlert;
    static const QList<Champ<R>> champs { requis("productId", &R::productId), requis("productName", &R::productName),
        requis("currentStock", &R::currentStock), requis("soldPerDay", &R::soldPerDay),
        requis("daysOfStockLeft", &R::daysOfStockLeft) };
    return lire(json, champs);
}

DormantProduct DormantProduct::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = DormantProduct;
    // lastSaleDate may be absent, for a product never sold, while daysIdle must be there: the
    // screen writes it in both cases.
    static const QList<Champ<R>> champs { verifie<R, double>("daysSinceLastSale"), // a number when present
        requis("productId", &R::productId), requis("productName", &R::productName),
        requis("currentStock", &R::currentStock), luPar("lastSaleDate", &R::lastSaleDate, dateOptionnelle),
        exige(luPar("daysIdle", &R::daysIdle, partieEntiere)), champ("immobilizedValue", &R::immobilizedValue) };
    return lire(json, champs);
}

DebtReminder DebtReminder::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = DebtReminder;
    static const QList<Champ<R>> champs { requis("saleId", &R::saleId), requis("customerId", &R::customerId),
        requis("customerName", &R::customerName), requis("customerPhone", &R::customerPhone),
        requis("amountDue", &R::amountDue), luPar("dueDate", &R::dueDate, partiesDuCalendrier) };
    return lire(json, champs);
}

OverdueSupplierInvoice OverdueSupplierInvoice::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = OverdueSupplierInvoice;
    // The supplier's id is required, though the invoice leads to the supplier.
    static const QList<Champ<R>> champs { exige(verifie<R, QString>("supplierId")), requis("invoiceId", &R::invoiceId),
        champ("supplierName", &R::supplierName), champ("supplierPhone", &R::supplierPhone),
        requis("amountDue", &R::amountDue), luPar("dueDate", &R::dueDate, partiesDuCalendrier) };
    return lire(json, champs);
}

TrendPoint TrendPoint::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = TrendPoint;
    // previousRevenue must be a number although no field keeps it: the screen shows the server's
    // changePercent, which may be missing, and does not compute its own.
    static const QList<Champ<R>> champs { exige(verifie<R, double>("previousRevenue")),
        requis("currentRevenue", &R::currentRevenue), champ("changePercent", &R::changePercent),
        requis("direction", &R::direction) };
    return lire(json, champs);
}

SalesTrend SalesTrend::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = SalesTrend;
    // Both periods are required, because the screen draws the two columns side by side as soon as
    // there is a trend.
    static const QList<Champ<R>> champs { requiredRead("month", &R::month), requiredRead("week", &R::week) };
    return lire(json, champs);
}

Advice Advice::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = Advice;
    // Only the currency is required at this level. A list whose key is missing stays empty, and
    // the screen then shows no section for it. fromLocalProducts is not read from the JSON: it
    // stays false here, and the repository sets it when it builds the advice from the device's
    // products.
    static const QList<Champ<R>> champs { requis("currency", &R::currency),
        champLu("lowStockAlerts", &R::lowStockAlerts), champLu("expiringSoonAlerts", &R::expiringSoonAlerts),
        champLu("soonOutOfStock", &R::soonOutOfStock), champLu("dormantProducts", &R::dormantProducts),
        champLu("overdueDebts", &R::overdueDebts), champLu("overdueSupplierInvoices", &R::overdueSupplierInvoices),
        champLu("salesTrend", &R::salesTrend), champ("dormantValue", &R::dormantValue),
        champ("dormantValueIsPartial", &R::dormantValueIsPartial) };
    return lire(json, champs);
}

} // namespace conseils
