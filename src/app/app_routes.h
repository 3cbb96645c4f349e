#pragma once

#include "app/quarnet_app.h"

// The screens of this build that the root view opens.
RootRoutes applicationRoutes();
