#pragma once

#include <QList>
#include <QPair>
#include <QString>

// The payment method codes and their French labels, in the order the screens offer them: the one
// vocabulary of payment methods of the whole application.
using PaymentMethodLabels = QList<QPair<QString, QString>>;

const PaymentMethodLabels& paymentMethodLabels();
// Every code but "LAYAWAY": what a sale may be paid with.
const PaymentMethodLabels& salePaymentMethodLabels();
// Every code but "CREDIT" and "LAYAWAY".
const PaymentMethodLabels& creditRepaymentMethodLabels();
const PaymentMethodLabels& layawayPaymentMethodLabels();

// The French label of a code, or the code itself when it has none.
QString paymentMethodLabel(const QString& method);
