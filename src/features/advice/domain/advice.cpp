#include "features/advice/domain/advice.h"

#include "core/errors/app_errors.h"
#include "core/network/reponse_serveur.h"
#include "core/validation/record_fields.h"

namespace conseils {

namespace {

using namespace champs;

// The calendar parts as written: no zone conversion.
QDateTime dateLue(const QJsonObject& json, const QString& cle)
{
    const QString t = texte(json, cle);
    QDateTime d = QDateTime::fromString(t.left(19), Qt::ISODate);
    if (!d.isValid())
        d = QDate::fromString(t.left(10), Qt::ISODate).startOfDay();
    if (!d.isValid())
        throw ArgumentError(
            QStringLiteral("Réponse du serveur invalide : « ") + cle + QStringLiteral(" » n'est pas une date."));
    return d;
}

std::optional<QDateTime> dateOptionnelle(const QJsonObject& json, const QString& cle)
{
    const QJsonValue v = json.value(cle);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    return dateLue(json, cle);
}

template <typename T> QList<T> liste(const QJsonObject& json, const QString& cle)
{
    const QJsonValue v = json.value(cle);
    if (v.isUndefined() || v.isNull())
        return {};
    if (!v.isArray())
        throw ArgumentError(
            QStringLiteral("Réponse du serveur invalide : « ") + cle + QStringLiteral(" » n'est pas une liste."));
    return listeDe<T>(v, T::fromJson);
}

} // namespace

LowStockAlert LowStockAlert::fromJson(const QJsonObject& json)
{
    return { texte(json, "productId"), texte(json, "productName"), nombre(json, "currentStock"),
        nombre(json, "minStock") };
}

ExpiringSoonAlert ExpiringSoonAlert::fromJson(const QJsonObject& json)
{
    return { texte(json, "productId"), texte(json, "productName"), dateLue(json, "expiryDate") };
}

SoonOutOfStockAlert SoonOutOfStockAlert::fromJson(const QJsonObject& json)
{
    return { texte(json, "productId"), texte(json, "productName"), nombre(json, "currentStock"),
        nombre(json, "soldPerDay"), nombre(json, "daysOfStockLeft") };
}

DormantProduct DormantProduct::fromJson(const QJsonObject& json)
{
    nombreOptionnel(json, "daysSinceLastSale"); // a number when present, not kept
    return { texte(json, "productId"), texte(json, "productName"), nombre(json, "currentStock"),
        dateOptionnelle(json, "lastSaleDate"), static_cast<int>(nombre(json, "daysIdle")),
        nombreOptionnel(json, "immobilizedValue") };
}

DebtReminder DebtReminder::fromJson(const QJsonObject& json)
{
    return { texte(json, "saleId"), texte(json, "customerId"), texte(json, "customerName"),
        texte(json, "customerPhone"), nombre(json, "amountDue"), dateLue(json, "dueDate") };
}

OverdueSupplierInvoice OverdueSupplierInvoice::fromJson(const QJsonObject& json)
{
    texte(json, "supplierId"); // required, though the invoice leads to the supplier
    return { texte(json, "invoiceId"), texteOptionnel(json, "supplierName"), texteOptionnel(json, "supplierPhone"),
        nombre(json, "amountDue"), dateLue(json, "dueDate") };
}

TrendPoint TrendPoint::fromJson(const QJsonObject& json)
{
    nombre(json, "previousRevenue");
    return { nombre(json, "currentRevenue"), nombreOptionnel(json, "changePercent"), texte(json, "direction") };
}

SalesTrend SalesTrend::fromJson(const QJsonObject& json)
{
    if (!json.value("month").isObject() || !json.value("week").isObject())
        throw ArgumentError(QStringLiteral("Réponse du serveur invalide : tendance des ventes."));
    return { TrendPoint::fromJson(json.value("month").toObject()),
        TrendPoint::fromJson(json.value("week").toObject()) };
}

Advice Advice::fromJson(const QJsonObject& json)
{
    Advice a;
    a.currency = texte(json, "currency");
    a.lowStockAlerts = liste<LowStockAlert>(json, "lowStockAlerts");
    a.expiringSoonAlerts = liste<ExpiringSoonAlert>(json, "expiringSoonAlerts");
    a.soonOutOfStock = liste<SoonOutOfStockAlert>(json, "soonOutOfStock");
    a.dormantProducts = liste<DormantProduct>(json, "dormantProducts");
    a.overdueDebts = liste<DebtReminder>(json, "overdueDebts");
    a.overdueSupplierInvoices = liste<OverdueSupplierInvoice>(json, "overdueSupplierInvoices");
    const QJsonValue tendance = json.value("salesTrend");
    if (!tendance.isUndefined() && !tendance.isNull())
        a.salesTrend = SalesTrend::fromJson(objetDe(tendance));
    a.dormantValue = nombreOptionnel(json, "dormantValue");
    a.dormantValueIsPartial = drapeau(json, "dormantValueIsPartial", false);
    return a;
}

} // namespace conseils
