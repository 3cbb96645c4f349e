#pragma once

#include "features/sales/domain/cart_line.h"
#include "features/sales/domain/cart_totals.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// One item brought back, as the receipts print it.
struct ReceiptReturnedItem
{
    QString name;
    double quantity = 0;
    bool damaged = false;
};

// One return of a sale: when, how it was settled ("Remboursé", "Porté en avoir", "Échange"), its amount.
struct ReceiptReturnLine
{
    QDateTime instant;
    QString label;
    double amount = 0;
    QList<ReceiptReturnedItem> items;
};

// What the three receipt writers (ESC/POS, plain text, PDF ticket) are given about one sale or held cart.
struct ReceiptData
{
    QString currency;
    QString discountType;
    std::optional<QString> footerMessage;
    QList<CartLine> lines;
    std::optional<QString> openingHours;
    QList<ReceiptPayment> payments;
    double discountAmount = 0;
    double subtotal = 0;
    double total = 0;
    std::optional<QString> registerNumber;
    QString shopName;
    QDateTime instant;
    std::optional<QString> taxId;

    std::optional<double> cashReceived;
    std::optional<double> changeGiven;
    std::optional<QString> customerName;
    std::optional<QString> customerPhone;
    std::optional<QString> documentNumber;
    std::optional<QDate> dueDate;
    std::optional<double> netTotal;
    std::optional<double> priceAdjustment;
    QList<ReceiptReturnLine> returns;
    bool unpaidNote = false;
    std::optional<QString> unpaidNoteLabel;

    // The lines and what they come to, by the counter's own arithmetic.
    void setCart(const QList<CartLine>& cartLines, const QString& type, double discountValue);
    // The sum of the "CREDIT" payments.
    double creditAmount() const;
    // The held cart's label trimmed, or nothing when absent or blank.
    std::optional<QString> trimmedNoteLabel() const;
    bool hasDocumentNumber() const { return documentNumber && !documentNumber->isEmpty(); }
    QString footerOrThanks() const;
};
