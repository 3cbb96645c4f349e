/*
 * Builds a receipt in two layers: the shop's mentions and currency first, then the cart, payments
 * and customer on top. Fields that neither layer sets, such as documentNumber, netTotal and
 * returns, keep their defaults.
 */
#include "features/sales/domain/recu_de_la_vente.h"

ReceiptData recuDeLaBoutique(const Shop& shop)
{
    ReceiptData data;
    data.currency = shop.currency;
    data.shopName = shop.name;
    data.registerNumber = shop.registerNumber;
    data.openingHours = shop.openingHours;
    data.footerMessage = shop.receiptFooterMessage;
    data.taxId = shop.taxId;
    return data;
}

ReceiptData recuDeLaVente(const Shop& shop, const QList<CartLine>& lines, const QString& discountType,
    double discountValue, const PaymentRecord& payment, const QDateTime& instant)
{
    ReceiptData data = recuDeLaBoutique(shop);
    data.setCart(lines, discountType, discountValue);
    data.payments = payment.payments;
    data.instant = instant;
    // Without a customer both the name and the phone stay unset.
    if (payment.customer) {
        data.customerName = payment.customer->name;
        // An empty phone is left as nullopt, so a reader can test for presence alone.
        if (!payment.customer->phone.isEmpty())
            data.customerPhone = payment.customer->phone;
    }
    data.dueDate = payment.dueDate;
    data.cashReceived = payment.cashReceived;
    data.changeGiven = payment.changeGiven;
    return data;
}
