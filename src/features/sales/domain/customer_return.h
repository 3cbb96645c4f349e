#pragma once

#include "features/sales/domain/sale.h"

#include <QHash>
#include <QList>

// One line of a sale that can still come back, with what already came back of it.
struct LigneRapportable
{
    int index = 0; // the line's place in the sale
    SaleLineItem item;
    double dejaRapporte = 0;
    double restant = 0;
};

// The lines of `sale` that can still come back. Earlier returns of an article are shared out over the
// sale's lines of that article in order, so the lines together never give back more than was sold.
QList<LigneRapportable> lignesRapportables(const Sale& sale);

// What a customer brings back of one sale: the quantity of each returnable line, in the order the lines
// were first changed, which returned items are damaged, and what becomes of the money. The returns screen
// shows it and forwards the user's gestures; the server works out the real amount of the return.
class CustomerReturn
{
public:
    explicit CustomerReturn(Sale sale);

    const Sale& sale() const { return m_sale; }
    const QList<LigneRapportable>& lignes() const { return m_lignes; }

    double chosen(int saleLine) const { return m_quantities.value(saleLine); }
    bool canDecrease(int saleLine) const;
    bool canIncrease(int saleLine) const;
    // One whole unit up or down; the last step up stops exactly at a fractional remainder. False when the
    // line cannot come back.
    bool step(int saleLine, int direction);

    bool damaged(int saleLine) const { return m_damaged.value(saleLine, false); }
    // Kept while the line's quantity goes back to 0, and sent only with a quantity above 0.
    void setDamaged(int saleLine, bool damaged) { m_damaged[saleLine] = damaged; }

    ReturnOutcome outcome() const { return m_outcome; }
    void setOutcome(ReturnOutcome outcome) { m_outcome = outcome; }
    // Refund; credit only while the customer still owes on the sale; exchange.
    QList<ReturnOutcome> possibleOutcomes() const;

    // A line's chosen quantity at its unit price, less its share of the sale's discount.
    double lineAmount(int saleLine) const;
    // The whole return, less its share of the sale's discount.
    double amount() const;
    // The items sent: each line chosen above 0, in the order the lines were first changed.
    QList<ReturnedItem> returnedItems() const;

private:
    const LigneRapportable* ligne(int saleLine) const;

    Sale m_sale;
    QList<LigneRapportable> m_lignes;
    QHash<int, double> m_quantities;
    QList<int> m_order;
    QHash<int, bool> m_damaged;
    ReturnOutcome m_outcome = ReturnOutcome::refund;
};
