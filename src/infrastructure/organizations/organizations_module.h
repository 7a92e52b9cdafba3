#pragma once
// Registers the organisation REST service (one for the process, on a client with the API
// endpoint setting) and the organisation data repository (a new one on each request).

#include "core/injector.h"

namespace kelvu {

void registerOrganizationsApi(Injector& injector);

}  // namespace kelvu
