#pragma once

#include "core/providers/provider_container.h"
#include "features/sales/domain/receipt_data.h"

#include <QCoroTask>
#include <QPointer>

class QWidget;

// Prints a receipt (or an unpaid note) on the remembered receipt printer with the ticket settings, telling
// the outcome over `context` (`imprimerTicket`). Without a remembered printer it opens the printer settings
// over `context`, waits for them and prints nothing. Never opens the cash drawer.
QCoro::Task<> imprimerLeRecu(QPointer<QWidget> context, ProviderContainer& container, ReceiptData receipt);
