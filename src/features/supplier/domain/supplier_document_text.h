#pragma once

#include "features/printing/domain/escpos_generator.h"
#include "features/shop/domain/shop.h"
#include "features/supplier/domain/supplier.h"
#include "features/supplier/domain/supplier_invoice.h"
#include "features/supplier/domain/supplier_order.h"

#include <QByteArray>
#include <QString>

// The purchase order and the supplier invoice as a text message (accents kept) and as receipt-printer tickets
// (fixed texts without accents, every text through the printer sanitizer).
QString formatSupplierOrderText(const SupplierOrder& order, const Shop& shop, const Supplier& supplier);
QString formatSupplierInvoiceText(const SupplierInvoice& invoice, const Shop& shop, const Supplier& supplier);
QByteArray formatSupplierOrderEscPos(
    bool accents, const SupplierOrder& order, PaperSize paper, const Shop& shop, const Supplier& supplier);
QByteArray formatSupplierInvoiceEscPos(
    bool accents, const SupplierInvoice& invoice, PaperSize paper, const Shop& shop, const Supplier& supplier);
