#pragma once

#include "features/sales/domain/payment_method_labels.h"
#include "features/sales/domain/sale_payment.h"

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

// One line of the counter's cart: a product, or one variant or part of it, or a free-price amount
// ("forfait"), at a unit price, in a quantity, with the serial numbers of the units sold. A value: every
// change makes a new line.
struct CartLine
{
    QString productId;
    QString productName;
    double unitPrice = 0;
    QString currency;
    double quantity = 1;
    std::optional<QString> category;
    std::optional<double> wholesaleUnitPrice;
    std::optional<double> wholesaleMinQuantity;
    QStringList serialNumbers;
    std::optional<QString> variantId;
    std::optional<QString> variantLabel;
    std::optional<QString> partId;
    std::optional<QString> partLabel;
    bool freePrice = false;
    std::optional<QString> forfaitId;

    bool isSerialTracked() const { return !serialNumbers.isEmpty(); }
    // The product name, then " — " and the variant label, else the part label, when there is one.
    QString displayName() const;
    // The wholesale price once the quantity reaches the wholesale minimum, else the unit price.
    double effectiveUnitPrice() const;
    double lineTotal() const { return effectiveUnitPrice() * quantity; }
    bool isAtWholesaleRate() const { return effectiveUnitPrice() != unitPrice; }
    // "productId|variantId|partId|forfaitId", an absent value empty: the article the line sells.
    QString identity() const;

    CartLine copyWith(std::optional<double> newQuantity = std::nullopt,
        std::optional<QStringList> newSerialNumbers = std::nullopt,
        std::optional<double> newUnitPrice = std::nullopt) const;
    // One more unit, with its serial number last.
    CartLine withAdditionalSerialNumber(const QString& serialNumber) const;

    // The form a held cart keeps; optional keys only when present.
    QJsonObject toJson() const;
    // Throws a type error (ArgumentError) for a missing required key or a value of another type.
    static CartLine fromJson(const QJsonObject& json);
};

using CartLineGroup = QPair<QString, QList<CartLine>>;

// One group per category in order of first appearance; a missing or blank category is "Autres".
QList<CartLineGroup> groupCartLinesByCategory(const QList<CartLine>& lines);

// A payment as the receipts print it.
using ReceiptPayment = SalePayment;
