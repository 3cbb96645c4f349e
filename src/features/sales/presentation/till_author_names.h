#pragma once

#include "core/providers/provider_container.h"

#include <QCoroTask>
#include <QHash>
#include <QString>

// Who a till names by e-mail (who opened it, who closed it), by name where the name is known, keyed by the
// e-mail trimmed and in lower case.

// The signed-in person's own name, read on the device.
QCoro::Task<QHash<QString, QString>> signedInPersonName(ProviderContainer& container);

// The names of the shop's sellers, asked of the server (every role may ask); none offline or when the server
// does not answer, and the till then shows their e-mails.
QCoro::Task<QHash<QString, QString>> shopSellerNames(ProviderContainer& container, QString shopId);
