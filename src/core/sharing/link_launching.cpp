/*
 * Defines the provider, whose factory makes a DesktopLinkLauncher.
 */
#include "core/sharing/link_launching.h"

const Provider<LinkLauncher> linkLauncherProvider(
    "linkLauncherProvider", [](ProviderContainer&) { return std::make_unique<DesktopLinkLauncher>(); });
