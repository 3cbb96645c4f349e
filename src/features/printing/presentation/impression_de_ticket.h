#pragma once

#include "core/providers/provider_container.h"
#include "features/printing/domain/escpos_generator.h"

#include <QByteArray>
#include <QCoroTask>
#include <functional>

class QWidget;

// Prints a ticket on the remembered receipt printer, written for its accents and paper settings. Without a
// remembered printer it opens the printer settings over `context`, waits for them to close and prints
// nothing: the user presses "Imprimer" again. The outcome is told in a snack bar while `context` is shown:
// the ticket sent, or why it was not printed (what the printer reported, else that it could not print).
QCoro::Task<> imprimerTicket(
    QWidget* context, ProviderContainer& container, std::function<QByteArray(bool accents, PaperSize paper)> ticket);
