#pragma once

#include "core/formatting/libelles.h"
#include "features/supplier/domain/supplier_invoice.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

// A supplier is paid in one of the ways of modesDeVersement(), named by libelleDuModeDeVersement().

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
