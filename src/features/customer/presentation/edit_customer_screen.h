#pragma once

#include "features/customer/presentation/customer_form_screen.h"

// "Modifier le client": needs the network; closes with the server's customer.
class EditCustomerScreen : public CustomerFormScreen
{
    Q_OBJECT
public:
    EditCustomerScreen(ProviderContainer& container, Shop shop, Customer customer, QWidget* parent = nullptr);

protected:
    QCoro::Task<Customer> save(CustomerRepository& customers, CustomerCreatedPayload fiche) override;

private:
    QString m_customerId;
};
