#include "features/printing/presentation/impression_de_ticket.h"

#include "features/printing/data/printing_providers.h"
#include "features/printing/presentation/printer_settings_screen.h"
#include "shared/widgets/navigator.h"

#include <QPointer>
#include <QWidget>

QCoro::Task<> imprimerTicket(
    QWidget* context, ProviderContainer& container, std::function<QByteArray(bool accents, PaperSize paper)> ticket)
{
    QPointer<QWidget> self(context);
    PrintResult result;
    PrinterRepository& printers = container.read(printerRepositoryProvider);
    try {
        auto finding = printers.rememberedPrinter();
        std::optional<PrinterDevice> printer = co_await std::move(finding);
        if (!self)
            co_return;
        if (!printer) {
            // No printer yet: its choice, then this very print, without a second tap.
            Navigator* navigator = Navigator::of(context);
            if (!navigator)
                co_return;
            auto opening = navigator->push(new PrinterSettingsScreen(container, true));
            const QVariant chosen = co_await std::move(opening);
            if (!self || !chosen.toBool())
                co_return;
            auto findingAgain = printers.rememberedPrinter();
            printer = co_await std::move(findingAgain);
            if (!self || !printer)
                co_return;
        }
        auto reading = printers.ticketSettings();
        const TicketSettings settings = co_await std::move(reading);
        if (!self)
            co_return;
        auto printing = printers.printBytes(ticket(settings.accents, paperSizeFor(settings.paperMm)));
        result = co_await std::move(printing);
    } catch (const std::exception&) {
        // Told below, like a refusal.
    }
    Navigator* navigator = self ? Navigator::of(context) : nullptr;
    if (!navigator)
        co_return;
    navigator->hideCurrentSnackBar();
    navigator->showSnackBar(
        { result.sent() ? QStringLiteral("Ticket envoyé. Regardez le papier.")
                        : result.failureMessage(QStringLiteral("Impossible d'imprimer pour le moment.")),
            {}, {}, 4000 });
}
