/*
 * Provides the layaways' reader with `lire` empty: calling it unassigned throws
 * std::bad_function_call.
 */
#include "features/customer/data/lecteur_des_epargnes.h"

const Provider<LecteurDesEpargnes> lecteurDesEpargnesProvider(
    "lecteurDesEpargnesProvider", [](ProviderContainer&) { return std::make_unique<LecteurDesEpargnes>(); });
