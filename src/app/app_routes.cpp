#include "app/app_routes.h"

RootRoutes applicationRoutes()
{
    RootRoutes routes;
    return routes;
}
