/*
 * Registers two main menu entries, each with a factory that builds a new screen when called,
 * around a text made only once; neither factory uses the menu's context.
 */
#include "features/legal/presentation/legal_menu_entries.h"

#include "features/legal/domain/documents_legaux.h"
#include "features/legal/presentation/legal_document_screen.h"
#include "shared/widgets/menu_principal.h"

void enregistrerTextesLegaux(RegistreDuMenu& registre)
{
    registre.enregistrerEcran(QStringLiteral("Confidentialité"),
        [](const ContexteDuMenu&) { return new LegalDocumentScreen(politiqueConfidentialite()); });
    registre.enregistrerEcran(QStringLiteral("Conditions d'utilisation"),
        [](const ContexteDuMenu&) { return new LegalDocumentScreen(conditionsUtilisation()); });
}
