#pragma once

#include "features/customer/presentation/customer_form_screen.h"

// "Nouveau client": works offline; the customer is stored here and sent later.
class NewCustomerScreen : public CustomerFormScreen
{
    Q_OBJECT
public:
    NewCustomerScreen(ProviderContainer& container, Shop shop, QWidget* parent = nullptr);

protected:
    QCoro::Task<Customer> save(CustomerRepository& customers, CustomerCreatedPayload fiche) override;
};
