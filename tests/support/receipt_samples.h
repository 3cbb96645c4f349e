#pragma once

#include "features/sales/domain/receipt_data.h"

#include <optional>

// Cart lines and payments for receipt tests, with the fields a test does not name left at their defaults.
CartLine article(
    const QString& name, double unitPrice, double quantity = 1, const std::optional<QString>& category = std::nullopt);
ReceiptPayment paiement(double amount, const QString& method, const std::optional<QString>& reference = std::nullopt);
// A receipt of `shopName` for `lines`, dated 2 March 2026 at `time`, its subtotal and total both `amount`.
ReceiptData recuDe(const QString& shopName, const QList<CartLine>& lines, double amount,
    const QString& currency = QStringLiteral("XAF"), QTime time = QTime(9, 5));
