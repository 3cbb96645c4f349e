/*
 * Registers a function that builds the staff screen from the menu context's container and
 * organisation each time it is called.
 */
#include "features/administration/presentation/administration_menu_entry.h"

#include "features/administration/presentation/user_management_screen.h"
#include "shared/widgets/menu_principal.h"

void enregistrerAdministration(RegistreDuMenu& registre)
{
    registre.enregistrerEcran(QStringLiteral("Administration"),
        [](const ContexteDuMenu& c) { return new UserManagementScreen(*c.container, c.organizationId); });
}
