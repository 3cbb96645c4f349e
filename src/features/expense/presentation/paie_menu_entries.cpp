/*
 * Registers two payroll screens in the menu's registry, each under its title with a factory that
 * builds a new screen on every call, from the container and shop carried by the context it
 * receives.
 */
#include "features/expense/presentation/paie_menu_entries.h"

#include "features/expense/presentation/payroll_screen.h"
#include "features/expense/presentation/payslip_screen.h"
#include "shared/widgets/menu_principal.h"

void enregistrerLaPaie(ProviderContainer& container)
{
    RegistreDuMenu& registre = container.read(registreDuMenuProvider);
    registre.enregistrerEcran(QStringLiteral("Paie"),
        [](const ContexteDuMenu& c) { return new PayrollScreen(*c.container, c.shop.value<Shop>()); });
    registre.enregistrerEcran(QStringLiteral("Mes fiches de paie"),
        [](const ContexteDuMenu& c) { return new MyPayslipsScreen(*c.container, c.shop.value<Shop>()); });
}
