#include "features/advice/domain/advice.h"

#include "core/errors/app_errors.h"
#include "core/network/reponse_serveur.h"
#include "core/validation/champs_json.h"

namespace conseils {

namespace {

using namespace champs_json;

std::optional<QDateTime> dateOptionnelle(const QJsonValue& v, const QString& cle, const Redaction& mots)
{
    if (absent(v))
        return std::nullopt;
    return partiesDuCalendrier(v, cle, mots);
}

template <typename T> QList<T> liste(const QJsonValue& v, const QString& cle, const Redaction&)
{
    if (absent(v))
        return {};
    if (!v.isArray())
        throw ArgumentError(
            QStringLiteral("Réponse du serveur invalide : « ") + cle + QStringLiteral(" » n'est pas une liste."));
    return listeDe<T>(v, T::fromJson);
}

} // namespace

LowStockAlert LowStockAlert::fromJson(const QJsonObject& json)
{
    using R = LowStockAlert;
    static const QList<Champ<R>> champs { requis("productId", &R::productId), requis("productName", &R::productName),
        requis("currentStock", &R::currentStock), requis("minStock", &R::minStock) };
    return lire(json, champs);
}

ExpiringSoonAlert ExpiringSoonAlert::fromJson(const QJsonObject& json)
{
    using R = ExpiringSoonAlert;
    static const QList<Champ<R>> champs { requis("productId", &R::productId), requis("productName", &R::productName),
        luPar("expiryDate", &R::expiryDate, partiesDuCalendrier) };
    return lire(json, champs);
}

SoonOutOfStockAlert SoonOutOfStockAlert::fromJson(const QJsonObject& json)
{
    using R = SoonOutOfStockAlert;
    static const QList<Champ<R>> champs { requis("productId", &R::productId), requis("productName", &R::productName),
        requis("currentStock", &R::currentStock), requis("soldPerDay", &R::soldPerDay),
        requis("daysOfStockLeft", &R::daysOfStockLeft) };
    return lire(json, champs);
}

DormantProduct DormantProduct::fromJson(const QJsonObject& json)
{
    using R = DormantProduct;
    static const QList<Champ<R>> champs { verifie<R, double>("daysSinceLastSale"), // a number when present
        requis("productId", &R::productId), requis("productName", &R::productName),
        requis("currentStock", &R::currentStock), luPar("lastSaleDate", &R::lastSaleDate, dateOptionnelle),
        exige(luPar("daysIdle", &R::daysIdle, partieEntiere)), champ("immobilizedValue", &R::immobilizedValue) };
    return lire(json, champs);
}

DebtReminder DebtReminder::fromJson(const QJsonObject& json)
{
    using R = DebtReminder;
    static const QList<Champ<R>> champs { requis("saleId", &R::saleId), requis("customerId", &R::customerId),
        requis("customerName", &R::customerName), requis("customerPhone", &R::customerPhone),
        requis("amountDue", &R::amountDue), luPar("dueDate", &R::dueDate, partiesDuCalendrier) };
    return lire(json, champs);
}

OverdueSupplierInvoice OverdueSupplierInvoice::fromJson(const QJsonObject& json)
{
    using R = OverdueSupplierInvoice;
    // The supplier's id is required, though the invoice leads to the supplier.
    static const QList<Champ<R>> champs { exige(verifie<R, QString>("supplierId")), requis("invoiceId", &R::invoiceId),
        champ("supplierName", &R::supplierName), champ("supplierPhone", &R::supplierPhone),
        requis("amountDue", &R::amountDue), luPar("dueDate", &R::dueDate, partiesDuCalendrier) };
    return lire(json, champs);
}

TrendPoint TrendPoint::fromJson(const QJsonObject& json)
{
    using R = TrendPoint;
    static const QList<Champ<R>> champs { exige(verifie<R, double>("previousRevenue")),
        requis("currentRevenue", &R::currentRevenue), champ("changePercent", &R::changePercent),
        requis("direction", &R::direction) };
    return lire(json, champs);
}

SalesTrend SalesTrend::fromJson(const QJsonObject& json)
{
    // Both parts are checked before either is read.
    if (!json.value("month").isObject() || !json.value("week").isObject())
        throw ArgumentError(QStringLiteral("Réponse du serveur invalide : tendance des ventes."));
    return { TrendPoint::fromJson(json.value("month").toObject()),
        TrendPoint::fromJson(json.value("week").toObject()) };
}

Advice Advice::fromJson(const QJsonObject& json)
{
    using R = Advice;
    static const QList<Champ<R>> champs { requis("currency", &R::currency),
        luPar("lowStockAlerts", &R::lowStockAlerts, liste<LowStockAlert>),
        luPar("expiringSoonAlerts", &R::expiringSoonAlerts, liste<ExpiringSoonAlert>),
        luPar("soonOutOfStock", &R::soonOutOfStock, liste<SoonOutOfStockAlert>),
        luPar("dormantProducts", &R::dormantProducts, liste<DormantProduct>),
        luPar("overdueDebts", &R::overdueDebts, liste<DebtReminder>),
        luPar("overdueSupplierInvoices", &R::overdueSupplierInvoices, liste<OverdueSupplierInvoice>),
        luPar("salesTrend", &R::salesTrend,
            [](const QJsonValue& v, const QString&, const Redaction&) {
                return absent(v) ? std::nullopt : std::optional(SalesTrend::fromJson(objetDe(v)));
            }),
        champ("dormantValue", &R::dormantValue), champ("dormantValueIsPartial", &R::dormantValueIsPartial) };
    return lire(json, champs);
}

} // namespace conseils
