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
