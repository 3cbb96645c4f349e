/*
 * Picks the French wording for supplier payment methods, invoice states and order statuses.
 */
#include "features/supplier/domain/supplier_labels.h"

const Libelles& supplierPaymentMethodLabels()
{
    return modesDeVersement();
}

EtatFacture etatFactureFournisseur(const SupplierInvoice& invoice, const QDateTime& now)
{
    if (invoice.cancelled)
        return { true, QStringLiteral("Annulée") };
    // A zero or negative amount due counts as settled even without the flag, and is never shown as
    // late.
    if (invoice.settled || invoice.amountDue <= 0)
        return { false, QStringLiteral("Soldée") };
    // Days are compared, not hours: an invoice due on the 10th turns late on the 11th, local time.
    if (invoice.dueDate && invoice.dueDate->toLocalTime().date() < now.toLocalTime().date())
        return { true, QStringLiteral("En retard") };
    if (invoice.amountPaid > 0)
        return { false, QStringLiteral("Partiellement payée") };
    return { false, QStringLiteral("À payer") };
}

QString libelleDuStatutDeCommande(const QString& status)
{
    static const Libelles libelles {
        { QStringLiteral("DRAFT"), QStringLiteral("Brouillon") },
        { QStringLiteral("SENT"), QStringLiteral("Envoyée") },
        { QStringLiteral("RECEIVED"), QStringLiteral("Reçue") },
        { QStringLiteral("CANCELLED"), QStringLiteral("Annulée") },
    };
    return libelleDe(libelles, status);
}
