/*
 * Prints a ticket from any screen. It finds the remembered printer, or opens the settings to have
 * one chosen, then reads the ticket settings, builds the bytes and sends them. A user who leaves
 * without choosing ends the task silently; otherwise the outcome, failure included, is told in one
 * snack bar.
 */
#include "features/printing/presentation/impression_de_ticket.h"

#include "features/printing/data/printing_providers.h"
#include "features/printing/presentation/printer_settings_screen.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"

#include <QWidget>

QCoro::Task<> imprimerTicket(
    QWidget* context, ProviderContainer& container, std::function<QByteArray(bool accents, PaperSize paper)> ticket)
{
    const ScreenGuard guard(context);
    PrintResult result;
    PrinterRepository& printers = container.read(printerRepositoryProvider);
    try {
        auto finding = printers.rememberedPrinter();
        std::optional<PrinterDevice> printer = co_await guard(finding);
        if (!printer) {
            // No printer yet: its choice, then this very print, without a second tap.
            Navigator* navigator = Navigator::of(context);
            if (!navigator)
                co_return;
            auto opening = navigator->push(new PrinterSettingsScreen(container, true));
            // The settings screen closes with true once a printer is stored. Its result holds no
            // printer, so the remembered one is read again below.
            const QVariant chosen = co_await guard(opening);
            if (!chosen.toBool())
                co_return;
            auto findingAgain = printers.rememberedPrinter();
            printer = co_await guard(findingAgain);
            if (!printer)
                co_return;
        }
        auto reading = printers.ticketSettings();
        const TicketSettings settings = co_await guard(reading);
        // The ticket is built only now, because its bytes depend on the stored accents and paper
        // width. Being inside the try, a failure to build it is told like a failure to print.
        auto printing = printers.printBytes(ticket(settings.accents, paperSizeFor(settings.paperMm)));
        result = co_await guard(printing);
    } catch (const std::exception&) {
        // Told below, like a refusal.
    }
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return;
    navigator->hideCurrentSnackBar();
    navigator->showSnackBar(
        { result.sent() ? QStringLiteral("Ticket envoyé. Regardez le papier.")
                        : result.failureMessage(QStringLiteral("Impossible d'imprimer pour le moment.")),
            {}, {}, 4000 });
}
