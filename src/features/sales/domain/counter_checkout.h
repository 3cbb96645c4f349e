#pragma once

#include "core/providers/provider_container.h"
#include "features/sales/domain/cart_line.h"
#include "features/sales/domain/counter_cart.h"
#include "features/sales/domain/payment_record.h"
#include "features/sales/domain/receipt_data.h"
#include "features/shop/domain/shop.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

// The cart as it stood when the cashier went to payment: what the payment screen is given, what is recorded
// and what the receipt shows, whatever the cart does meanwhile.
struct FrozenCart
{
    QList<CartLine> lines;
    QString discountType;
    double discountValue = 0; // as typed, unbounded
    std::optional<SaleDiscount> discount;
    double total = 0;
};

// What recording a paid cart gave: the receipt of the queued sale, or the sentence saying why nothing was
// recorded.
struct CheckoutOutcome
{
    std::optional<ReceiptData> receipt;
    QString failure;

    bool recorded() const { return receipt.has_value(); }
};

// The counter's checkout: freezes the cart while it is paid, records the frozen cart as a sale once the
// payment is known, makes its receipt and empties the cart for the next customer. A refused or failed
// recording queues nothing and gives the cart back as it was. The counter screen shows the dialogs and
// forwards the cashier's gestures.
class CounterCheckout : public QObject
{
    Q_OBJECT
public:
    static inline const QString failurePrefix = QStringLiteral("Impossible d'enregistrer la vente : ");

    // `cart` is the counter's, and outlives the checkout.
    CounterCheckout(ProviderContainer& container, Shop shop, CounterCart& cart, QObject* parent = nullptr);

    // The cart frozen for its payment, with the amount due; none when it is empty or already being paid.
    std::optional<double> freeze();
    // The cart as frozen, while it is being paid.
    const std::optional<FrozenCart>& frozen() const { return m_frozen; }
    // The payment screen closed without a payment: the cart is the cashier's again, unchanged.
    void cancel();
    // The frozen cart recorded with this payment. Once the sale is queued, the cart is emptied (still frozen
    // until `finish`), `saleRecorded` is emitted and the sending pass is started without waiting for it.
    QCoro::Task<CheckoutOutcome> record(PaymentRecord payment);
    // The receipt has closed: the next customer's cart takes gestures.
    void finish();

    // Why this payment cannot be recorded, none when it can.
    static std::optional<QString> refusal(const PaymentRecord& payment);

signals:
    // The sale is queued and the cart emptied: the counter starts again for the next customer.
    void saleRecorded();
    // The sending pass started after a sale has ended, whether the sale reached the server or not.
    void sendingEnded();

private:
    void release();

    ProviderContainer& m_container;
    Shop m_shop;
    CounterCart& m_cart;
    std::optional<FrozenCart> m_frozen;
};
