/*
 * Keeps one ordered table of codes and labels and derives the narrower lists from it by exclusion,
 * so an entry added to the table also appears in each derived list that does not exclude its code.
 * The lists are function-local statics, built on first use and handed out by reference.
 */
#include "features/sales/domain/payment_method_labels.h"

#include "core/formatting/libelles.h"

namespace {

// Keeps the table's order; a code the table does not hold removes nothing.
PaymentMethodLabels sans(const QStringList& codes)
{
    PaymentMethodLabels kept;
    for (const auto& entry : paymentMethodLabels())
        if (!codes.contains(entry.first))
            kept.append(entry);
    return kept;
}

} // namespace

const PaymentMethodLabels& paymentMethodLabels()
{
    static const PaymentMethodLabels labels {
        { QStringLiteral("CASH"), QStringLiteral("Espèces") },
        { QStringLiteral("MOBILE_MONEY"), QStringLiteral("Mobile Money") },
        { QStringLiteral("ORANGE_MONEY"), QStringLiteral("Orange Money") },
        { QStringLiteral("CARD"), QStringLiteral("Carte bancaire") },
        { QStringLiteral("CREDIT"), QStringLiteral("Crédit") },
        { QStringLiteral("LAYAWAY"), QStringLiteral("Déjà versé (épargne)") },
    };
    return labels;
}

const PaymentMethodLabels& salePaymentMethodLabels()
{
    static const PaymentMethodLabels labels = sans({ QStringLiteral("LAYAWAY") });
    return labels;
}

const PaymentMethodLabels& creditRepaymentMethodLabels()
{
    static const PaymentMethodLabels labels = sans({ QStringLiteral("CREDIT"), QStringLiteral("LAYAWAY") });
    return labels;
}

const PaymentMethodLabels& layawayPaymentMethodLabels()
{
    // The same list object, so a change to the credit repayment methods changes the instalment
    // methods too.
    return creditRepaymentMethodLabels();
}

QString paymentMethodLabel(const QString& method)
{
    return libelleDe(paymentMethodLabels(), method);
}
