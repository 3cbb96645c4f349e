#pragma once

#include "features/sales/domain/cart_line.h"

#include <optional>

// Cart lines and payments for receipt tests, with the fields a test does not name left at their defaults.
CartLine article(
    const QString& name, double unitPrice, double quantity = 1, const std::optional<QString>& category = std::nullopt);
ReceiptPayment paiement(double amount, const QString& method, const std::optional<QString>& reference = std::nullopt);
