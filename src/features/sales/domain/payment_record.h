#pragma once

#include "features/customer/domain/customer.h"
#include "features/sales/domain/sale_payment.h"

#include <QDate>
#include <QList>
#include <QMetaType>
#include <optional>

// What the payment screen answers when the cashier confirms: handed to the sales repository and the receipt.
struct PaymentRecord
{
    std::optional<double> cashReceived;
    std::optional<double> changeGiven; // negative when the cash fell short
    std::optional<Customer> customer;
    std::optional<QDate> dueDate; // only with a "CREDIT" payment
    QList<SalePayment> payments; // amounts above 0, in row order

    bool paysWith(const QString& method) const;
};

Q_DECLARE_METATYPE(PaymentRecord)
