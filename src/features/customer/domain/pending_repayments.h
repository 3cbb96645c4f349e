#pragma once

#include "features/customer/domain/credit_records.h"

#include <QHash>
#include <QList>

// How repayments recorded on this device and not yet sent are taken off the balances it shows.

double totalEnAttente(const QList<PendingRepayment>& repayments);

// The customer with `pendingTotal` taken off its balance and overdue amount (never below 0); unchanged
// when nothing is pending or it has no balance.
Customer clientAvecRemboursementsEnAttente(const Customer& customer, double pendingTotal);

// The same for a list, with each customer's pending repayments.
QList<Customer> clientsNetsDesRemboursements(
    const QList<Customer>& customers, const QHash<QString, QList<PendingRepayment>>& pending);

struct RemboursementsAppliques
{
    double applied = 0;
    QList<CreditSaleSummary> history;
};

// Spreads the repayments over the credit sales: one for a sale pays that sale only; one over every debt pays
// the sales with a due date first (earliest first), then the others, oldest first.
RemboursementsAppliques applyPendingRepayments(
    const QList<CreditSaleSummary>& history, const QList<PendingRepayment>& repayments);

CustomerDetail detailAvecRemboursementsEnAttente(
    const CustomerDetail& detail, const QList<PendingRepayment>& repayments);

// The refusal of a repayment above what is owed as it is shown, or none when it may be recorded: "Ce montant dépasse ce
// que le client doit (…). Entrez un montant plus petit."
std::optional<QString> refusDeRemboursement(double amount, double owed, const QString& currency);
