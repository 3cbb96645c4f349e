#pragma once

#include "features/supplier/domain/supplier_invoice.h"

#include <QDateTime>
#include <QFrame>
#include <optional>

// The state of a supplier invoice in its colour, when it falls due, and the part already paid.
class BandeauEtatFacture : public QFrame
{
    Q_OBJECT
public:
    BandeauEtatFacture(const SupplierInvoice& invoice, const QDateTime& now, QWidget* parent = nullptr);

    // "Échue depuis 2 jours", "À régler aujourd’hui", "À régler dans 1 jour"; none when nothing is due.
    static std::optional<QString> phraseEcheance(const SupplierInvoice& invoice, const QDateTime& now);
    // Paid over amount, between 0 and 1; 0 for an amount of 0.
    static double partReglee(const SupplierInvoice& invoice);
};
