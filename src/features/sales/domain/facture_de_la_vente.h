#pragma once

#include "features/invoice/domain/facture_pdf.h"
#include "features/sales/domain/sale.h"

#include <QHash>

// What the invoice prints of a recorded sale.
FactureVente factureDeLaVente(const Sale& sale);

// The name of a sale line: its own, else the catalogue's, else "Produit supprimé".
QString nomDuProduitVendu(const SaleLineItem& line, const QHash<QString, QString>& catalogueNames);

// "Remboursé", "Porté en avoir" or "Échange".
QString libelleDIssue(ReturnOutcome outcome);
