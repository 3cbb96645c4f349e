#include "features/sales/presentation/imprimer_recu.h"

#include "features/printing/data/printing_providers.h"
#include "features/printing/domain/receipt_escpos.h"
#include "features/printing/presentation/printer_settings_screen.h"
#include "shared/widgets/navigator.h"

QCoro::Task<IssueImpression> imprimerLeRecu(
    QPointer<QWidget> context, ProviderContainer& container, ReceiptData receipt)
{
    PrinterRepository& printers = container.read(printerRepositoryProvider);
    try {
        auto finding = printers.rememberedPrinter();
        const std::optional<PrinterDevice> printer = co_await std::move(finding);
        if (!printer) {
            if (Navigator* navigator = context ? Navigator::of(context) : nullptr) {
                auto opening = navigator->push(new PrinterSettingsScreen(container));
                co_await std::move(opening);
            }
            co_return IssueImpression::sansImprimante;
        }
        auto reading = printers.ticketSettings();
        const TicketSettings settings = co_await std::move(reading);
        auto printing
            = printers.printBytes(formatReceiptEscPos(receipt, settings.accents, paperSizeFor(settings.paperMm)));
        const bool printed = co_await std::move(printing);
        co_return printed ? IssueImpression::imprime : IssueImpression::echec;
    } catch (const std::exception&) {
        co_return IssueImpression::echec;
    }
}
