/*
 * Gives `imprimerTicket` a formatter that holds its own copy of the receipt and produces ESC/POS
 * for the accents and paper asked; does nothing if `context` is already gone.
 */
#include "features/sales/presentation/imprimer_recu.h"

#include "features/printing/domain/receipt_escpos.h"
#include "features/printing/presentation/impression_de_ticket.h"

QCoro::Task<> imprimerLeRecu(QPointer<QWidget> context, ProviderContainer& container, ReceiptData receipt)
{
    if (!context)
        co_return;
    auto printing = imprimerTicket(context.data(), container,
        [receipt](bool accents, PaperSize paper) { return formatReceiptEscPos(receipt, accents, paper); });
    co_await std::move(printing);
}
