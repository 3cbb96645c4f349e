/*
 * Connects attendance and salary advances to the application at start-up, sending first and menu
 * entries next. Each entry hands the menu a factory, so no screen is built during registration.
 */
#include "features/expense/presentation/staff_menu_entries.h"

#include "features/expense/data/staff_providers.h"
#include "features/expense/presentation/attendance_screen.h"
#include "features/expense/presentation/salary_advances_screen.h"
#include "shared/widgets/menu_principal.h"

void enregistrerPresenceEtAvances(ProviderContainer& container)
{
    enregistrerLesEnvoisDuPersonnel(container);
    RegistreDuMenu& registre = container.read(registreDuMenuProvider);
    // The labels are plain char literals with accented letters, hence the decoding from UTF-8.
    const auto ecran = [&registre](const char* libelle, auto fabrique) {
        registre.enregistrerEcran(QString::fromUtf8(libelle), fabrique);
    };
    ecran("Présence",
        [](const ContexteDuMenu& c) { return new AttendanceScreen(*c.container, c.shop.value<Shop>(), false); });
    ecran("Ma présence",
        [](const ContexteDuMenu& c) { return new AttendanceScreen(*c.container, c.shop.value<Shop>(), true); });
    // One class serves both advance entries: false opens the shop's advances, true the user's own.
    ecran("Avances sur salaire",
        [](const ContexteDuMenu& c) { return new SalaryAdvancesScreen(*c.container, c.shop.value<Shop>(), false); });
    ecran("Mes avances",
        [](const ContexteDuMenu& c) { return new SalaryAdvancesScreen(*c.container, c.shop.value<Shop>(), true); });
}
