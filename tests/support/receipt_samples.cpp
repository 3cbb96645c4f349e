/*
 * Fills receipt values for tests without computing anything: amounts are kept exactly as given.
 */
#include "receipt_samples.h"

CartLine article(const QString& name, double unitPrice, double quantity, const std::optional<QString>& category)
{
    CartLine line;
    line.productName = name;
    line.unitPrice = unitPrice;
    line.quantity = quantity;
    line.category = category;
    return line;
}

ReceiptPayment paiement(double amount, const QString& method, const std::optional<QString>& reference)
{
    return { amount, method, reference };
}

ReceiptData recuDe(
    const QString& shopName, const QList<CartLine>& lines, double amount, const QString& currency, QTime time)
{
    ReceiptData r;
    r.currency = currency;
    r.shopName = shopName;
    r.instant = QDateTime(QDate(2026, 3, 2), time);
    r.lines = lines;
    // Not derived from `lines`: two articles at 500 with `amount` 900 give a total of 900, so a
    // test sets both consistently.
    r.subtotal = amount;
    r.total = amount;
    return r;
}
