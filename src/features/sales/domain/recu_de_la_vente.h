#pragma once

#include "features/sales/domain/payment_record.h"
#include "features/sales/domain/receipt_data.h"
#include "features/shop/domain/shop.h"

#include <QDateTime>
#include <QList>
#include <QString>

// A receipt with the shop's mentions (name, register number, hours, tax id, footer) and currency.
ReceiptData recuDeLaBoutique(const Shop& shop);

// What the receipt of a sale just made at the counter shows, from the local cart, its discount as typed
// and the payment record.
ReceiptData recuDeLaVente(const Shop& shop, const QList<CartLine>& lines, const QString& discountType,
    double discountValue, const PaymentRecord& payment, const QDateTime& instant);
