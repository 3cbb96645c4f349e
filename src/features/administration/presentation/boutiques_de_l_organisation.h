#pragma once

#include "features/shop/domain/shop.h"

#include <QCoroTask>
#include <QList>

class ShopRepository;

// The organisation's shops from the server, else those of the device; none when both fail.
QCoro::Task<QList<Shop>> boutiquesDeLOrganisation(ShopRepository* repository);
