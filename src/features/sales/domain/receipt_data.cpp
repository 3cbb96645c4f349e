/*
 * Fills a receipt's cart figures and works out the few values its writers would otherwise each
 * have to derive.
 */
#include "features/sales/domain/receipt_data.h"

double ReceiptData::creditAmount() const
{
    double credit = 0;
    for (const ReceiptPayment& payment : payments)
        if (payment.method == QLatin1String("CREDIT"))
            credit += payment.amount;
    return credit;
}

std::optional<QString> ReceiptData::trimmedNoteLabel() const
{
    // The trim comes before the emptiness test, so a label of spaces alone counts as absent.
    if (!unpaidNoteLabel || unpaidNoteLabel->trimmed().isEmpty())
        return std::nullopt;
    return unpaidNoteLabel->trimmed();
}

QString ReceiptData::footerOrThanks() const
{
    if (!footerMessage || footerMessage->isEmpty())
        return QStringLiteral("Merci de votre visite et à bientôt");
    return *footerMessage;
}

void ReceiptData::setCart(const QList<CartLine>& cartLines, const QString& type, double discountValue)
{
    // One calculation feeds all three amounts, so they agree with each other; discountAmount takes
    // the computed discount, not discountValue as typed.
    const CartTotals totals = cartTotals(cartLines, type, discountValue);
    lines = cartLines;
    discountType = type;
    discountAmount = totals.discountAmount;
    subtotal = totals.subtotal;
    total = totals.total;
}
