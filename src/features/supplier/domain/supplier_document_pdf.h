#pragma once

#include "core/pdf/polices_facture.h"
#include "features/invoice/domain/facture_pdf.h"
#include "features/shop/domain/shop.h"
#include "features/supplier/domain/supplier.h"
#include "features/supplier/domain/supplier_invoice.h"
#include "features/supplier/domain/supplier_order.h"

#include <QByteArray>
#include <QDateTime>

// The purchase order as an A4 PDF ("BON DE COMMANDE"), footer on every page. Throws when the layout fails.
QByteArray formatBonDeCommandePdf(const IdentiteFacturation& identite, const SupplierOrder& order,
    const PolicesDocument& fonts, const Shop& shop, const Supplier& supplier);

// The supplier invoice and its payments as an A4 PDF ("FACTURE FOURNISSEUR"); `now` decides whether it is
// late. Throws when the layout fails.
QByteArray formatFactureFournisseurPdf(const IdentiteFacturation& identite, const SupplierInvoice& invoice,
    const PolicesDocument& fonts, const Shop& shop, const Supplier& supplier, const QDateTime& now);
