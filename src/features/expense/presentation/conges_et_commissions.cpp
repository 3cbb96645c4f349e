/*
 * Registers four screens with the main menu by label: each entry is given a factory that builds
 * the shop-wide or the personal form of its screen from the menu's context when called.
 */
#include "features/expense/presentation/conges_et_commissions.h"

#include "features/expense/presentation/commissions_screen.h"
#include "features/expense/presentation/leaves_screen.h"
#include "shared/widgets/menu_principal.h"

void enregistrerCongesEtCommissions(ProviderContainer& container)
{
    RegistreDuMenu& registre = container.read(registreDuMenuProvider);
    // The label goes through fromUtf8 because "Congés" holds a non-ASCII letter, which a Latin-1
    // reading would garble.
    const auto ecran = [&registre](const char* libelle, auto fabrique) {
        registre.enregistrerEcran(QString::fromUtf8(libelle), fabrique);
    };
    ecran("Commissions",
        [](const ContexteDuMenu& c) { return new CommissionsScreen(*c.container, c.shop.value<Shop>(), false); });
    ecran("Ma commission",
        [](const ContexteDuMenu& c) { return new CommissionsScreen(*c.container, c.shop.value<Shop>(), true); });
    ecran(
        "Congés", [](const ContexteDuMenu& c) { return new LeavesScreen(*c.container, c.shop.value<Shop>(), false); });
    ecran("Mes congés",
        [](const ContexteDuMenu& c) { return new LeavesScreen(*c.container, c.shop.value<Shop>(), true); });
}
