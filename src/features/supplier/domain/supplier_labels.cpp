#include "features/supplier/domain/supplier_labels.h"

const QList<QPair<QString, QString>>& supplierPaymentMethodLabels()
{
    static const QList<QPair<QString, QString>> labels {
        { QStringLiteral("CASH"), QStringLiteral("Espèces — caisse du jour") },
        { QStringLiteral("CASH_OUTSIDE_REGISTER"), QStringLiteral("Espèces — hors caisse du jour") },
        { QStringLiteral("MOBILE_MONEY"), QStringLiteral("Mobile Money") },
        { QStringLiteral("ORANGE_MONEY"), QStringLiteral("Orange Money") },
        { QStringLiteral("CARD"), QStringLiteral("Carte bancaire") },
        { QStringLiteral("BANK_TRANSFER"), QStringLiteral("Virement bancaire") },
    };
    return labels;
}

QString libelleDuModeDeVersement(const QString& method)
{
    for (const auto& [code, label] : supplierPaymentMethodLabels())
        if (code == method)
            return label;
    return method;
}

EtatFacture etatFactureFournisseur(const SupplierInvoice& invoice, const QDateTime& now)
{
    if (invoice.cancelled)
        return { true, QStringLiteral("Annulée") };
    if (invoice.settled || invoice.amountDue <= 0)
        return { false, QStringLiteral("Soldée") };
    if (invoice.dueDate && invoice.dueDate->toLocalTime().date() < now.toLocalTime().date())
        return { true, QStringLiteral("En retard") };
    if (invoice.amountPaid > 0)
        return { false, QStringLiteral("Partiellement payée") };
    return { false, QStringLiteral("À payer") };
}

QString libelleDuStatutDeCommande(const QString& status)
{
    if (status == QLatin1String("DRAFT"))
        return QStringLiteral("Brouillon");
    if (status == QLatin1String("SENT"))
        return QStringLiteral("Envoyée");
    if (status == QLatin1String("RECEIVED"))
        return QStringLiteral("Reçue");
    if (status == QLatin1String("CANCELLED"))
        return QStringLiteral("Annulée");
    return status;
}
