#pragma once

#include "features/supplier/domain/supplier.h"
#include "features/supplier/domain/supplier_invoice.h"
#include "features/supplier/domain/supplier_order.h"

#include <QJsonObject>
#include <QList>
#include <QString>

// The supplier file: what the shop owes the supplier, its orders and its invoices.
struct SupplierDetail
{
    Supplier supplier;
    double balance = 0;
    QString balanceCurrency;
    QList<SupplierOrder> orders;
    QList<SupplierInvoice> invoices;
    // Built from this device's own tables: neither the server nor a snapshot could give it.
    bool depuisLeTelephone = false;

    static SupplierDetail fromJson(const QJsonObject& json);
};
