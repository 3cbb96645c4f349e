/*
 * Defines the provider, whose factory makes a DesktopLinkOpener.
 */
#include "core/sharing/link_opening.h"

const Provider<LinkOpener> linkOpenerProvider(
    "linkOpenerProvider", [](ProviderContainer&) { return std::make_unique<DesktopLinkOpener>(); });
