#pragma once

#include "app/quarnet_app.h"

// The screens of this build that the root view opens.
RootRoutes applicationRoutes();

// Tells the features where their screens lead outside themselves and what they start there.
void installApplication(ProviderContainer& container);
