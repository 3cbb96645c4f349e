/*
 * Takes a cart through its payment: it freezes the cart with a snapshot, records that snapshot
 * through the sales repository, then builds the receipt. `freeze` must come first, since `record`
 * works from the snapshot and fails without one. `cancel`, `finish` and a failed recording go
 * through `release`, which drops the snapshot and unfreezes the cart. Recording is a coroutine, so
 * the checkout may be destroyed while it waits: locals carry the data, and a guarded pointer is
 * tested before the members are used again.
 */
#include "features/sales/domain/counter_checkout.h"

#include "core/providers/core_providers.h"
#include "features/sales/data/cash_session_providers.h"
#include "features/sales/data/sales_providers.h"
#include "features/sales/domain/recu_de_la_vente.h"

#include <QPointer>

namespace {

// Runs apart from `record`, so the pointer is tested again after the wait: the checkout may be
// gone when the pass ends, and then no signal is sent.
QCoro::Task<> envoyer(QPointer<CounterCheckout> self, SalesRepository& sales)
{
    try {
        auto flushing = sales.flushPending();
        co_await std::move(flushing);
    } catch (...) {
        // The sale stays queued; the coordinator tries again.
    }
    if (self)
        emit self->sendingEnded();
}

} // namespace

CounterCheckout::CounterCheckout(ProviderContainer& container, Shop shop, CounterCart& cart, QObject* parent)
    : QObject(parent), m_container(container), m_shop(std::move(shop)), m_cart(cart)
{
}

std::optional<double> CounterCheckout::freeze()
{
    // One payment at a time, whatever the number of taps.
    if (m_cart.isEmpty() || m_cart.isFrozen())
        return std::nullopt;
    m_cart.freeze();
    // The discount is kept in two forms: the type and typed value go to the receipt, the optional
    // sale discount goes to the recorded sale.
    m_frozen = FrozenCart { m_cart.lines(), m_cart.discountType(), m_cart.discountValue(), m_cart.saleDiscount(),
        m_cart.total() };
    return m_frozen->total;
}

void CounterCheckout::cancel()
{
    release();
}

void CounterCheckout::finish()
{
    release();
}

void CounterCheckout::release()
{
    m_frozen.reset();
    m_cart.unfreeze();
}

std::optional<QString> CounterCheckout::refusal(const PaymentRecord& payment)
{
    if (payment.paysWith(QStringLiteral("CREDIT")) && !payment.customer)
        return QStringLiteral("Un client est obligatoire pour un paiement à crédit.");
    return std::nullopt;
}

QCoro::Task<CheckoutOutcome> CounterCheckout::record(PaymentRecord payment)
{
    // Everything the recording needs is read now: the counter may close while it waits.
    QPointer<CounterCheckout> self(this);
    CheckoutOutcome outcome;
    if (!m_frozen) {
        outcome.failure = failurePrefix + QStringLiteral("aucun panier n'est en paiement.");
        co_return outcome;
    }
    // Copied, because a `cancel` or the end of the checkout during the wait would take `m_frozen`
    // away.
    const FrozenCart frozen = *m_frozen;
    const Shop shop = m_shop;
    ProviderContainer& container = m_container;
    SalesRepository& sales = container.read(salesRepositoryProvider);
    QString failure;
    if (const std::optional<QString> refused = refusal(payment)) {
        failure = *refused;
    } else {
        try {
            auto reading = container.read(cashSessionRepositoryProvider).localOpenSession(shop.id);
            const std::optional<CashSession> till = co_await std::move(reading);
            NewSale sale;
            sale.shopId = shop.id;
            sale.lines = frozen.lines;
            sale.payments = payment.payments;
            sale.discount = frozen.discount;
            sale.customerId = payment.customer ? std::optional<QString>(payment.customer->id) : std::nullopt;
            sale.dueDate = payment.dueDate;
            // Without an open local session the sale is still recorded, with no session attached.
            sale.clientCashSessionId = till ? std::optional<QString>(till->clientSessionId) : std::nullopt;
            sale.cashReceived = payment.cashReceived;
            auto recording = sales.recordSale(std::move(sale));
            co_await std::move(recording);
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
        } catch (...) {
            failure = QStringLiteral("erreur inconnue");
        }
    }
    if (!failure.isEmpty()) {
        if (self)
            release();
        outcome.failure = failurePrefix + failure;
        co_return outcome;
    }
    // The sale is queued: from here on it is recorded, whatever happens to the receipt.
    if (self) {
        // Emptied before the signal, so its slots already see an empty cart.
        m_cart.clear();
        emit saleRecorded();
    }
    container.enArrierePlan(envoyer(self, sales));
    outcome.receipt = recuDeLaVente(
        shop, frozen.lines, frozen.discountType, frozen.discountValue, payment, clockOf(container).now());
    co_return outcome;
}

#include "moc_counter_checkout.cpp"
