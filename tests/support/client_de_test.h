#pragma once

#include "features/customer/domain/customer.h"

// A customer of "shop-1", active, as the screens receive one from the list.
inline Customer clientDeTest(const QString& id, const QString& name, const QString& phone = QStringLiteral("690123456"))
{
    Customer c;
    c.id = id;
    c.shopId = QStringLiteral("shop-1");
    c.name = name;
    c.phone = phone;
    return c;
}
