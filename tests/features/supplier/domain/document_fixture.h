#pragma once

#include "boutique_de_test.h"
#include "features/shop/domain/shop.h"
#include "features/supplier/domain/supplier.h"
#include "features/supplier/domain/supplier_invoice.h"
#include "features/supplier/domain/supplier_order.h"

#include <QString>
#include <optional>

// The shop, supplier and records that the supplier documents are written from in tests.
namespace document_fixture {

inline const QDateTime deuxMars(QDate(2026, 3, 2), QTime(9, 5));

inline Shop boutique()
{
    return deLOrganisation(boutiqueNommee("s1", "Quincaillerie Ndoumbe"));
}

inline Supplier fournisseur(const QString& name)
{
    Supplier supplier;
    supplier.clientSupplierId = "sup-1";
    supplier.shopId = "s1";
    supplier.name = name;
    supplier.phone = "699123456";
    return supplier;
}

// A line in "XAF" when it has a cost.
inline SupplierOrderLine ligne(
    const QString& name, double quantity, std::optional<double> cost, double received = 0, double damaged = 0)
{
    SupplierOrderLine line;
    line.productId = name;
    line.productName = name;
    line.quantity = quantity;
    line.unitCost = cost;
    if (cost)
        line.unitCostCurrency = "XAF";
    line.receivedQuantity = received;
    line.damagedQuantity = damaged;
    return line;
}

// A sent order, numbered, made on 2 March 2026 at 09:05.
inline SupplierOrder commande(const QList<SupplierOrderLine>& lines)
{
    SupplierOrder order;
    order.clientOrderId = "o-1";
    order.shopId = "s1";
    order.supplierId = "sup-1";
    order.documentNumber = "BC-2026-0007";
    order.status = SupplierOrder::envoyee;
    order.createdAt = deuxMars;
    order.lines = lines;
    return order;
}

// An unpaid invoice, numbered, made on 2 March 2026 at 09:05, due on 20 March.
inline SupplierInvoice facture(double amount, const QString& currency)
{
    SupplierInvoice invoice;
    invoice.clientInvoiceId = "f-1";
    invoice.shopId = "s1";
    invoice.supplierId = "sup-1";
    invoice.documentNumber = "FF-0003";
    invoice.createdAt = deuxMars;
    invoice.amount = amount;
    invoice.amountDue = amount;
    invoice.currency = currency;
    invoice.dueDate = QDateTime(QDate(2026, 3, 20), QTime(0, 0));
    return invoice;
}

} // namespace document_fixture
