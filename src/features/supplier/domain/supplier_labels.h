#pragma once

#include "features/supplier/domain/supplier_invoice.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

// The six ways of paying a supplier, in the order the payment dialog offers them.
const QList<QPair<QString, QString>>& supplierPaymentMethodLabels();
// The label of a payment method; a code the table lacks is written as itself.
QString libelleDuModeDeVersement(const QString& method);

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
