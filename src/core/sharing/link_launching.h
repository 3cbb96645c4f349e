#pragma once

#include "core/providers/provider_container.h"
#include "platform/links/link_launcher.h"

// The one link opener of the application (tests put a recording fake here).
extern const Provider<LinkLauncher> linkLauncherProvider;
