#pragma once

#include "core/formatting/libelles.h"
#include "features/supplier/domain/supplier_invoice.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

// The ways of paying a supplier with their French labels, in the order the payment dialog offers them: the
// shared table of the ways money leaves the shop. A code the table lacks is written as itself (libelleDe).
const Libelles& supplierPaymentMethodLabels();

// The state of a supplier invoice: whether it calls for attention, and its French label.
struct EtatFacture
{
    bool alerte = false;
    QString libelle;
};
// "Annulée", "Soldée", "En retard" (due before today, local calendar days), "Partiellement payée" or
// "À payer", decided in that order.
EtatFacture etatFactureFournisseur(const SupplierInvoice& invoice, const QDateTime& now);

// "Brouillon", "Envoyée", "Reçue", "Annulée"; any other status as its code.
QString libelleDuStatutDeCommande(const QString& status);
