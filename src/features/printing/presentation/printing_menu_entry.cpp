/*
 * Adds the ticket printer's screen to the main menu registry, with a factory that builds it from
 * the menu context's container.
 */
#include "features/printing/presentation/printing_menu_entry.h"

#include "features/printing/presentation/printer_settings_screen.h"
#include "shared/widgets/menu_principal.h"

void enregistrerImprimante(RegistreDuMenu& registre)
{
    registre.enregistrerEcran(QStringLiteral("Imprimante de ticket"),
        [](const ContexteDuMenu& c) { return new PrinterSettingsScreen(*c.container); });
}
