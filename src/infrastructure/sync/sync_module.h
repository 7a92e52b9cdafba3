#pragma once
// Registers the upload service (one for the process), the gate that keeps synchronisations one
// at a time (one for the process) and the synchronisation repository (a new one on each
// request).

#include "core/injector.h"

namespace kelvu {

void registerSyncApi(Injector& injector);

}  // namespace kelvu
