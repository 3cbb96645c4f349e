/*
 * Takes repayments still waiting in the queue off what customers owe. A plain customer has its
 * balance and overdue amount lowered by the queued total, while a customer file has the repayments
 * spread over its credit sales first, and its balance lowered by what they absorbed.
 */
#include "features/customer/domain/pending_repayments.h"

#include "core/formatting/money_format.h"

#include <algorithm>

double totalEnAttente(const QList<PendingRepayment>& repayments)
{
    double total = 0;
    for (const PendingRepayment& r : repayments)
        total += r.amount;
    return total;
}

Customer clientAvecRemboursementsEnAttente(const Customer& customer, double pendingTotal)
{
    // An unknown balance stays unknown instead of becoming 0.
    if (pendingTotal <= 0 || !customer.balance)
        return customer;
    Customer net = customer.copyWithBalance(std::max(0.0, *customer.balance - pendingTotal));
    // The whole total comes off the overdue part too: a balance of 100 with 30 overdue and 50
    // pending becomes 50 with 0 overdue.
    if (customer.overdueAmount)
        net.overdueAmount = std::max(0.0, *customer.overdueAmount - pendingTotal);
    return net;
}

QList<Customer> clientsNetsDesRemboursements(
    const QList<Customer>& customers, const QHash<QString, QList<PendingRepayment>>& pending)
{
    if (customers.isEmpty() || pending.isEmpty())
        return customers;
    QList<Customer> net;
    net.reserve(customers.size());
    for (const Customer& c : customers)
        net.append(clientAvecRemboursementsEnAttente(c, totalEnAttente(pending.value(c.id))));
    return net;
}

RemboursementsAppliques applyPendingRepayments(
    const QList<CreditSaleSummary>& history, const QList<PendingRepayment>& repayments)
{
    QHash<QString, double> left;
    for (const CreditSaleSummary& sale : history)
        left.insert(sale.saleId, sale.amountDue);

    QList<CreditSaleSummary> ordered = history;
    // Sales with a due date come first, the earliest ahead, then those without one; the creation
    // time settles ties.
    std::stable_sort(ordered.begin(), ordered.end(), [](const CreditSaleSummary& a, const CreditSaleSummary& b) {
        if (a.dueDate.has_value() != b.dueDate.has_value())
            return a.dueDate.has_value();
        if (a.dueDate && *a.dueDate != *b.dueDate)
            return *a.dueDate < *b.dueDate;
        return a.createdAt < b.createdAt;
    });
    QList<PendingRepayment> byAge = repayments;
    std::stable_sort(byAge.begin(), byAge.end(),
        [](const PendingRepayment& a, const PendingRepayment& b) { return a.createdAt < b.createdAt; });

    double applied = 0;
    // Order matters, as each repayment sees what earlier ones left. On a single sale of 100, a
    // general 60 followed by 100 for that sale applies 60, then 40.
    for (const PendingRepayment& repayment : byAge) {
        if (repayment.saleId) {
            const auto it = left.find(*repayment.saleId);
            // What exceeds the sale's debt is not moved to other sales, and a sale absent from the
            // history absorbs nothing.
            const double part = it == left.end() ? 0 : std::min(repayment.amount, *it);
            if (it != left.end())
                *it -= part;
            applied += part;
            continue;
        }
        double remaining = repayment.amount;
        for (const CreditSaleSummary& sale : ordered) {
            if (remaining <= 0)
                break;
            double& due = left[sale.saleId];
            // Without this skip, a negative due would make the part negative and increase what
            // remains to spread. With dues of 30 and 50, a repayment of 60 clears the first and
            // leaves 20 on the second.
            if (due <= 0)
                continue;
            const double part = std::min(remaining, due);
            due -= part;
            remaining -= part;
            applied += part;
        }
    }

    RemboursementsAppliques result;
    result.applied = applied;
    for (const CreditSaleSummary& sale : history) {
        const double due = left.value(sale.saleId);
        // Exact comparison works because an untouched sale still holds the very value copied from
        // it; its settled flag is then kept as received.
        if (due == sale.amountDue) {
            result.history.append(sale);
            continue;
        }
        CreditSaleSummary paid = sale;
        paid.amountDue = due;
        paid.settled = due < toleranceCredit;
        result.history.append(paid);
    }
    return result;
}

CustomerDetail detailAvecRemboursementsEnAttente(
    const CustomerDetail& detail, const QList<PendingRepayment>& repayments)
{
    if (repayments.isEmpty())
        return detail;
    const RemboursementsAppliques spread = applyPendingRepayments(detail.creditHistory, repayments);
    if (spread.applied <= 0)
        return detail;
    // Only the absorbed part counts: 80 queued against sales owing 60 lowers the balance by 60.
    const double balance = std::max(0.0, detail.balance - spread.applied);
    return detail.withPendingRepayments(
        spread.history, detail.customer.copyWithBalance(balance), balance, spread.applied);
}

std::optional<QString> refusDeRemboursement(double amount, double owed, const QString& currency)
{
    if (!exceedsAmountLeft(amount, owed))
        return std::nullopt;
    return QStringLiteral("Ce montant dépasse ce que le client doit (") + formatMoneyForDocument(owed, currency)
        + QStringLiteral("). Entrez un montant plus petit.");
}
