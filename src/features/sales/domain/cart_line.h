#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

// A line of the counter's cart, as the receipts read it.
struct CartLine
{
    QString productName;
    double unitPrice = 0;
    double quantity = 1;
    std::optional<QString> category;
    std::optional<double> wholesaleUnitPrice;
    std::optional<double> wholesaleMinQuantity;
    QStringList serialNumbers;
    std::optional<QString> variantLabel;
    std::optional<QString> partLabel;

    // The wholesale price once the quantity reaches the wholesale minimum, else the unit price.
    double effectiveUnitPrice() const;
    double lineAmount() const { return effectiveUnitPrice() * quantity; }
    // The product name, then " — " and the variant label, else the part label, when there is one.
    QString displayName() const;
};

using CartLineGroup = QPair<QString, QList<CartLine>>;

// One group per category in order of first appearance; a missing or blank category is "Autres".
QList<CartLineGroup> groupCartLinesByCategory(const QList<CartLine>& lines);

// A payment of a sale as the receipts print it.
struct ReceiptPayment
{
    double amount = 0;
    QString method;
    std::optional<QString> reference;
};

// The payment method codes and their French labels, in the order the screens offer them.
const QList<QPair<QString, QString>>& paymentMethodLabels();
// The French label of a code, or the code itself when it has none.
QString paymentMethodLabel(const QString& method);
